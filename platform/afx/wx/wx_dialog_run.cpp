// The running window: shown modally until the program ends it; handlers run with the pointer
// busy and the user's input held until they are done; what the program asks of the controls
// meanwhile; the icons, and the icon a minimized window paints.

#include "platform/afx/wx/wx_dialog.h"
// wx after the framework's types: it defines TRUE and FALSE as macros.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/iconbndl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
// GLib after wx, as wx includes it itself.
#include <glib-unix.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/afx/dialog.h"
#include "platform/afx/wx/compact_style.h"
#include "platform/afx/wx/end_requests.h"
#include "platform/afx/wx/held_input.h"
#include "platform/afx/wx/icon_image.h"
#include "platform/afx/wx/text.h"
#include "platform/basics/ascii.h"
#include "platform/comm/wait_hook.h"

namespace afx::wx {

int WxDialog::RunModal() {
    running_.push_back(this);
    if (sink_.OnPeerInit()) FocusFirstTabStop();
    // Asked to close before it could show: it closes as its close box would have.
    if (CloseRequested()) Dispatch(IDCANCEL);
    // Tooltips are for a window the user already sees: made once it has shown, they keep
    // the window's start as quick as a plain dialog's.
    window_->CallAfter([this] { ShowPendingDescriptions(); });
    if (!ended_) window_->ShowModal();
    DestroyOnce();
    window_->Hide();
    std::erase(running_, this);
    return result_;
}

void WxDialog::DestroyOnce() {
    if (destroyed_) return;
    destroyed_ = true;
    sink_.OnPeerDestroy();
}

void WxDialog::DestroyRunningWithoutDisplay() {
    // Whatever the program does on its way out must not wait on the display it had.
    const comm::ScopedWaitHook deviceAlone({});
    for (auto dialog = running_.rbegin(); dialog != running_.rend(); ++dialog)
        (*dialog)->DestroyOnce();
}

void WxDialog::EndModal(int result) {
    ended_ = true;
    result_ = result;
    if (window_->IsModal()) window_->EndModal(result);
}

void WxDialog::FocusFirstTabStop() {
    Carry(FirstFocus(States()));
}

void WxDialog::BindWindowEvents() {
    window_->Bind(wxEVT_CHAR_HOOK, &WxDialog::OnKey, this);
    window_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (dispatching_) {
            // The close box was pressed while a handler talks to the timer: cancel after it.
            cancelPending_ = true;
        } else {
            Dispatch(IDCANCEL);
        }
        if (!ended_ && event.CanVeto()) event.Veto();
    });
}

void WxDialog::Dispatch(int id) {
    RunHandler([](DialogSink& sink, int command) { sink.OnPeerCommand(command); }, id);
}

void WxDialog::RunHandler(void (*handler)(DialogSink&, int), int id) {
    if (dispatching_ || ended_) return;
    dispatching_ = true;
    HeldInput input;
    {
        // Serial waits inside the handler sleep until the display has something or a repaint
        // is due, and let the window repaint; keys and clicks are held until it is done.
        wxBusyCursor busy;
        const comm::ScopedWaitHook pump({&HeldInput::ToolkitInterest, [&input] { input.Pump(); }});
        handler(sink_, id);
    }
    dispatching_ = false;
    // What the user did meanwhile acts now, after the handler, in the order it was done.
    window_->CallAfter([events = input.Take()]() mutable { HeldInput::Deliver(events); });
    // A hang-up seen during the handler that the handler did not meet itself.
    if (hangUpPending_) {
        hangUpPending_ = false;
        if (hangUpFd_ >= 0) {
            hangUpFd_ = -1;
            RunHandler([](DialogSink& sink, int) { sink.OnPeerHangUp(); }, 0);
        }
    }
    if (cancelPending_) {
        cancelPending_ = false;
        Dispatch(IDCANCEL);
    }
}

// --- The hang-up watch: the descriptor sits in the main loop, which wakes only if it hangs up.

void WxDialog::WatchHangUp(int fd) {
    if (fd == hangUpFd_ && (fd < 0 || hangUpSource_ != 0 || hangUpPending_)) return;
    if (hangUpSource_ != 0) g_source_remove(hangUpSource_);
    hangUpSource_ = 0;
    hangUpPending_ = false;
    hangUpFd_ = fd;
    if (fd >= 0) {
        const auto seen = [](gint, GIOCondition, gpointer self) -> gboolean {
            static_cast<WxDialog*>(self)->HangUpSeen();
            // A hung-up descriptor stays ready: the watch ends here, or it would fire on.
            return G_SOURCE_REMOVE;
        };
        hangUpSource_ =
            g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR), seen, this);
    }
}

