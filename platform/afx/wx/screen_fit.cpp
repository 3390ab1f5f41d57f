#include "platform/afx/wx/screen_fit.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace afx::wx {

namespace {

// Room left for a desktop shell's panel where the toolkit cannot see it: the common panels are
// 24 to 48 px tall.
constexpr int kPanelAllowance = 48;

wxDisplay DisplayOf(const wxTopLevelWindow& window) {
    int display = wxDisplay::GetFromWindow(&window);
    if (display == wxNOT_FOUND) display = wxDisplay::GetFromPoint(wxGetMousePosition());
    if (display == wxNOT_FOUND) display = 0;
    return wxDisplay(static_cast<unsigned>(display));
}

}  // namespace

bool WorkAreaKnown() {
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) return false;
#endif
    return true;
}

wxRect WorkAreaOf(const wxTopLevelWindow& window) {
    const wxDisplay display = DisplayOf(window);
    if (WorkAreaKnown()) return display.GetClientArea();
    // The toolkit reports the whole output here, panels included, and the compositor places
    // the window where it likes: a window as tall as the output is put below a top panel and
    // runs off the bottom by the panel's height.
    wxRect area = display.GetGeometry();
    const int allowance = std::min(kPanelAllowance, area.height / 4);
    area.y += allowance;
    area.height -= allowance;
    return area;
}

void FillWorkArea(wxTopLevelWindow& window) {
    // A dialog's window is of a fixed size, and the compositor ends a client whose fixed size
    // differs from the maximized size it was told; the toolkit passes a new size on to the
    // window's contents only for a window made resizable, and its size hints then pin it no
    // more. The contents scroll: any size does.
    window.SetWindowStyleFlag(window.GetWindowStyleFlag() | wxRESIZE_BORDER);
    gtk_window_set_resizable(GTK_WINDOW(window.GetHandle()), TRUE);
    window.SetSizeHints(wxDefaultSize, wxDefaultSize);
    window.Maximize();
}

bool IsTouchSized(const wxTopLevelWindow& window) {
    const wxRect screen = DisplayOf(window).GetGeometry();
    return std::min(screen.width, screen.height) <= kTouchScreenSide;
}

wxSize ClientSizeWithin(const wxTopLevelWindow& window, const wxSize& content,
                        const wxRect& workArea) {
    // The frame the desktop draws around the client area, as far as the toolkit knows it.
    const wxSize frame = window.GetSize() - window.GetClientSize();
    const wxSize room(std::max(1, workArea.width - frame.x), std::max(1, workArea.height - frame.y));
    if (content.x <= room.x && content.y <= room.y) return content;

    const int barWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &window);
    const int barHeight = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, &window);
    wxSize client(std::min(content.x, room.x), std::min(content.y, room.y));
    // A scroll bar in one direction takes room in the other; with both cut, both bars show.
    for (int pass = 0; pass < 2; ++pass) {
        if (client.y < content.y) client.x = std::min(content.x + std::max(0, barWidth), room.x);
        if (client.x < content.x) client.y = std::min(content.y + std::max(0, barHeight), room.y);
    }
    return client;
}

}  // namespace afx::wx
