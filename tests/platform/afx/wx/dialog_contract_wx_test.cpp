// The dialog contract on the real window, in this process, on a private X server. Keys and
// clicks go through the X server as a person's would (wxUIActionSimulator); every wait is for
// an event, with a generous bound, never a fixed sleep.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/wx/wx_backend.h"
#include "platform/afx/wx/wx_dialog.h"
#include "tests/platform/afx/dialog_contract.h"
#include "tests/platform/afx/wx/virtual_display.h"
#include "tests/support/pty_pair.h"
// wx after the framework's types: it defines TRUE and FALSE as macros.
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

namespace afx_test {
namespace {

constexpr auto kBound = std::chrono::seconds(20);  // a loaded machine is slow, not this slow

// Counts the key presses that reach the dialog, so a test knows when the toolkit has dealt
// with everything sent before a given key.
class KeyWatch : public wxEventFilter {
  public:
    KeyWatch() { wxEvtHandler::AddFilter(this); }
    ~KeyWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_CHAR_HOOK &&
            static_cast<wxKeyEvent&>(event).GetKeyCode() == kMarker) {
            ++markers;
        }
        return Event_Skip;
    }
    // A key no dialog and no control answers.
    static constexpr int kMarker = WXK_F12;
    int markers = 0;
};

// Runs the toolkit until `done` holds; false when the bound passed first.
bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->DispatchTimeout(50);
        wxTheApp->ProcessPendingEvents();
    }
    return true;
}

class WxHand : public Hand {
  public:
    explicit WxHand(wxWindow& dialog) : dialog_(dialog) {}

    // The window mapped and holding the keyboard, as it is when a person starts typing.
    bool TakeKeyboard() {
        GtkWidget* widget = dialog_.GetHandle();
        const auto mapped = [widget] {
            GdkWindow* window = gtk_widget_get_window(widget);
            return window != nullptr && gdk_window_is_viewable(window);
        };
        if (!WaitUntil(mapped)) return false;
        const wxRect place = dialog_.GetScreenRect();
        simulator_.MouseMove(place.GetPosition() + wxPoint(place.width / 2, 4));
        // No window manager: the window asks the server for the keyboard itself.
        gdk_window_focus(gtk_widget_get_window(widget), GDK_CURRENT_TIME);
        auto& top = static_cast<wxTopLevelWindow&>(dialog_);
        return WaitUntil([&top] { return top.IsActive(); }) && Settle();
    }

    void Press(afx::DialogKey key) override {
        switch (key) {
            case afx::DialogKey::Tab:
                simulator_.Char(WXK_TAB);
                break;
            case afx::DialogKey::ShiftTab:
                simulator_.Char(WXK_TAB, wxMOD_SHIFT);
                break;
            case afx::DialogKey::Enter:
                simulator_.Char(WXK_RETURN);
                break;
            case afx::DialogKey::Escape:
                simulator_.Char(WXK_ESCAPE);
                break;
            case afx::DialogKey::F1:
                simulator_.Char(WXK_F1);
                break;
        }
        EXPECT_TRUE(Settle());
    }

    void PressAlt(char letter) override {
        simulator_.Char(letter, wxMOD_ALT);
        EXPECT_TRUE(Settle());
    }

    void Click(int id) override {
        wxWindow* control = dialog_.FindWindow(id);
        ASSERT_NE(control, nullptr) << "no widget for control " << id;
        const wxRect place = control->GetScreenRect();
        // Near the left end: a check box's box, a button's face.
        simulator_.MouseMove(place.GetPosition() +
                             wxPoint(std::min(8, place.width / 2), place.height / 2));
        simulator_.MouseClick();
        EXPECT_TRUE(Settle());
    }

    void Type(char key) {
        simulator_.Char(key);
        EXPECT_TRUE(Settle());
    }

    int Focus() override {
        EXPECT_TRUE(Settle());
        // The control is the focused widget or the nearest one above it that carries a
        // control's number (the toolkit's own widgets have negative ones).
        for (wxWindow* window = wxWindow::FindFocus(); window && window != &dialog_;
             window = window->GetParent()) {
            if (window->GetId() > 0 && dialog_.FindWindow(window->GetId()) == window)
                return window->GetId();
        }
        return 0;
    }

  private:
    // Everything sent so far has been dealt with once a marker key sent after it arrives.
    bool Settle() {
        const int before = watch_.markers;
        simulator_.Char(KeyWatch::kMarker);
        return WaitUntil([&] { return watch_.markers > before; });
    }

    wxWindow& dialog_;
    wxUIActionSimulator simulator_;
    KeyWatch watch_;
};

class WxContract : public ::testing::TestWithParam<ContractCase> {};

