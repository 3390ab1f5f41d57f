#pragma once
// A help topic as a real window: its title as the caption, its text in a read-only field that
// scrolls, and a Close button. Modal over the running dialog, as help opened with F1 is read
// before going back to the window it explains.

#include "platform/afx/resources.h"

class wxWindow;

namespace afx::wx {

void ShowHelpWindow(wxWindow* parent, const HelpTopic& topic);

}  // namespace afx::wx
