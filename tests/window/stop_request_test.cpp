// A request to end the program (a signal, a logout) while the window talks to the timer: the
// reply under way is read, no further command goes out, and the release is the last byte.

#include <cstring>

#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

struct StopCase {
    const char* name;
    bool silentToVersion;
    std::string requestedAfter;  // the bytes the timer has taken when the request comes
    std::string wire;            // everything it takes, the release included
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class StopRequest : public WindowTest, public testing::WithParamInterface<StopCase> {};

TEST_P(StopRequest, DuringConnectSendsNothingButTheRelease) {
    sim::Options options;
    options.quirks.silentToVersion = GetParam().silentToVersion;
    StartTimer(options);
    Backend().RequestCloseWhen(
        [&] { return Timer().ReceivedBytes().starts_with(GetParam().requestedAfter); });
    RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
        Connect(window);
        // An ending program asks and warns nothing more.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
        window.PressEscape();
    });
    EXPECT_TRUE(Timer().WaitForReceived(GetParam().wire.size(), 2000));
    EXPECT_EQ(Timer().ReceivedBytes(), GetParam().wire);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, StopRequest,
    testing::Values(StopCase{"DuringTheHandshake", false, "Vyub", "VyubX"},
                    // Before any answer: the port is let go at once, the fallback probe unsent.
                    StopCase{"BeforeTheTimerAnswered", true, "V", "VX"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace window_test