void WxDialog::HangUpSeen() {
    hangUpSource_ = 0;
    if (dispatching_) {
        hangUpPending_ = true;  // the running handler may meet it; told after it if not
    } else if (!ended_) {
        hangUpFd_ = -1;
        RunHandler([](DialogSink& sink, int) { sink.OnPeerHangUp(); }, 0);
    }
}

// --- What the program asks of the controls.

void WxDialog::SetControlText(int id, const std::string& text) {
    Control* control = Find(id);
    if (!control) return;
    // A label or button shows nothing but its text: the same text again would only make the
    // window measure and lay it out anew (each refresh sets every one of them).
    const bool showsOwnText = control->label || (control->window && !control->edit &&
                                                 !control->combo && !control->upDown);
    if (showsOwnText && control->text == text) return;
    control->text = text;
    const wxString shown = ToWx(text);
    if (control->label) {
        ShowLabelText(*control);
        FitText(*control);
    } else if (control->edit) {
        control->edit->ChangeValue(shown);
    } else if (control->combo) {
        control->combo->ChangeValue(shown);
    } else if (control->window && !control->upDown) {
        control->window->SetLabel(shown);
        FitText(*control);
    }
}

std::string WxDialog::GetControlText(int id) const {
    const Control* control = Find(id);
    if (!control) return {};
    if (control->edit) return FromWx(control->edit->GetValue());
    if (control->combo) return FromWx(control->combo->GetValue());
    return control->text;
}

void WxDialog::SetCheck(int id, int state) {
    if (Control* control = Find(id); control && control->check)
        control->check->SetValue(state != 0);
}

int WxDialog::GetCheck(int id) const {
    const Control* control = Find(id);
    return control && control->check && control->check->GetValue() ? 1 : 0;
}

void WxDialog::EnableControl(int id, bool enable) {
    Control* control = Find(id);
    if (!control || !control->window) return;
    // GTK leaves no control focused when the focused one is disabled, and then no key reaches
    // the dialog (not even Escape): the focus moves on first.
    const int focus = FocusIndex();
    if (!enable && focus >= 0 && controls_[static_cast<std::size_t>(focus)].get() == control)
        Carry(DisableFocused(States(), focus));
    control->window->Enable(enable);
}

bool WxDialog::IsControlEnabled(int id) const {
    const Control* control = Find(id);
    return control && control->window && control->window->IsEnabled();
}

void WxDialog::FocusControl(int id) {
    if (Control* control = Find(id); control && control->window) control->window->SetFocus();
}

int WxDialog::FocusedControl() const {
    const int index = FocusIndex();
    return index >= 0 ? controls_[static_cast<std::size_t>(index)]->tmpl->id : 0;
}

void WxDialog::SelectAllText(int id) {
    Control* control = Find(id);
    if (!control) return;
    if (control->edit) control->edit->SelectAll();
    if (control->combo) control->combo->SelectAll();
}

void WxDialog::SetControlDescription(int id, const std::string& text) {
    Control* control = Find(id);
    if (!control || !control->window) return;
    if (!descriptionsShown_) {
        pendingDescriptions_.insert_or_assign(id, text);
        return;
    }
    if (text.empty()) {
        control->window->UnsetToolTip();
    } else {
        control->window->SetToolTip(ToWx(text));
    }
    SetAccessibleDescription(*control->window, text);
}

void WxDialog::ShowPendingDescriptions() {
    descriptionsShown_ = true;
    for (const auto& [id, text] : pendingDescriptions_) SetControlDescription(id, text);
    pendingDescriptions_.clear();
}

int WxDialog::ComboAddString(int id, const std::string& text) {
    Control* control = Find(id);
    if (!control || !control->combo) return -1;
    auto& items = control->items;
    auto position = items.end();
    if (control->tmpl->style & kStyleSort) {
        // The in-memory window's order: ASCII letters alike in either case, whatever the locale.
        position = std::upper_bound(items.begin(), items.end(), text,
                                    [](const std::string& a, const std::string& b) {
                                        return basics::CompareNoCase(a, b) < 0;
                                    });
    }
    const auto index = static_cast<unsigned>(position - items.begin());
    items.insert(position, text);
    return control->combo->Insert(ToWx(text), index);
}

