#pragma once
// A template dialog keeps the size its template gives it wherever that fits. On a smaller
// screen (the 7-inch panels of small boards, or a laptop with its text enlarged) the window
// shrinks to the screen's work area instead of running off it, and its contents scroll.
//
// Included from wx sources only, after the framework's types.

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace afx::wx {

// Whether the toolkit learns the work area from the desktop: an X11 desktop publishes it, a
// Wayland compositor keeps its panels to itself.
bool WorkAreaKnown();

// The area of the display `window` is on (the one it will show on, before it is shown) that
// windows may take: the screen less the desktop's panels; where those are unknown, the screen
// less room for a panel.
wxRect WorkAreaOf(const wxTopLevelWindow& window);

// Asks the desktop for all of the work area for `window`, whose contents scroll: for a desktop
// that tells the toolkit nothing of its panels, since it places a maximized window exactly in
// the room they leave.
void FillWorkArea(wxTopLevelWindow& window);

// The smaller side, in pixels, of the largest screen still taken for a small touch panel: the
// 7-inch 800x480 and 1024x600 panels of small boards are; no laptop or desktop screen is.
inline constexpr int kTouchScreenSide = 600;
// Whether the display `window` is on is such a panel.
bool IsTouchSized(const wxTopLevelWindow& window);

// The client size for `window` to show `content` in: `content` itself when the whole window
// fits in `workArea`, else as much of it as fits, with room for the scroll bar that the part
// left out brings.
wxSize ClientSizeWithin(const wxTopLevelWindow& window, const wxSize& content,
                        const wxRect& workArea);

}  // namespace afx::wx
