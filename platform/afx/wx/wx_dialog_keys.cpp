// The dialog manager's decisions carried out on the real window: the keys a dialog answers
// (Tab, Enter, Escape, F1, Alt with a marked letter), clicks on buttons and check boxes, and
// where the focus goes when the focused control is disabled, and the focused control brought
// into sight on a canvas that scrolls.

#include "platform/afx/wx/wx_dialog.h"
// wx after the framework's types: it defines TRUE and FALSE as macros.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>

#include <cwctype>
#include <optional>

#include "platform/afx/dialog.h"
#include "platform/afx/dialog_manager.h"

namespace afx::wx {
namespace {

std::optional<DialogKey> DialogKeyOf(const wxKeyEvent& event) {
    if (event.HasAnyModifiers()) return std::nullopt;
    switch (event.GetKeyCode()) {
        case WXK_TAB:
            return event.ShiftDown() ? DialogKey::ShiftTab : DialogKey::Tab;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            return DialogKey::Enter;
        case WXK_ESCAPE:
            return DialogKey::Escape;
        case WXK_F1:
            return DialogKey::F1;
        default:
            return std::nullopt;
    }
}

// Alt with a letter, Shift or not; 0 for any other key. Marked letters are ASCII.
char AltLetterOf(const wxKeyEvent& event) {
    if ((event.GetModifiers() & ~wxMOD_SHIFT) != wxMOD_ALT) return 0;
    const wxChar key = event.GetUnicodeKey();
    if (key == WXK_NONE || key <= ' ' || key >= 127) return 0;
    return static_cast<char>(std::towlower(key));
}

}  // namespace

void WxDialog::OnKey(wxKeyEvent& event) {
    DialogAction action;
    if (const std::optional<DialogKey> key = DialogKeyOf(event)) {
        action = PressKey(States(), FocusIndex(), *key);
    } else if (const char letter = AltLetterOf(event)) {
        action = PressAltLetter(States(), FocusIndex(), letter);
    }
    if (action.handled) {
        Carry(action);
    } else {
        event.Skip();
    }
}

void WxDialog::OnClick(std::size_t index) {
    DialogAction action = ClickControl(States(), static_cast<int>(index));
    // A check box has already flipped itself by the time it reports the click.
    action.toggle = false;
    Carry(action);
}

std::vector<ControlState> WxDialog::States() const {
    std::vector<ControlState> states;
    states.reserve(controls_.size());
    for (const auto& control : controls_) {
        const wxWindow* window = control->window;
        // An up-down with nothing to step has no widget: it is as good as hidden.
        states.push_back({control->tmpl, control->text, window && window->IsEnabled(),
                          window && window->IsShown()});
    }
    return states;
}

int WxDialog::FocusIndex() const {
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus) return -1;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        wxWindow* window = controls_[i]->window;
        if (window && (window == focus || window->IsDescendant(focus))) return static_cast<int>(i);
    }
    return -1;
}

void WxDialog::Carry(const DialogAction& action) {
    if (action.focus >= 0) {
        Control& control = *controls_[static_cast<std::size_t>(action.focus)];
        control.window->SetFocus();
        if (action.selectText && control.edit) control.edit->SelectAll();
        if (action.selectText && control.combo) control.combo->SelectAll();
        if (action.toggle && control.check) control.check->SetValue(!control.check->GetValue());
    }
    if (action.command != 0) Dispatch(action.command);
    if (action.help) sink_.OnPeerHelp();
}

void WxDialog::KeepFocusInSight() {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        wxWindow* window = controls_[i]->window;
        if (!window) continue;
        window->Bind(wxEVT_SET_FOCUS, [this, i](wxFocusEvent& event) {
            ShowInSight(*controls_[i]);
            event.Skip();
        });
    }
}

void WxDialog::ShowInSight(const Control& control) {
    // The scrolled canvas brings a focused child into sight itself, but leaves one whose
    // bottom edge lies just on the view's edge a pixel short: a check box on a 32 px row of a
    // 7-inch panel showed its last line of pixels below the screen. A field shows with the
    // arrows that step it.
    wxRect rect = control.window->GetRect();
    if (control.attached && control.attached->window)
        rect.Union(control.attached->window->GetRect());
    const wxSize view = canvas_->GetClientSize();
    int stepX = 0;
    int stepY = 0;
    canvas_->GetScrollPixelsPerUnit(&stepX, &stepY);
    int x = 0;
    int y = 0;
    canvas_->GetViewStart(&x, &y);
    // Steps rounded up: past the control rather than short of it.
    const auto shift = [](int near, int far, int length, int step) {
        if (step <= 0) return 0;
        if (near < 0) return -((-near + step - 1) / step);
        if (far > length) return (far - length + step - 1) / step;
        return 0;
    };
    const int dx = shift(rect.x, rect.x + rect.width, view.x, stepX);
    const int dy = shift(rect.y, rect.y + rect.height, view.y, stepY);
    if (dx != 0 || dy != 0) canvas_->Scroll(x + dx, y + dy);
}

}  // namespace afx::wx
