#pragma once
// The one seam between the dialog framework and whatever shows the windows.
// Two implementations: real windows (wx/) and an in-memory twin that tests drive (headless/).
// The framework talks to a DialogPeer; the backend reports events through a DialogSink.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/resources.h"
#include "platform/wintypes.h"

namespace afx {

// Events a backend delivers to the dialog that owns a window.
class DialogSink {
  public:
    virtual ~DialogSink() = default;
    // The window and its controls exist. Returns true when the backend should put the focus
    // on the first enabled tab stop (false: the dialog placed the focus itself).
    virtual bool OnPeerInit() = 0;
    // A push button or check box was clicked, or a key stood for a click (Enter for the
    // focused or default button, else IDOK; Escape and the close box for IDCANCEL). What each
    // key means is decided in dialog_manager.h.
    virtual void OnPeerCommand(int id) = 0;
    // A combo box's list is about to show, opened by the mouse or the keyboard. The list may
    // be changed here; the box shows what it holds afterwards.
    virtual void OnPeerDropDown(int id) = 0;
    // The person changed the text in a combo box's field: typed, deleted, pasted, or picked an
    // entry of the list (which puts it into the field). Never told of text the program sets.
    virtual void OnPeerEditChange(int id) = 0;
    // F1.
    virtual void OnPeerHelp() = 0;
    // The window paints while minimized.
    virtual void OnPeerPaint() = 0;
    // The window is being destroyed; its controls still exist.
    virtual void OnPeerDestroy() = 0;
    // The descriptor given to WatchHangUp hung up (its far end closed, a serial adapter was
    // pulled). Told once per watch, never while the program handles something else: a hang-up
    // seen meanwhile is told once that is done, if the watch is still on then.
    virtual void OnPeerHangUp() = 0;
};

// One dialog window, built from a template, in a backend.
class DialogPeer {
  public:
    virtual ~DialogPeer() = default;

    // Shows the window, calls OnPeerInit, dispatches events until EndModal, calls
    // OnPeerDestroy, removes the window, and returns the value given to EndModal.
    virtual int RunModal() = 0;
    virtual void EndModal(int result) = 0;

    virtual void SetControlText(int id, const std::string& text) = 0;
    virtual std::string GetControlText(int id) const = 0;
    virtual void SetCheck(int id, int state) = 0;
    virtual int GetCheck(int id) const = 0;
    virtual void EnableControl(int id, bool enable) = 0;
    virtual bool IsControlEnabled(int id) const = 0;
    virtual void FocusControl(int id) = 0;
    // The number of the control that has the keyboard focus, 0 when none does.
    virtual int FocusedControl() const = 0;
    virtual void SelectAllText(int id) = 0;
    // The text a control shows as its tooltip and gives screen readers as its description;
    // an empty text removes both.
    virtual void SetControlDescription(int id, const std::string& text) = 0;

    // Combo box list. AddString keeps the list sorted as text when the template says so and
    // returns the index of the new entry.
    virtual int ComboAddString(int id, const std::string& text) = 0;
    virtual int ComboGetCount(int id) const = 0;
    virtual std::string ComboGetItem(int id, int index) const = 0;
    // Empties the list. The edit field keeps its text.
    virtual void ComboResetContent(int id) = 0;
    // A line shown beside an entry in the open list; the entry itself, which is what the field
    // takes when it is picked and what ComboGetItem returns, stays as it is. The toolkit sizes
    // the list as it opens: a line set while it opens may be cut off until it opens again.
    virtual void ComboSetItemDescription(int id, int index, const std::string& text) = 0;

    // Watches `fd` for a hang-up while the window waits for the user, without waking for
    // anything else: no polling, no data read. One descriptor at a time; another replaces it,
    // -1 ends the watch. The descriptor must stay open while it is watched.
    virtual void WatchHangUp(int fd) = 0;

    virtual void SetIcon(const IconResource* icon, bool big) = 0;
    virtual bool IsIconic() const = 0;
    virtual void GetClientSize(int& width, int& height) const = 0;
    // Only meaningful while painting a minimized window.
    virtual void EraseIconBackground() = 0;
    virtual void DrawIcon(int x, int y, const IconResource* icon) = 0;
};

// What a file dialog is to offer: a file to open, or a name to save to.
struct FileChoice {
    bool open = true;
    std::string title;
    std::string folder;            // where it starts; empty leaves that to the toolkit
    std::string fileName;          // the name proposed (a save) or picked at the start
    std::string defaultExtension;  // without the dot
    // The kinds of file offered, each a label and its patterns: {"Race setups (*.json)",
    // "*.json"}. The first is chosen at the start.
    std::vector<std::pair<std::string, std::string>> filters;
    bool mustExist = false;     // an open: only a file that is there
    bool askOverwrite = false;  // a save: a file that is there is replaced only once agreed
};

class Backend {
  public:
    virtual ~Backend() = default;
    virtual std::unique_ptr<DialogPeer> CreateDialogPeer(const DialogTemplate& dialog,
                                                         DialogSink& sink) = 0;
    // Returns IDOK, IDYES, IDNO or IDCANCEL. Only Yes counts as consent in a question: a box
    // closed any other way answers IDNO (a Yes/No box), IDCANCEL (a Yes/No/Cancel box, whose
    // Cancel leaves things as they are) or IDOK (an OK box).
    virtual int MessageBox(const std::string& text, const std::string& caption, UINT type) = 0;
    // Shows a help topic over the running dialog until the person closes it.
    virtual void ShowHelp(const HelpTopic& topic) = 0;
    // The path chosen in a file dialog, or none when it was cancelled or closed.
    virtual std::optional<std::string> ChooseFile(const FileChoice& choice) = 0;
    // Width and height of a standard icon, for painting a minimized window.
    virtual int IconMetric() const = 0;
    // Whoever runs the program asked it to end (a signal, a logout): the windows close as soon
    // as the handler under way returns, and that handler should send no further command.
    virtual bool CloseRequested() const { return false; }
};

// The backend in use. Set once by whoever starts the program (the real main or a test).
Backend& CurrentBackend();
void SetBackend(Backend* backend);

}  // namespace afx
