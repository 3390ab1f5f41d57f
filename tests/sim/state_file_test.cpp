// The timer's memory file: round trips, tolerance of damaged lines, and atomic replacement.

#include "sim/state_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sim_test {
using namespace sim;
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory from mkdtemp, which fills in the XXXXXX inside pattern's own
// buffer, so pattern names the made directory afterwards. A fatal failure here skips the test
// body, and TearDown removes the directory with everything in it.
class StateFileTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zelvora-state-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TimerState Unusual() {
    TimerState state;
    state.timeout = 255;
    state.finishMode = false;
    state.gateMode = false;
    state.segmentMode = false;
    state.digitMode = true;
    // The text form lists lanes from the last to the first, so false, true, false, false, true,
    // true is written as lanes=110010.
    state.lanes = {false, true, false, false, true, true};
    return state;
}

// setupMode is set before saving and cleared in the expectation before comparing, so the
// whole-state equality holds only if the file leaves it out and loading leaves it false.
TEST_F(StateFileTest, SavedSettingsLoadBackAndSetupModeIsNotKept) {
    TimerState saved = Unusual();
    saved.setupMode = true;
    const std::string path = (dir_ / "timer.state").string();
    ASSERT_TRUE(SaveStateFile(path, saved));

    TimerState loaded;
    ASSERT_TRUE(LoadStateFile(path, loaded));
    saved.setupMode = false;
    EXPECT_EQ(loaded, saved);
    // Only the file itself is left behind, no temporary.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The file already holds other text, so comparing the whole result with FormatState catches both
// merged settings and leftover trailing bytes.
TEST_F(StateFileTest, ReplacesAnExistingFileWhole) {
    const std::string path = (dir_ / "timer.state").string();
    std::ofstream(path) << "timeout=9\nlanes=000001\n# a long trailing comment line\n";
    ASSERT_TRUE(SaveStateFile(path, Unusual()));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, FormatState(Unusual()));
}

TEST_F(StateFileTest, MissingFileLeavesTheStateAlone) {
    TimerState state = Unusual();
    EXPECT_FALSE(LoadStateFile((dir_ / "absent").string(), state));
    EXPECT_EQ(state, Unusual());
}

TEST(StateTextTest, FormatsLanesAsOnTheWire) {
    EXPECT_EQ(FormatState(Unusual()),
              "timeout=255\nfinish=0\ngate=0\nsegment=0\ndigit=1\nlanes=110010\n");
}

// Only gate=0 and digit=1 take effect. Each of timeout=300, finish=2, the bare segment, lanes=12,
// the unknown key, timeout=-1 and the empty timeout= leaves the default, so the result is a
// default state with just those two fields changed.
TEST(StateTextTest, SkipsDamagedLinesAndKeepsGoodOnes) {
    TimerState state;
    ParseState(
        "timeout=300\nfinish=2\ngate=0\nsegment\nlanes=12\ndigit=1\nunknown=1\ntimeout=-1\n"
        "timeout=\n",
        state);
    TimerState expected;
    expected.gateMode = false;
    expected.digitMode = true;
    EXPECT_EQ(state, expected);
}

}  // namespace
}  // namespace sim_test
