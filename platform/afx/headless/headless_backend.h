#pragma once
// An in-memory twin of the real windows, for tests. A test installs it, runs the dialog, and
// drives it as a person would: typing, ticking, clicking, Enter, Escape, Tab, Alt+key, and
// answering message boxes and file dialogs from a script that records every one shown.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/afx/backend.h"
#include "platform/afx/up_down_position.h"

namespace afx {
struct ControlState;
struct DialogAction;
}  // namespace afx

namespace afx::headless {

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type;   // MB_* flags as passed
    int answer;  // what the box returned
};

// A file dialog shown: what it offered, and the path it gave (none: cancelled).
struct FileDialogRecord {
    FileChoice choice;
    std::optional<std::string> answer;
};

class HeadlessDialog;

class HeadlessBackend : public Backend {
  public:
    HeadlessBackend();
    ~HeadlessBackend() override;  // restores the previously installed backend

    // What a modal dialog does once it is open: the test's interaction. When the driver
    // returns without the dialog having ended, the dialog is cancelled (as by Escape).
    void SetDriver(std::function<void(HeadlessDialog&)> driver);

    // Answers for the next message boxes, in order. A box with no scripted answer answers
    // IDOK when it only has OK, IDNO when it asks Yes or No.
    void AnswerNext(int answer);
    const std::vector<MessageBoxRecord>& Boxes() const { return boxes_; }
    void ClearBoxes() { boxes_.clear(); }
    // The help topics shown, in order; each closes at once.
    const std::vector<const HelpTopic*>& HelpShown() const { return helpShown_; }

    // Answers for the next file dialogs, in order: a path as if typed and confirmed, or none
    // for Cancel. A file dialog with no scripted answer is cancelled.
    void ChooseFileNext(std::optional<std::string> path);
    const std::vector<FileDialogRecord>& FileDialogs() const { return fileDialogs_; }

    // The dialog currently open, or nullptr.
    HeadlessDialog* Current() const { return current_; }

    std::unique_ptr<DialogPeer> CreateDialogPeer(const DialogTemplate& dialog,
                                                 DialogSink& sink) override;
    int MessageBox(const std::string& text, const std::string& caption, UINT type) override;
    void ShowHelp(const HelpTopic& topic) override { helpShown_.push_back(&topic); }
    std::optional<std::string> ChooseFile(const FileChoice& choice) override;
    int IconMetric() const override { return 32; }
    // A request to end, as a signal makes it, asked for from the moment `when` first says yes
    // (it is asked each time the program looks). The test then closes the window itself.
    void RequestCloseWhen(std::function<bool()> when) { closeWhen_ = std::move(when); }
    bool CloseRequested() const override;

  private:
    friend class HeadlessDialog;
    Backend* previous_;
    std::function<void(HeadlessDialog&)> driver_;
    std::deque<int> answers_;
    std::function<bool()> closeWhen_;
    mutable bool closeRequested_ = false;
    std::vector<MessageBoxRecord> boxes_;
    std::vector<const HelpTopic*> helpShown_;
    std::deque<std::optional<std::string>> files_;
    std::vector<FileDialogRecord> fileDialogs_;
    HeadlessDialog* current_ = nullptr;
};

class HeadlessDialog : public DialogPeer {
  public:
    HeadlessDialog(HeadlessBackend& backend, const DialogTemplate& dialog, DialogSink& sink);
    ~HeadlessDialog() override;

