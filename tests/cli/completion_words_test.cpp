// The words completion offers are the words the command line takes: every command, option,
// setting and value offered is read without a problem, in the place it was offered for, and
// what is offered for a setting is every word that setting takes.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/completion.h"

namespace {

const std::vector<std::string> kPorts = {"COM3", "COM10", "FINISHLINE"};

std::vector<std::string> Offered(std::vector<std::string_view> words) {
    const cli::Completion completion = cli::Complete(words, kPorts);
    EXPECT_FALSE(completion.files);
    return completion.words;
}

cli::Arguments Read(std::vector<std::string> words) {
    words.insert(words.begin(), "zelvora-cli");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    return cli::ReadArguments(static_cast<int>(argv.size()), argv.data());
}

TEST(CompletionWords, EverySettingAndValueOfferedIsTaken) {
    const std::vector<std::string> settings = Offered({"set", ""});
    ASSERT_EQ(settings.size(), 6u);
    for (const std::string& setting : settings) {
        const cli::Arguments noValue = Read({"set", setting, "no-such-value"});
        EXPECT_NE(noValue.error.find("not 'no-such-value'"), std::string::npos)
            << setting << " is no setting the command line knows: " << noValue.error;
        for (const std::string& value : Offered({"set", setting, ""})) {
            const cli::Arguments read = Read({"set", setting, value});
            EXPECT_EQ(read.error, "") << "set " << setting << ' ' << value;
        }
    }
}

// A mode setting takes exactly two words, and both are offered: the one that does not fit is
// named in the refusal of any other.
TEST(CompletionWords, AModeSettingOffersBothOfItsWords) {
    for (const char* setting : {"finish", "gate", "segment", "digit"}) {
        const std::vector<std::string> values = Offered({"set", setting, ""});
        ASSERT_EQ(values.size(), 2u) << setting;
        const std::string refusal = Read({"set", setting, "sideways"}).error;
        for (const std::string& value : values)
            EXPECT_NE(refusal.find("'" + value + "'"), std::string::npos) << refusal;
    }
}

TEST(CompletionWords, EveryCommandAndOptionOfferedIsTaken) {
    for (const std::string& command : Offered({""})) {
        const std::vector<std::string> rest =
            command == "set" ? std::vector<std::string>{"timeout", "20"}
            : command == "apply" ? std::vector<std::string>{"-"}
                                 : std::vector<std::string>{};
        std::vector<std::string> words = {command};
        words.insert(words.end(), rest.begin(), rest.end());
        EXPECT_EQ(Read(words).error, "") << command;
    }
    const std::vector<std::string> options = Offered({"-"});
    EXPECT_EQ(options.size(), 6u);
    for (const std::string& option : options) {
        // An option that takes a value is followed by the ports or a file name, not a command.
        const cli::Completion next = cli::Complete({option, ""}, kPorts);
        std::vector<std::string> words = {option};
        if (next.files || (!next.words.empty() && next.words.front() == kPorts.front()))
            words.push_back("value");
        words.insert(words.end(), {"apply", "-"});
        EXPECT_EQ(Read(words).error, "") << option;
    }
}

struct PlaceCase {
    const char* name;
    std::vector<std::string_view> words;  // the last one is being completed
    bool files;
    std::vector<std::string> offered;
    friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
};

class CompletionPlaces : public testing::TestWithParam<PlaceCase> {};

TEST_P(CompletionPlaces, OffersWhatFitsThere) {
    const PlaceCase& c = GetParam();
    const cli::Completion completion = cli::Complete(c.words, kPorts);
    EXPECT_EQ(completion.files, c.files);
    EXPECT_EQ(completion.words, c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Places, CompletionPlaces,
    testing::Values(
        PlaceCase{"CommandByItsStart", {"s"}, false, {"show", "set"}},
        PlaceCase{"CommandAfterOptions", {"--json", "--port", "COM3", "sh"}, false, {"show"}},
        PlaceCase{"NothingAfterShow", {"show", ""}, false, {}},
        PlaceCase{"PortsInListOrder", {"--port", ""}, false, {"COM3", "COM10", "FINISHLINE", "auto"}},
        PlaceCase{"PortByItsStart", {"set", "gate", "--port", "F"}, false, {"FINISHLINE"}},
        PlaceCase{"PortInOneWord", {"--port=COM1"}, false, {"--port=COM10"}},
        PlaceCase{"SearchAsThePort", {"show", "--port=a"}, false, {"--port=auto"}},
        PlaceCase{"FindByItsStart", {"--json", "fi"}, false, {"find"}},
        PlaceCase{"TraceIsAFile", {"--trace", ""}, true, {}},
        PlaceCase{"ApplyTakesAFile", {"--dry-run", "apply", ""}, true, {}},
        PlaceCase{"OptionsNotGivenYet", {"--json", "show", "--"}, false,
                  {"--port", "--trace", "--dry-run", "--help", "--version"}},
        PlaceCase{"NoOptionAfterDoubleDash", {"--", "-"}, false, {}},
        PlaceCase{"LanesWords", {"set", "lanes", ""}, false, {"all", "none"}},
        PlaceCase{"TimeoutIsANumber", {"set", "timeout", ""}, false, {}},
        PlaceCase{"NothingAfterTheValue", {"set", "gate", "closed-on", ""}, false, {}}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
