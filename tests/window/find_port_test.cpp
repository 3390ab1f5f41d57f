// Find beside the port box: one timer found fills in its port, several are named, none is
// said with each port's reason.

#include <memory>
#include <string>
#include <vector>

#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

class FindPort : public WindowTest {
  protected:
    // Only the ports the test publishes are there, whatever the machine has.
    FindPort() { home_.MaskEveryComPort(); }

    void Add(const std::string& name, bool silent) {
        sim::Options options;
        options.quirks.silent = silent;
        auto line = std::make_unique<sim::PtyTimer>(options);
        line->MapAs(name, /*replace=*/true);
        (silent ? silent_ : timers_).push_back(std::move(line));
        names_.push_back(name);
    }

    // The lines go, and their names lead nowhere again.
    void RemoveAll() {
        timers_.clear();
        silent_.clear();
        for (const std::string& name : names_) home_.MaskPort(name);
        names_.clear();
    }

    std::vector<std::unique_ptr<sim::PtyTimer>> timers_;
    std::vector<std::unique_ptr<sim::PtyTimer>> silent_;
    std::vector<std::string> names_;
};

struct FindCase {
    const char* what;
    std::vector<const char*> timers;
    std::vector<const char*> silent;
    const char* portAfter;  // what the port box holds after Find
    std::string box;        // the message shown; empty: none
    UINT icon;
};

TEST_F(FindPort, FillsInTheOneTimersPortOrSaysWhichOrWhyNone) {
    const FindCase cases[] = {
        {"one timer", {"COM4"}, {}, "COM4", "", 0},
        {"several", {"COM4", "COM21", "COM3"}, {}, "COM7",
         "A timer answered on each of these ports:\r\n\r\nCOM21 (/dev/pts/N)\r\nCOM3 "
         "(/dev/pts/N)\r\nCOM4 (/dev/pts/N)\r\n\r\nChoose the one to set up in the port box, "
         "then press Connect.",
         MB_ICONINFORMATION},
        {"none", {}, {"COM5"}, "COM7",
         "No timer answered on any port.\r\n\r\nCOM5: Timer not responding on COM5",
         MB_ICONWARNING},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAll();
        for (const char* name : c.timers) Add(name, /*silent=*/false);
        for (const char* name : c.silent) Add(name, /*silent=*/true);
        RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
            ASSERT_TRUE(window.Type(IDC_PORT, "COM7"));
            ASSERT_TRUE(window.Click(IDC_FIND_PORT));
            EXPECT_EQ(window.Text(IDC_PORT), c.portAfter);
            ASSERT_EQ(Boxes().size(), c.box.empty() ? 0u : 1u);
            if (!c.box.empty()) {
                std::string text = Boxes().front().text;
                // The devices' numbers are the kernel's to choose.
                for (size_t at = text.find("/dev/pts/"); at != std::string::npos;
                     at = text.find("/dev/pts/", at + 1))
                    text.replace(at + 9, text.find(')', at) - at - 9, "N");
                // The cause after the first sentence is the cause finder's to word.
                EXPECT_EQ(text.substr(0, c.box.size()), c.box);
                EXPECT_EQ(Boxes().front().type & MB_ICONMASK, c.icon);
            }
            // Found is not connected: the user still presses Connect.
            EXPECT_FALSE(dlg.IsConnected());
            EXPECT_TRUE(window.Enabled(IDC_CONNECT));
            if (c.timers.size() == 1) {
                EXPECT_EQ(window.Focus(), IDC_CONNECT);
            }
            window.PressEscape();
        });
        Backend().ClearBoxes();
        // Each port got the probe alone: "V" where a timer answered, "V" and "X" elsewhere.
        for (const auto& timer : timers_) EXPECT_EQ(timer->ReceivedBytes(), "V");
        for (const auto& line : silent_) {
            line->WaitForReceived(2, 2000);
            EXPECT_EQ(line->ReceivedBytes(), "VX");
        }
    }
}

TEST_F(FindPort, IsOffWhileConnected) {
    StartTimer();
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        EXPECT_TRUE(window.Enabled(IDC_FIND_PORT));
        Connect(window);
        EXPECT_FALSE(window.Enabled(IDC_FIND_PORT));
        ASSERT_TRUE(window.Click(IDC_DISCONNECT));
        EXPECT_TRUE(window.Enabled(IDC_FIND_PORT));
        window.PressEscape();
    });
}

}  // namespace
}  // namespace window_test
