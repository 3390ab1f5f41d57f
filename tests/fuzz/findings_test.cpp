// The rules the fuzz targets check, kept by the regular suite: every seed of the corpora, and
// every input a fuzzer ever found, must pass them. A finding goes into the table below once
// it is mended, so it stays mended.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/properties.h"
#include "tests/support/config_home.h"
#include "tests/support/file_text.h"

namespace fuzz_test {
namespace {

using namespace std::string_literals;
using Check = std::string (*)(std::string_view);

struct Target {
    const char* name;  // its folder under fuzz/corpus
    Check check;
    friend void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }
};

const Target kTargets[] = {
    {"line_reader", fuzz::LineReaderProperties},
    {"reply_readers", fuzz::ReplyReaderProperties},
    {"profile_document", fuzz::ProfileDocumentProperties},
    {"port_names", fuzz::PortNameProperties},
    {"command_recogniser", fuzz::CommandRecogniserProperties},
    {"settings_file", fuzz::SettingsFileProperties},
};

// The port-name rules are checked against the port map the fuzz target makes for itself.
class WithPortMap {
  protected:
    WithPortMap() { fuzz::MakePortMap(home_.PortMapDirectory()); }
    test_support::ScopedConfigHome home_;
};

class SeedCorpus : public WithPortMap, public testing::TestWithParam<Target> {};

TEST_P(SeedCorpus, KeepsEveryRule) {
    const std::filesystem::path folder =
        std::filesystem::path(ZELVORA_FUZZ_CORPUS) / GetParam().name;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    for (const auto& seed : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(GetParam().check(test_support::ReadFile(seed.path())), "") << seed.path();
    }
}

INSTANTIATE_TEST_SUITE_P(AllTargets, SeedCorpus, testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

struct Finding {
    const char* what;
    Check check;
    std::string input;
    friend void PrintTo(const Finding& f, std::ostream* os) { *os << f.what; }
};

class Findings : public WithPortMap, public testing::TestWithParam<Finding> {};

TEST_P(Findings, KeepEveryRule) {
    EXPECT_EQ(GetParam().check(GetParam().input), "");
}

// Inputs a fuzzer found, as it found them, and inputs that break a rule found otherwise.
const Finding kFindings[] = {
    // A line feed arrives within the line's last two seconds, and then the port refuses to
    // take its usual limits back: the line reads as lost, its line feed notwithstanding.
    {"LineFeedThenRefusedLimits", fuzz::LineReaderProperties,
     "A\261wKO:\377\000r\377\377\377\377\377\377\000r\377\377\377\377\377"
     "\001\000\000\012\377r\377r\377\377\377L\377r\377r"s},
    // A file with one bad member read as problems and, beside them, the good members' changes.
    {"ProblemBesideAGoodSetting", fuzz::SettingsFileProperties, R"({"timeout": 20, "timout": 20})"},
    // A number beyond any double stopped the reading with an exception nothing caught.
    {"SettingsNumberOverflow", fuzz::SettingsFileProperties,
     "777777777777777777777777777000001e200000000000016650187635493939788{\"tsegmentnee20}"},
    // A value nested 400000 deep, within the 1 MiB a settings file may have: telling it in a
    // problem line wrote it out a level at a time until the stack ran out.
    {"SettingsValueNestedDeep", fuzz::SettingsFileProperties,
     "{\"timeout\": " + std::string(400000, '[') + std::string(400000, ']') + "}"},
};

INSTANTIATE_TEST_SUITE_P(Found, Findings, testing::ValuesIn(kFindings),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace fuzz_test