void WxDialog::ComboSetItemDescription(int id, int index, const std::string& text) {
    Control* control = Find(id);
    if (!control || !control->combo || index < 0 ||
        index >= static_cast<int>(control->items.size())) {
        return;
    }
    const std::string& item = control->items[static_cast<std::size_t>(index)];
    // One line beside the name: a list entry cannot hold more, and the first line says most.
    const std::string line = text.substr(0, text.find('\n'));
    control->combo->SetString(static_cast<unsigned>(index),
                              ToWx(line.empty() ? item : item + "  \u2014  " + line));
}

void WxDialog::OnComboText(Control& control) {
    wxComboBox& combo = *control.combo;
    const wxString value = combo.GetValue();
    for (unsigned index = 0; index < combo.GetCount(); ++index) {
        const std::string& item = control.items[index];
        if (value == combo.GetString(index) && value != ToWx(item)) {
            combo.ChangeValue(ToWx(item));
            combo.SetInsertionPointEnd();
            break;
        }
    }
    sink_.OnPeerEditChange(control.tmpl->id);
}

void WxDialog::ComboResetContent(int id) {
    Control* control = Find(id);
    if (!control || !control->combo) return;
    wxComboBox& combo = *control->combo;
    const wxString typed = combo.GetValue();
    const long insertion = combo.GetInsertionPoint();
    // The list only: wxComboBox::Clear would empty the edit field too.
    static_cast<wxItemContainer&>(combo).Clear();
    control->items.clear();
    if (combo.GetValue() != typed) {
        combo.ChangeValue(typed);
        combo.SetInsertionPoint(insertion);
    }
}

int WxDialog::ComboGetCount(int id) const {
    const Control* control = Find(id);
    return control && control->combo ? static_cast<int>(control->combo->GetCount()) : 0;
}

std::string WxDialog::ComboGetItem(int id, int index) const {
    const Control* control = Find(id);
    if (!control || !control->combo || index < 0 ||
        index >= static_cast<int>(control->combo->GetCount())) {
        return {};
    }
    return control->items[static_cast<std::size_t>(index)];
}

// --- Icons.

void WxDialog::SetIcon(const IconResource* icon, bool big) {
    const auto shown = [this] {
        std::set<const IconResource*> icons{bigIcon_, smallIcon_};
        icons.erase(nullptr);
        return icons;
    };
    const auto before = shown();
    (big ? bigIcon_ : smallIcon_) = icon;
    // The window offers the images of both icons up to the largest size a window's icon is drawn
    // at (task switchers); larger images are for launchers, which take them from the icon theme,
    // and converting and sending them to the window manager at every start only costs time and
    // memory. Most programs give both the same icon: the second call then changes nothing, and
    // its images are not read again.
    if (shown() == before) return;
    constexpr int kLargestWindowIcon = 128;
    wxIconBundle bundle;
    for (const IconResource* resource : {bigIcon_, smallIcon_ != bigIcon_ ? smallIcon_ : nullptr}) {
        if (!resource) continue;
        for (const IconImage& image : resource->images) {
            if (image.size <= kLargestWindowIcon) bundle.AddIcon(IconFromXpm(image.xpm));
        }
    }
    window_->SetIcons(bundle);
}

bool WxDialog::IsIconic() const {
    return window_->IsIconized();
}

void WxDialog::GetClientSize(int& width, int& height) const {
    window_->GetClientSize(&width, &height);
}

void WxDialog::BindMinimizedPaint() {
    window_->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        if (!window_->IsIconized()) {
            event.Skip();
            return;
        }
        wxPaintDC dc(window_);
        paintDc_ = &dc;
        sink_.OnPeerPaint();
        paintDc_ = nullptr;
    });
}

void WxDialog::EraseIconBackground() {
    if (!paintDc_) return;
    paintDc_->SetBackground(window_->GetBackgroundColour());
    paintDc_->Clear();
}

void WxDialog::DrawIcon(int x, int y, const IconResource* icon) {
    if (!paintDc_ || !icon || icon->images.empty()) return;
    // The image nearest the standard icon size.
    const int want = CurrentBackend().IconMetric();
    const IconImage* best = &icon->images.front();
    for (const IconImage& image : icon->images) {
        if (std::abs(image.size - want) < std::abs(best->size - want)) best = &image;
    }
    paintDc_->DrawIcon(IconFromXpm(best->xpm), x, y);
}

}  // namespace afx::wx
