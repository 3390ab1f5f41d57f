// `set` on the command line and a settings file for `apply` take a value under the same rules,
// each in its own spelling ("1,2,4" and [1, 2, 4]), and mean the same change by it.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "link/setting_values.h"
#include "link/settings_file.h"

namespace {

// One row of the table. The setting goes both after `set` on a command line and, as the only
// member's key, into a settings file. The word and json fields spell one value in each form, e.g.
// 1,2,4 and [1, 2, 4].
struct RuleCase {
    const char* name;
    const char* setting;
    std::string word;  // as `set SETTING WORD` takes it
    std::string json;  // as the file's member takes it
    // When present, ValueText of each side's change must equal it, so it is the printed form both
    // agree on: "4,2,1" and [4, 2, 1] must both print as "1,2,4".
    std::optional<std::string>
        taken;  // the value both mean, as everything prints it; none: both refuse
    // Lets gtest show just the case name when it prints a parameter in a failure message.
    friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
};

class OneRuleForSetAndApply : public testing::TestWithParam<RuleCase> {};

// Builds argv as main would receive it, with a port before `set`, and wraps the json spelling as
// {"SETTING": JSON}, e.g. {"lanes": [1, 2, 4]}. Each reader then works on its own input.
TEST_P(OneRuleForSetAndApply, BothTakeTheValueOrBothRefuseIt) {
    const RuleCase& c = GetParam();
    std::vector<std::string> words = {"zelvora-cli", "--port", "COM9", "set", c.setting, c.word};
    std::vector<char*> argv;
    // The pointers in argv point into the strings in words, so words must outlive the
    // ReadArguments call. data() on a non-const string gives the writable char* that argv needs.
    for (std::string& word : words) argv.push_back(word.data());
    const cli::Arguments set = cli::ReadArguments(static_cast<int>(argv.size()), argv.data());
    const timerlink::SettingsFileReading file = timerlink::ReadSettingsText(
        std::string("{\"") + c.setting + "\": " + c.json + "}", "settings.json");

    // A refused value must fail on both sides: an error text from the command line, and exactly
    // one problem from the file, which has only the one member.
    if (!c.taken) {
        EXPECT_NE(set.error, "") << "set took " << c.word;
        EXPECT_EQ(file.problems.size(), 1u) << "the file took " << c.json;
        return;
    }
    // These ASSERTs stop the test before changes[0] is indexed, so an unexpected refusal cannot
    // index an empty vector.
    ASSERT_EQ(set.error, "");
    ASSERT_EQ(file.problems, std::vector<std::string>{});
    ASSERT_EQ(set.changes.size(), 1u);
    ASSERT_EQ(file.changes.size(), 1u);
    EXPECT_EQ(timerlink::ValueText(set.changes[0]), *c.taken);
    EXPECT_EQ(timerlink::ValueText(file.changes[0]), *c.taken);
    // Printing alike is not enough: both changes must also carry the same command.
    EXPECT_EQ(set.changes[0].command, file.changes[0].command);
}

// Cases sit on the edges the readers enforce. Lanes run 1 to 6, so 0 and 7 are refused, and so is
// a lane given twice, even apart. Timeout takes 0 to 255, and 99999999999, which is past a 32-bit
// int, must also be refused. The last argument names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Values, OneRuleForSetAndApply,
    testing::Values(RuleCase{"SomeLanes", "lanes", "1,2,4", "[1, 2, 4]", "1,2,4"},
                    RuleCase{"LanesInAnyOrder", "lanes", "4,2,1", "[4, 2, 1]", "1,2,4"},
                    RuleCase{"NoLane", "lanes", "none", "[]", "none"},
                    RuleCase{"EveryLane", "lanes", "all", "[1, 2, 3, 4, 5, 6]", "1,2,3,4,5,6"},
                    RuleCase{"ALaneTwice", "lanes", "1,1", "[1, 1]", std::nullopt},
                    RuleCase{"ALaneTwiceApart", "lanes", "2,1,2", "[2, 1, 2]", std::nullopt},
                    RuleCase{"LaneZero", "lanes", "0", "[0]", std::nullopt},
                    RuleCase{"LaneSeven", "lanes", "1,7", "[1, 7]", std::nullopt},
                    RuleCase{"ShortestTimeout", "timeout", "0", "0", "0"},
                    RuleCase{"LongestTimeout", "timeout", "255", "255", "255"},
                    RuleCase{"TimeoutTooLong", "timeout", "256", "256", std::nullopt},
                    RuleCase{"TimeoutFarTooLong", "timeout", "99999999999", "99999999999",
                             std::nullopt},
                    RuleCase{"ModeWord", "gate", "closed-off", "\"closed-off\"", "closed-off"},
                    RuleCase{"AnotherModesWord", "gate", "low", "\"low\"", std::nullopt}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

}  // namespace
