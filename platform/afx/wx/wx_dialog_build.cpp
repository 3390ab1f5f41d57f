// The window made from its template: one set of widgets per control, in template order (also
// the tab order), placed by dialog units, each widget carrying its control's number as window id.

#include "platform/afx/wx/wx_dialog.h"
// wx after the framework's types: it defines TRUE and FALSE as macros.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/scrolwin.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
// GLib after wx, as wx includes it itself.
#include <glib.h>

#include <algorithm>

#include "platform/afx/dialog.h"
#include "platform/afx/wx/compact_style.h"
#include "platform/afx/wx/dialog_layout.h"
#include "platform/afx/wx/screen_fit.h"
#include "platform/afx/wx/text.h"
#include "platform/afx/wx/touch_layout.h"
#include "platform/afx/wx/up_down.h"

namespace afx::wx {
namespace {

// A sunken frame around a static text. Never takes the focus: static texts are not tab stops.
class SunkenFrame : public wxWindow {
  public:
    SunkenFrame(wxWindow* parent, wxWindowID id)
        : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN) {
        KeepOutOfFocus(*this);
    }
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
};

bool IsDigits(const wxString& text) {
    return std::all_of(text.begin(), text.end(), [](wxUniChar c) { return c >= '0' && c <= '9'; });
}

// Keeps an edit marked "digits only" free of anything else, typed or pasted.
void AcceptDigitsOnly(wxTextCtrl* edit) {
    edit->Bind(wxEVT_CHAR, [](wxKeyEvent& event) {
        const int key = event.GetUnicodeKey();
        const bool printable = key != WXK_NONE && key >= 32 && key != 127;
        if (printable && !event.HasAnyModifiers() && (key < '0' || key > '9')) {
            wxBell();
            return;
        }
        event.Skip();
    });
    edit->Bind(wxEVT_TEXT_PASTE, [](wxClipboardTextEvent& event) {
        wxString pasted;
        if (wxTheClipboard->Open()) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data)) pasted = data.GetText();
            wxTheClipboard->Close();
        }
        if (IsDigits(pasted)) {
            event.Skip();
        } else {
            wxBell();
        }
    });
}

}  // namespace

WxDialog::WxDialog(const DialogTemplate& dialog, DialogSink& sink)
    : template_(dialog), sink_(sink) {
    Build();
}

WxDialog::~WxDialog() {
    if (hangUpSource_ != 0) g_source_remove(hangUpSource_);
    std::erase(running_, this);
    delete window_;
}

wxWindow* WxDialog::ActiveWindow() {
    return running_.empty() ? nullptr : running_.back()->window_;
}

void WxDialog::Build() {
    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    if (template_.minimizeBox) style |= wxMINIMIZE_BOX;
    window_ = new wxDialog(nullptr, wxID_ANY, ToWx(template_.caption), wxDefaultPosition,
                           wxDefaultSize, style);
    UseCompactStyle(*window_);
    touch_ = IsTouchSized(*window_);
    if (touch_) UseTouchStyle(*window_);
    const wxFont font = DialogFont(template_);
    window_->SetFont(font);
    units_ = std::make_unique<DialogUnits>(DialogUnits::FitTexts(
        *window_, font, template_,
        touch_ ? DialogUnits::kTouchCheckMark : DialogUnits::kDesktopCheckMark));
    // The dialog manager moves the focus, not the panel's own keyboard navigation.
    canvas_ = new wxScrolledWindow(window_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxHSCROLL | wxVSCROLL);
    KeepScrollBarsShown(*canvas_);

    for (const ControlTemplate& tmpl : template_.controls) {
        auto control = std::make_unique<Control>();
        control->tmpl = &tmpl;
        control->text = tmpl.text;
        // An up-down attaches itself to the edit made just before it.
        if (tmpl.kind == ControlKind::UpDown && (tmpl.style & kStyleAutoBuddy) &&
            !controls_.empty() && controls_.back()->tmpl->kind == ControlKind::Edit) {
            control->buddy = controls_.back().get();
            if (tmpl.style & kStyleAlignRight) controls_.back()->attached = control.get();
        }
        controls_.push_back(std::move(control));
    }
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        Control& control = *controls_[i];
        CreateControl(i);
        if (control.window && (control.tmpl->style & kStyleDisabled)) control.window->Disable();
    }
    NameFieldsAfterLabels();
    // The desktop may give the window another size than asked (a maximized one).
    canvas_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        PlaceControls(Placement());
        event.Skip();
    });
    Layout();
    KeepFocusInSight();
    window_->Centre();
    // Where the work area is a guess (WorkAreaKnown) and the window had to shrink, the
    // compositor, which knows its panels, is asked for all the room there is: it fits a
    // maximized window to the work area exactly, where it may place a window of the guessed
    // size partly below the screen's edge. Before the window shows, so that it opens so.
    if (!WorkAreaKnown() && window_->GetClientSize() != canvas_->GetVirtualSize())
        FillWorkArea(*window_);

    BindWindowEvents();
    BindMinimizedPaint();
}

