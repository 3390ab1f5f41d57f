// The options of zelvora-sim.

#include "sim/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim_test {
using namespace sim;
namespace {

// Builds an argv the way a C program receives it and hands it to ParseCommandLine. The pointers
// point into `args`, so they stay valid only while this call runs.
CommandLine Parse(std::vector<std::string> args) {
    // Argument zero is the program's name, and argc counts it: Parse({"--fast"}) passes argc 2.
    args.insert(args.begin(), "zelvora-sim");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    // The closing null follows the argv[argc] == nullptr rule of main and is not counted in argc.
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(args.size()), argv.data());
}

// An empty command line must parse without error and give these defaults: paced on COM9, no quirks
// and no state file.
TEST(CommandLineTest, DefaultsArePacedOnCom9WithNoQuirks) {
    const CommandLine line = Parse({});
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.portName, "COM9");
    EXPECT_FALSE(line.replaceEntry);
    EXPECT_TRUE(line.options.paced);
    EXPECT_FALSE(line.options.quirks.silent);
    EXPECT_FALSE(line.options.quirks.stopAfter.has_value());
    EXPECT_TRUE(line.options.stateFile.empty());
}

// Each option appears once, except --garble and --forget, which appear twice to show that their
// values gather into sets. --socket is left out, so socketPath must stay empty.
TEST(CommandLineTest, EveryOptionReachesItsField) {
    const CommandLine line = Parse({"--port",
                                    "COM12",
                                    "--replace",
                                    "--fast",
                                    "--state",
                                    "/tmp/s",
                                    "--transcript",
                                    "/tmp/t",
                                    "--silent",
                                    "--silent-to-version",
                                    "--lowercase-setup",
                                    "--lines-before-setup",
                                    "3",
                                    "--never-setup",
                                    "--garble",
                                    "F?",
                                    "--garble",
                                    "L?",
                                    "--wrong-lanes-echo",
                                    "--forget",
                                    "T",
                                    "--forget",
                                    "L",
                                    "--stop-after",
                                    "4",
                                    "--close-after",
                                    "5",
                                    "--cut",
                                    "T?",
                                    "--trickle",
                                    "150",
                                    "--noise",
                                    "4096"});
    // ASSERT rather than EXPECT: if the parse was refused, the field checks below would only add
    // noise.
    ASSERT_EQ(line.error, "");
    const Quirks& q = line.options.quirks;
    EXPECT_EQ(line.portName, "COM12");
    EXPECT_TRUE(line.replaceEntry);
    EXPECT_FALSE(line.options.paced);
    EXPECT_EQ(line.options.stateFile, "/tmp/s");
    EXPECT_EQ(line.options.transcriptFile, "/tmp/t");
    EXPECT_TRUE(q.silent);
    EXPECT_TRUE(q.silentToVersion);
    EXPECT_TRUE(q.lowercaseSetup);
    EXPECT_EQ(q.linesBeforeSetup, 3);
    EXPECT_TRUE(q.neverSetup);
    EXPECT_EQ(q.garbled, (std::set<std::string>{"F?", "L?"}));
    EXPECT_TRUE(q.wrongLanesEcho);
    EXPECT_EQ(q.forgotten, (std::set<char>{'T', 'L'}));
    EXPECT_EQ(q.stopAfter, 4);
    EXPECT_EQ(q.closeAfter, 5);
    EXPECT_EQ(q.cutReply, (std::set<std::string>{"T?"}));
    EXPECT_EQ(q.byteDelayMs, 150);
    EXPECT_EQ(q.noiseBytes, 4096);
    EXPECT_EQ(line.socketPath, "");
}

// --socket goes with --state, and pacing keeps its default.
TEST(CommandLineTest, ASocketTakesThePlaceOfTheTerminal) {
    const CommandLine line = Parse({"--socket", "/run/vm/adapter.sock", "--state", "/tmp/s"});
    ASSERT_EQ(line.error, "");
    EXPECT_EQ(line.socketPath, "/run/vm/adapter.sock");
    EXPECT_TRUE(line.options.paced);
    EXPECT_EQ(line.options.stateFile, "/tmp/s");
}

// Help and version are separate flags: asking for help does not also set version.
TEST(CommandLineTest, HelpAndVersionAreRecognised) {
    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_TRUE(Parse({"-h"}).help);
    EXPECT_TRUE(Parse({"--version"}).version);
    EXPECT_FALSE(Parse({"--help"}).version);
}

// Each parameter is a whole command line, without the program's name, which Parse adds.
class BadCommandLineTest : public testing::TestWithParam<std::vector<std::string>> {};

// Only that some reason is given is checked, not its wording.
TEST_P(BadCommandLineTest, IsRefusedWithAReason) {
    EXPECT_NE(Parse(GetParam()).error, "");
}

// These cases cover a non-number, a negative, a unit suffix, noise at 0 and at 4097 (4096 passes
// above), forget values X, T? and empty (T and L pass above), a port name with a path in it,
// --socket combined with --port or --replace, an option missing its value, an unknown option and a
// stray word.
INSTANTIATE_TEST_SUITE_P(
    Refused, BadCommandLineTest,
    testing::Values(
        std::vector<std::string>{"--stop-after", "x"},
        std::vector<std::string>{"--close-after", "-1"},
        std::vector<std::string>{"--trickle", "5ms"}, std::vector<std::string>{"--noise", "0"},
        std::vector<std::string>{"--noise", "4097"}, std::vector<std::string>{"--forget", "X"},
        std::vector<std::string>{"--forget", "T?"}, std::vector<std::string>{"--forget", ""},
        std::vector<std::string>{"--port", "../COM9"},
        std::vector<std::string>{"--socket", "/s", "--port", "COM9"},
        std::vector<std::string>{"--socket", "/s", "--replace"}, std::vector<std::string>{"--port"},
        std::vector<std::string>{"--bogus"}, std::vector<std::string>{"stray"}));

}  // namespace
}  // namespace sim_test