    // --- What a person does. Each returns false when the control could not take the action
    // (missing, disabled or of another kind), and then nothing happens.
    // Each of these also moves the focus to the control, as the mouse would. A digits-only
    // field refuses text with anything but digits (SetControlText stands in for a paste).
    // Replaces an edit's or combo's text; a combo box tells the program of the change.
    bool Type(int id, const std::string& text);
    bool Tick(int id, bool checked);  // sets a check box (a change notifies)
    bool Click(int id);               // clicks an enabled push button or check box (which flips)
    void PressEnter();                // the focused push button, else the default button, else OK
    void PressEscape();               // Cancel
    void CloseBox();                  // the title bar's close button: Cancel
    void PressTab(bool backwards = false);
    bool PressAlt(char letter);  // the control whose mnemonic is the letter
    bool OpenDropDown(int id);   // a combo box's arrow, or Alt+Down in it: the list shows
    // An up-down's arrows step the field it is attached to and leave the focus where it is;
    // the Up and Down keys in that field do the same when the up-down answers them.
    bool ClickArrow(int upDownId, bool up);
    bool PressArrowKey(bool up);
    void PressF1();
    void Minimize(bool iconic);  // and paints the window
    // The window waits for the user for up to `timeoutMs`, as the real one's main loop does:
    // a watched descriptor that hangs up meanwhile is told to the program at once. True when
    // one was. Nothing else wakes the wait.
    bool WaitIdle(int timeoutMs);
    int WatchedDescriptor() const { return hangUpFd_; }  // -1 when none is watched

    // --- What a person sees.
    std::string Text(int id) const;
    int Check(int id) const;
    bool Enabled(int id) const;
    bool Exists(int id) const;
    int Focus() const;                      // id of the focused control, 0 when none
    bool AllTextSelected(int id) const;     // the whole text of an edit is selected
    std::string Description(int id) const;  // its tooltip, which is also what screen readers say
    std::vector<std::string> ComboItems(int id) const;
    // What the open list shows beside the entry; empty when nothing.
    std::string ComboItemDescription(int id, const std::string& item) const;
    std::string Caption() const;
    const IconResource* Icon(bool big) const;
    bool Ended() const { return ended_; }
    int Result() const { return result_; }
    // Icons drawn by the last paint of the minimized window: (x, y, icon).
    struct DrawnIcon {
        int x, y;
        const IconResource* icon;
    };
    const std::vector<DrawnIcon>& DrawnIcons() const { return drawn_; }

    // --- DialogPeer.
    int RunModal() override;
    void EndModal(int result) override;
    void SetControlText(int id, const std::string& text) override;
    std::string GetControlText(int id) const override;
    void SetCheck(int id, int state) override;
    int GetCheck(int id) const override;
    void EnableControl(int id, bool enable) override;
    bool IsControlEnabled(int id) const override;
    void FocusControl(int id) override;
    void WatchHangUp(int fd) override { hangUpFd_ = fd; }
    int FocusedControl() const override { return Focus(); }
    void SelectAllText(int id) override;
    void SetControlDescription(int id, const std::string& text) override;
    int ComboAddString(int id, const std::string& text) override;
    int ComboGetCount(int id) const override;
    std::string ComboGetItem(int id, int index) const override;
    void ComboResetContent(int id) override;
    void ComboSetItemDescription(int id, int index, const std::string& text) override;
    void SetIcon(const IconResource* icon, bool big) override;
    bool IsIconic() const override { return iconic_; }
    void GetClientSize(int& width, int& height) const override;
    void EraseIconBackground() override;
    void DrawIcon(int x, int y, const IconResource* icon) override;

  private:
    struct Control {
        ControlTemplate tmpl;
        std::string text;
        int check = 0;
        bool enabled = true;
        bool allSelected = false;
        std::string description;
        std::vector<std::string> items;
        std::map<std::string, std::string> itemDescriptions;  // by entry
    };
    Control* Find(int id);
    const Control* Find(int id) const;
    std::vector<ControlState> States() const;
    bool Carry(const DialogAction& action);  // false when the action was not the dialog's
    void StepUpDown(size_t index, int direction);

    HeadlessBackend& backend_;
    const DialogTemplate& template_;
    DialogSink& sink_;
    std::vector<Control> controls_;  // template order; controls with id -1 kept for Tab/Alt
    int focusIndex_ = -1;
    bool ended_ = false;
    int result_ = 0;
    bool iconic_ = false;
    int hangUpFd_ = -1;
    const IconResource* bigIcon_ = nullptr;
    const IconResource* smallIcon_ = nullptr;
    std::vector<DrawnIcon> drawn_;
    std::map<size_t, UpDownPosition> upDownPositions_;  // by index of the up-down control
};

}  // namespace afx::headless