// A field takes its spoken name from the label whose mnemonic leads to it: the next tab stop
// after the label in template order, wrapping round as the mnemonic does.
void WxDialog::NameFieldsAfterLabels() {
    const std::size_t count = controls_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const ControlTemplate& label = *controls_[i]->tmpl;
        const bool labels =
            (label.kind == ControlKind::StaticText && !(label.style & kStyleNoPrefix)) ||
            label.kind == ControlKind::GroupBox;
        if (!labels || label.text.find('&') == std::string::npos) continue;
        for (std::size_t step = 1; step < count; ++step) {
            Control& next = *controls_[(i + step) % count];
            if (!(next.tmpl->style & kStyleTabStop)) continue;
            wxWindow* field = next.edit ? static_cast<wxWindow*>(next.edit) : next.combo;
            if (field) {
                std::string name = FromWx(wxStripMenuCodes(ToWx(label.text)));
                if (name.ends_with(':')) name.pop_back();  // "Port:" is read out as "Port"
                SetAccessibleName(*field, name);
            }
            break;
        }
    }
}

WxDialog::Control* WxDialog::Find(int id) {
    for (auto& control : controls_) {
        if (control->tmpl->id == id && id != -1) return control.get();
    }
    return nullptr;
}

const WxDialog::Control* WxDialog::Find(int id) const {
    return const_cast<WxDialog*>(this)->Find(id);
}

