#pragma once
// A template dialog as a real window: the DialogPeer of the wx backend.
//
// Principles:
// - Controls are made in template order, which is also the tab order.
// - They sit on a canvas that fills the window. Where the template's size does not fit the
//   screen's work area, the window takes what fits and the canvas scrolls; the control that
//   takes the focus is scrolled into view.
// - What a key or click means is the dialog manager's decision (dialog_manager.h), the same
//   one the in-memory window follows; here it is carried out on the widgets. Each widget
//   carries its control's number as its window id.
// - While a handler runs the pointer shows busy and serial waits let the window repaint, but no
//   input reaches the window until the handler returns.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/backend.h"
#include "platform/afx/dialog_manager.h"

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxDialog;
class wxDC;
class wxKeyEvent;
class wxRect;
class wxScrolledWindow;
class wxSize;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

namespace afx::wx {

class DialogUnits;
class UpDown;
struct TouchItem;
struct TouchPlacement;

class WxDialog : public DialogPeer {
  public:
    WxDialog(const DialogTemplate& dialog, DialogSink& sink);
    ~WxDialog() override;

    // The dialog window currently running modally, for message boxes to sit on.
    static wxWindow* ActiveWindow();
    // The display is gone: every running dialog, innermost first, goes through its destroy
    // path (the program lets go of what it holds there) without a call to the toolkit, which
    // can no longer reach the window. For the last moments of the process only.
    static void DestroyRunningWithoutDisplay();

    int RunModal() override;
    void EndModal(int result) override;
    void SetControlText(int id, const std::string& text) override;
    std::string GetControlText(int id) const override;
    void SetCheck(int id, int state) override;
    int GetCheck(int id) const override;
    void EnableControl(int id, bool enable) override;
    bool IsControlEnabled(int id) const override;
    void FocusControl(int id) override;
    int FocusedControl() const override;
    void SelectAllText(int id) override;
    void SetControlDescription(int id, const std::string& text) override;
    int ComboAddString(int id, const std::string& text) override;
    int ComboGetCount(int id) const override;
    std::string ComboGetItem(int id, int index) const override;
    void ComboResetContent(int id) override;
    void ComboSetItemDescription(int id, int index, const std::string& text) override;
    void WatchHangUp(int fd) override;
    void SetIcon(const IconResource* icon, bool big) override;
    bool IsIconic() const override;
    void GetClientSize(int& width, int& height) const override;
    void EraseIconBackground() override;
    void DrawIcon(int x, int y, const IconResource* icon) override;

  private:
    // One control of the template and the widgets that show it.
    struct Control {
        const ControlTemplate* tmpl;
        std::string text;               // as the program set it (template text at first)
        wxWindow* window = nullptr;     // what takes focus, enabling and position
        wxStaticText* label = nullptr;  // static text
        wxTextCtrl* edit = nullptr;
        wxComboBox* combo = nullptr;
        wxCheckBox* check = nullptr;
        wxButton* button = nullptr;
        UpDown* upDown = nullptr;
        wxWindow* frame = nullptr;    // the sunken frame around a static text
        Control* buddy = nullptr;     // up-down: the edit it steps
        Control* attached = nullptr;  // edit: the up-down sitting at its right edge
        // A combo box's entries as the program gave them; the list may show a description
        // beside each, which the field never takes.
        std::vector<std::string> items;
    };

    // Building: the widgets of each control, placed by dialog units.
    void Build();
    void CreateControl(std::size_t index);
    void NameFieldsAfterLabels();
    void ShowLabelText(Control& control);
    wxRect Cell(const Control& control) const;
    // The control's cell and, on a touch screen, the size a finger needs of it.
    TouchItem TouchTarget(const Control& control, const wxRect& cell) const;
    // Every control's place in the template's coordinates, and the size they take in all.
    TouchPlacement Placement() const;
    wxSize Content(const TouchPlacement& placed) const;
    void Layout();
    void PlaceControls(const TouchPlacement& placed);
    // The window no larger than the work area, and inside it.
    void FitToWorkArea();
    void FitText(const Control& control);
    // The control that takes the focus comes wholly into sight on the canvas.
    void KeepFocusInSight();
    void ShowInSight(const Control& control);
    Control* Find(int id);
    const Control* Find(int id) const;

    // Running: the modal loop's events, and handlers run with the user's input held.
    void BindWindowEvents();
    void BindMinimizedPaint();
    void FocusFirstTabStop();
    void Dispatch(int id);
    // Runs one of the program's handlers as Dispatch does: busy pointer, input held, and what
    // came up meanwhile (a hang-up, the close box) acted on after it.
    void RunHandler(void (*handler)(DialogSink&, int), int id);
    // The main loop found the watched descriptor hung up.
    void HangUpSeen();

    // Keys and clicks: the dialog manager's decisions carried out on the widgets.
    void OnKey(wxKeyEvent& event);
    void OnClick(std::size_t index);
    // The person changed a combo box's field: an entry picked from the list comes in as the
    // list shows it, and is put back to the entry alone before the program hears of it.
    void OnComboText(Control& control);
    std::vector<ControlState> States() const;
    int FocusIndex() const;
    void Carry(const DialogAction& action);

    void DestroyOnce();
    // Descriptions the program gave before the window showed, made now.
    void ShowPendingDescriptions();

    static inline std::vector<WxDialog*> running_;  // innermost last

    const DialogTemplate& template_;
    DialogSink& sink_;
    wxDialog* window_ = nullptr;
    wxScrolledWindow* canvas_ = nullptr;  // the controls' parent, the window's only child
    std::unique_ptr<DialogUnits> units_;
    bool touch_ = false;  // on a small screen, sized for fingers (touch_layout.h)
    std::vector<std::unique_ptr<Control>> controls_;  // template order
    bool descriptionsShown_ = false;
    std::map<int, std::string> pendingDescriptions_;  // by control, until the window shows
    bool dispatching_ = false;
    bool cancelPending_ = false;
    bool ended_ = false;
    bool destroyed_ = false;      // the program has seen its destroy notice
    int hangUpFd_ = -1;           // watched for a hang-up, -1 for none
    unsigned hangUpSource_ = 0;   // the main loop's watch on it while it is on
    bool hangUpPending_ = false;  // seen while a handler ran
    int result_ = 0;
    const IconResource* bigIcon_ = nullptr;
    const IconResource* smallIcon_ = nullptr;
    wxDC* paintDc_ = nullptr;  // set while a minimized window paints
};

}  // namespace afx::wx
