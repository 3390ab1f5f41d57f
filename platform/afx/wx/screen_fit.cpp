#include "platform/afx/wx/screen_fit.h"

#include <wx/display.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace afx::wx {

wxRect WorkAreaOf(const wxTopLevelWindow& window) {
    int display = wxDisplay::GetFromWindow(&window);
    if (display == wxNOT_FOUND) display = wxDisplay::GetFromPoint(wxGetMousePosition());
    if (display == wxNOT_FOUND) display = 0;
    return wxDisplay(static_cast<unsigned>(display)).GetClientArea();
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