TEST_P(WxContract, KeepsTheContract) {
    const ContractCase& c = GetParam();
    afx::wx::WxBackend backend;
    RecordingSink program;
    std::unique_ptr<afx::DialogPeer> window =
        backend.CreateDialogPeer(ContractDialog(c.defaultButton), program);
    wxTheApp->CallAfter([&] {
        WxHand hand(*afx::wx::WxDialog::ActiveWindow());
        if (hand.TakeKeyboard()) {
            PlayCase(c, *window, program, hand);
        } else {
            ADD_FAILURE() << "the window never took the keyboard";
        }
        window->EndModal(0);
    });
    window->RunModal();
}

// The hang-up watch sits in the toolkit's main loop: bytes arriving on the line do not wake
// it, a far end closing is told once.
TEST(WxHangUpWatch, TellsTheFarEndClosingOnceAndNotTheBytesBeforeIt) {
    afx::wx::WxBackend backend;
    RecordingSink program;
    test_support::PtyPair line;
    std::unique_ptr<afx::DialogPeer> window =
        backend.CreateDialogPeer(ContractDialog(false), program);
    wxTheApp->CallAfter([&] {
        window->WatchHangUp(line.SlaveFd());
        // Unread bytes leave the descriptor readable for good: a watch woken by them would
        // be told before the marker below is.
        line.Send("unsolicited\r\n");
        bool marker = false;
        wxTheApp->CallAfter([&marker] { marker = true; });
        EXPECT_TRUE(WaitUntil([&] { return marker; }));
        EXPECT_EQ(program.hangUps, 0);

        line.CloseMaster();
        EXPECT_TRUE(WaitUntil([&] { return program.hangUps > 0; }));
        bool after = false;
        wxTheApp->CallAfter([&after] { after = true; });
        EXPECT_TRUE(WaitUntil([&] { return after; }));
        EXPECT_EQ(program.hangUps, 1);
        window->EndModal(0);
    });
    window->RunModal();
}

// A combo box's description: the tooltip the toolkit shows and the text a screen reader is
// given are the program's (one given before the window showed is there once it has), and a
// typed key tells the program while text it sets does not.
TEST(WxComboBox, ShowsTheDescriptionAndTellsOfTypedTextOnly) {
    afx::wx::WxBackend backend;
    RecordingSink program;
    std::unique_ptr<afx::DialogPeer> window =
        backend.CreateDialogPeer(ContractDialog(false), program);
    window->SetControlDescription(kList, "before it showed");
    // After the window's own work once it has shown.
    wxTheApp->CallAfter([&] {
        wxTheApp->CallAfter([&] {
            wxWindow& dialog = *afx::wx::WxDialog::ActiveWindow();
            wxWindow* combo = dialog.FindWindow(kList);
            ASSERT_NE(combo, nullptr);
            const auto spoken = [combo] {
                AtkObject* accessible = gtk_widget_get_accessible(combo->GetHandle());
                const char* text = accessible ? atk_object_get_description(accessible) : nullptr;
                return std::string(text ? text : "");
            };
            EXPECT_EQ(combo->GetToolTipText().ToStdString(), "before it showed");
            EXPECT_EQ(spoken(), "before it showed");
            window->SetControlDescription(kList, "/dev/ttyUSB0\nFTDI FT232R USB UART");
            EXPECT_EQ(combo->GetToolTipText().ToStdString(), "/dev/ttyUSB0\nFTDI FT232R USB UART");
            EXPECT_EQ(spoken(), "/dev/ttyUSB0\nFTDI FT232R USB UART");
            window->SetControlDescription(kList, "");
            EXPECT_EQ(combo->GetToolTipText().ToStdString(), "");
            EXPECT_EQ(spoken(), "");

            window->SetControlText(kList, "COM4");
            window->FocusControl(kList);
            WxHand hand(dialog);
            if (hand.TakeKeyboard()) {
                window->FocusControl(kList);
                hand.Type('2');
                EXPECT_EQ(window->GetControlText(kList).back(), '2');
            } else {
                ADD_FAILURE() << "the window never took the keyboard";
            }
            EXPECT_EQ(program.edited, std::vector<int>{kList});
            window->EndModal(0);
        });
    });
    window->RunModal();
}

INSTANTIATE_TEST_SUITE_P(Table, WxContract, ::testing::ValuesIn(ContractCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class ContractApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

}  // namespace
}  // namespace afx_test

wxIMPLEMENT_APP_NO_MAIN(afx_test::ContractApp);

// This test program's resources: the contract's two dialogs.
const afx::ResourceTable& AfxResources() {
    static const afx::ResourceTable table{
        {&afx_test::ContractDialog(false), &afx_test::ContractDialog(true)}, {}, {}};
    return table;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    afx_wx_test::VirtualDisplay display;
    if (display.Name().empty()) {
        std::fprintf(stderr, "skipped: %s\n", display.Problem().c_str());
        return 77;
    }
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus to talk to
    unsetenv("WAYLAND_DISPLAY");
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fputs("cannot start the toolkit\n", stderr);
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