void WxDialog::CreateControl(std::size_t index) {
    Control& control = *controls_[index];
    const ControlTemplate& tmpl = *control.tmpl;
    const wxWindowID id = tmpl.id > 0 ? tmpl.id : wxID_ANY;
    switch (tmpl.kind) {
        case ControlKind::PushButton:
            control.button = new wxButton(canvas_, id, ToWx(tmpl.text));
            control.button->Bind(wxEVT_BUTTON, [this, index](wxCommandEvent&) { OnClick(index); });
            control.window = control.button;
            break;
        case ControlKind::CheckBox:
            control.check = new wxCheckBox(canvas_, id, ToWx(tmpl.text));
            control.check->Bind(wxEVT_CHECKBOX, [this, index](wxCommandEvent&) { OnClick(index); });
            control.window = control.check;
            break;
        case ControlKind::GroupBox:
            control.window = new wxStaticBox(canvas_, id, ToWx(tmpl.text));
            break;
        case ControlKind::StaticText:
            if (tmpl.style & kStyleSunken) control.frame = new SunkenFrame(canvas_, id);
            control.label = new wxStaticText(control.frame ? control.frame : canvas_,
                                             control.frame ? wxID_ANY : id, wxString(),
                                             wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
            control.window = control.frame ? control.frame : control.label;
            MakeLabelWrap(*control.label);
            ShowLabelText(control);
            break;
        case ControlKind::Edit:
            control.edit = new wxTextCtrl(canvas_, id, ToWx(tmpl.text));
            if (tmpl.style & kStyleNumber) AcceptDigitsOnly(control.edit);
            control.window = control.edit;
            break;
        case ControlKind::ComboBox:
            control.combo = new wxComboBox(canvas_, id, ToWx(tmpl.text), wxDefaultPosition,
                                           wxDefaultSize, 0, nullptr, wxCB_DROPDOWN);
            MakeComboOneTabStop(*control.combo);
            KeepDropDownLive(*control.combo);
            LetListOutgrowBox(*control.combo);
            // The program may make the list anew as it opens, from the mouse or the keyboard.
            control.combo->Bind(wxEVT_COMBOBOX_DROPDOWN, [this, id](wxCommandEvent&) {
                if (!dispatching_ && !ended_) sink_.OnPeerDropDown(id);
            });
            // Only the person's changes: the program sets text without this event.
            control.combo->Bind(wxEVT_TEXT, [this, &control](wxCommandEvent&) {
                if (!dispatching_ && !ended_) OnComboText(control);
            });
            control.window = control.combo;
            break;
        case ControlKind::UpDown:
            if (!control.buddy) break;  // nothing to step
            control.upDown = new UpDown(canvas_, Cell(control), control.buddy->edit);
            if (tmpl.style & kStyleArrowKeys) control.upDown->AnswerArrowKeys();
            control.window = control.upDown;
            break;
    }
}

void WxDialog::ShowLabelText(Control& control) {
    const wxString shown = ToWx(control.text);
    if (control.tmpl->style & kStyleNoPrefix) {
        control.label->SetLabelText(shown);
    } else {
        control.label->SetLabel(shown);
    }
}

wxRect WxDialog::Cell(const Control& control) const {
    const DialogUnits& units = *units_;
    const DialogUnits::Rect place = units.Place(*control.tmpl);
    wxRect cell(place.x, place.y, place.width, place.height);
    if (control.combo) {
        // The template's height is the open list's; the closed box is one line, as tall as a
        // push button.
        cell.height = units.Y(14);
    }
    if (control.attached) cell.width -= units.X(control.attached->tmpl->cx);
    if (control.buddy) {
        // At the right end of the buddy's cell, as tall as the buddy.
        const DialogUnits::Rect buddy = units.Place(*control.buddy->tmpl);
        cell = wxRect(buddy.x + buddy.width - cell.width, buddy.y, cell.width, buddy.height);
    }
    return cell;
}

TouchItem WxDialog::TouchTarget(const Control& control, const wxRect& cell) const {
    TouchItem item{{cell.x, cell.y, cell.width, cell.height}};
    if (!touch_) return item;
    if (control.button || control.check || control.upDown) item.minWidth = kTouchTarget;
    if (control.button || control.check || control.edit || control.combo)
        item.minHeight = kTouchTarget;
    // Its two arrows stacked, each a target of its own.
    if (control.upDown) item.minHeight = 2 * kTouchTarget;
    return item;
}

TouchPlacement WxDialog::Placement() const {
    std::vector<TouchItem> items;
    for (const auto& control : controls_) {
        if (control->window) items.push_back(TouchTarget(*control, Cell(*control)));
    }
    return GrowForTouch(items);
}

wxSize WxDialog::Content(const TouchPlacement& placed) const {
    return {std::max(units_->X(template_.cx), placed.right),
            units_->Y(template_.cy) + placed.addedHeight};
}

void WxDialog::Layout() {
    const TouchPlacement placed = Placement();
    canvas_->SetVirtualSize(Content(placed));
    // A wheel notch or an arrow of the scroll bar moves by a line of text.
    canvas_->SetScrollRate(units_->X(4), units_->Y(8));
    FitToWorkArea();
    PlaceControls(placed);
}

void WxDialog::PlaceControls(const TouchPlacement& placed) {
    // Cells are in the template's coordinates; the canvas may be scrolled already.
    wxPoint origin = canvas_->CalcScrolledPosition(wxPoint(0, 0));
    // A canvas wider than the controls (a window maximized on a touch panel) shows them in its
    // middle, not along its left edge with an empty band beside them.
    origin.x += std::max(0, (canvas_->GetClientSize().x - Content(placed).x) / 2);
    auto rect = placed.rects.begin();
    for (auto& control : controls_) {
        if (!control->window) continue;
        wxRect cell(rect->x, rect->y, rect->width, rect->height);
        ++rect;
        cell.Offset(origin);
        if (control->upDown) {
            control->upDown->Place(cell);
        } else if (control->frame) {
            control->frame->SetSize(cell);
            control->label->SetSize(2, 2, cell.width - 4, cell.height - 4);
        } else {
            control->window->SetSize(cell);
        }
    }
}

void WxDialog::FitToWorkArea() {
    // A maximized window has the size the desktop gave it; the canvas follows that.
    if (window_->IsMaximized()) {
        canvas_->SetSize(window_->GetClientSize());
        return;
    }
    const wxSize content = canvas_->GetVirtualSize();
    const wxRect area = WorkAreaOf(*window_);
    const wxSize client = ClientSizeWithin(*window_, content, area);
    if (window_->GetClientSize() != client) window_->SetClientSize(client);
    canvas_->SetSize(window_->GetClientSize());
    if (!window_->IsShown()) return;
    // Shown already (a text widened the window): it stays inside the work area.
    wxRect frame = window_->GetRect();
    frame.x = std::max(area.x, std::min(frame.x, area.GetRight() + 1 - frame.width));
    frame.y = std::max(area.y, std::min(frame.y, area.GetBottom() + 1 - frame.height));
    if (frame.GetPosition() != window_->GetPosition()) window_->Move(frame.GetPosition());
}

void WxDialog::FitText(const Control& control) {
    const double factor =
        units_->Shortfall(*window_, window_->GetFont(), *control.tmpl, control.text);
    if (factor <= 1.0) return;
    // A text wider than its control (the stand-in face runs wider than the template's): the
    // whole window widens, keeping its proportions, rather than cut the text short.
    *units_ = units_->Widened(factor);
    Layout();
}

}  // namespace afx::wx
