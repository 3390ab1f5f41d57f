#pragma once
// A template dialog keeps the size its template gives it wherever that fits. On a smaller
// screen (the 7-inch panels of small boards, or a laptop with its text enlarged) the window
// shrinks to the screen's work area instead of running off it, and its contents scroll.
//
// Included from wx sources only, after the framework's types.

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace afx::wx {

// The area of the display `window` is on (the one it will show on, before it is shown) that
// windows may take: the screen less the desktop's panels.
wxRect WorkAreaOf(const wxTopLevelWindow& window);

// The client size for `window` to show `content` in: `content` itself when the whole window
// fits in `workArea`, else as much of it as fits, with room for the scroll bar that the part
// left out brings.
wxSize ClientSizeWithin(const wxTopLevelWindow& window, const wxSize& content,
                        const wxRect& workArea);

}  // namespace afx::wx
