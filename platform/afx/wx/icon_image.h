#pragma once
// An image of an icon resource as the toolkit's icon.

class wxIcon;

namespace afx::wx {

wxIcon IconFromXpm(const char* const* xpm);

}  // namespace afx::wx
