#pragma once
// Before the toolkit starts: can a window open at all? The toolkit's own complaint when it
// cannot is long and unclear, so the program asks the display server itself first and says why
// not in one line.
//
// The connection that answered is held until the toolkit has its own: an X server with no
// client left resets, and while it does it refuses the toolkit, which then ends the program
// with its own bare complaint. Held, the check's connection keeps a fresh server up.

#include <string>

struct wl_display;
struct xcb_connection_t;

namespace afx::wx {

class DisplayCheck {
  public:
    // Displays are tried in the toolkit's order (GDK_BACKEND, by default Wayland before X11);
    // a Wayland compositor is asked when WAYLAND_DISPLAY names one, an X server when DISPLAY
    // does. Only the display that answers first is connected to: on a Wayland desktop no X
    // connection is made, which would start the desktop's X server for nothing.
    DisplayCheck();
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // Empty when a display answered, else why no window can open.
    const std::string& WhyNot() const { return why_; }

    // Lets the check's connection go, once the toolkit holds its own (or has failed to).
    void Release();

  private:
    wl_display* wayland_ = nullptr;
    xcb_connection_t* x11_ = nullptr;
    std::string why_;
};

}  // namespace afx::wx
