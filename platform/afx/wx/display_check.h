#pragma once
// Before the toolkit starts: can a window open at all? The toolkit's own complaint when it
// cannot is long and unclear, so the program asks the display server itself first and says why
// not in one line.

#include <string>

namespace afx::wx {

// What the check found: empty when a display answered, else why no window can open.
// Displays are tried in the toolkit's order (GDK_BACKEND, by default Wayland before X11); a
// Wayland compositor is asked when WAYLAND_DISPLAY names one, an X server when DISPLAY does.
// Only the display that answers first is connected to, and only for the question: on a Wayland
// desktop no X connection is made, which would start the desktop's X server for nothing.
std::string WhyNoDisplay();

}  // namespace afx::wx
