/*
 * Turns zelvora-sim's argv into a CommandLine. ReadOptions handles -h, --help and --version, and
 * hands each simulator option, coded by the Option enum, to TakeOption. TakeOption checks counts
 * and letters and fills the Options, the Quirks and the port fields. Once the options are read,
 * ParseCommandLine refuses leftover words, --socket combined with --port or --replace, and a port
 * name that fails IsComName. The first problem found stops the checks and ends up in
 * CommandLine::error. Usage gives the --help text describing the same options.
 */
#include "sim/command_line.h"

#include <string_view>

#include "platform/basics/number_text.h"
#include "program_info/option_reader.h"
#include "platform/basics/translation.h"

namespace sim {
namespace {

// Codes start at 1000, as ReadOptions requires, which keeps them apart from short options and the
// shared ones. The rest count up by one and are only ever used by name, so adding one in the
// middle is harmless.
enum Option {
    kPort = 1000,
    kReplace,
    kState,
    kFast,
    kTranscript,
    kSilent,
    kSilentToVersion,
    kLowercaseSetup,
    kLinesBeforeSetup,
    kNeverSetup,
    kGarble,
    kWrongLanesEcho,
    kForget,
    kStopAfter,
    kCloseAfter,
    kCut,
    kTrickle,
    kNoise,
    kSocket,
};

// Passed to ReadOptions as a span, so there is no terminating entry. Each name maps to the code
// TakeOption switches on, and only required_argument entries hand TakeOption a value.
const option kLongOptions[] = {
    {"port", required_argument, nullptr, kPort},
    {"replace", no_argument, nullptr, kReplace},
    {"state", required_argument, nullptr, kState},
    {"fast", no_argument, nullptr, kFast},
    {"transcript", required_argument, nullptr, kTranscript},
    {"silent", no_argument, nullptr, kSilent},
    {"silent-to-version", no_argument, nullptr, kSilentToVersion},
    {"lowercase-setup", no_argument, nullptr, kLowercaseSetup},
    {"lines-before-setup", required_argument, nullptr, kLinesBeforeSetup},
    {"never-setup", no_argument, nullptr, kNeverSetup},
    {"garble", required_argument, nullptr, kGarble},
    {"wrong-lanes-echo", no_argument, nullptr, kWrongLanesEcho},
    {"forget", required_argument, nullptr, kForget},
    {"stop-after", required_argument, nullptr, kStopAfter},
    {"close-after", required_argument, nullptr, kCloseAfter},
    {"cut", required_argument, nullptr, kCut},
    {"trickle", required_argument, nullptr, kTrickle},
    {"noise", required_argument, nullptr, kNoise},
    {"socket", required_argument, nullptr, kSocket},
};

// value is written only when ReadDigits yields a number, so a refused text leaves the caller's
// variable unchanged. What counts as digits, and any limit, is up to ReadDigits.
bool ParseCount(const char* text, int& value) {
    const auto count = basics::ReadDigits(text);
    if (count) value = *count;
    return count.has_value();
}

// The name must be non-empty, contain no '/' and not start with '.'. For example, "COM9" passes,
// while "", "a/b" and ".x" fail.
bool IsComName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name[0] != '.';
}

// One of the simulator's own options; returns what is wrong with it, or nothing.
std::string TakeOption(CommandLine& line, int code, const char* value) {
    Options& options = line.options;
    Quirks& quirks = options.quirks;
    // Stays 0 except for the five options below, which parse their argument into it.
    int count = 0;
    // These options take a number. It is parsed once here, before the switch, so each case below
    // can just use count.
    const bool needsCount = code == kLinesBeforeSetup || code == kStopAfter ||
                            code == kCloseAfter || code == kTrickle || code == kNoise;
    // The argument is quoted as typed in the message.
    if (needsCount && !ParseCount(value, count)) {
        return basics::Formatted(_("not a count: %s"), value);
    }
    // No bytes of noise would be a silent timer, which --silent already is; more than the
    // line holds would only make the simulator a memory hog.
    if (code == kNoise && (count < 1 || count > kMaxNoiseBytes))
        return basics::Formatted(_("--noise takes 1 to %d bytes"), static_cast<int>(kMaxNoiseBytes));
    // Each case only sets its own field, so a repeated option keeps its last value. The exceptions
    // are --garble, --forget and --cut: they insert into sets, where duplicates merge.
    switch (code) {
        case kPort:
            line.portName = value;
            line.portGiven = true;
            break;
        case kSocket:
            line.socketPath = value;
            break;
        case kReplace:
            line.replaceEntry = true;
            break;
        case kState:
            options.stateFile = value;
            break;
        case kFast:
            options.paced = false;
            break;
        case kTranscript:
            options.transcriptFile = value;
            break;
        case kSilent:
            quirks.silent = true;
            break;
        case kSilentToVersion:
            quirks.silentToVersion = true;
            break;
        case kLowercaseSetup:
            quirks.lowercaseSetup = true;
            break;
        case kLinesBeforeSetup:
            quirks.linesBeforeSetup = count;
            break;
        case kNeverSetup:
            quirks.neverSetup = true;
            break;
        case kGarble:
            quirks.garbled.insert(value);
            break;
        case kWrongLanesEcho:
            quirks.wrongLanesEcho = true;
            break;
        case kForget:
            // (A NUL is not among the letters, so an empty value stops at the first test.)
            if (std::string_view("TFGSDL").find(value[0]) == std::string_view::npos ||
                value[1] != '\0')
                return basics::Formatted(_("not a setter's letter (T, F, G, S, D or L): %s"), value);
            // Only the letter is stored, because Execute looks setters up by their first byte.
            quirks.forgotten.insert(value[0]);
            break;
        case kStopAfter:
            quirks.stopAfter = count;
            break;
        case kCloseAfter:
            quirks.closeAfter = count;
            break;
        case kCut:
            quirks.cutReply.insert(value);
            break;
        case kTrickle:
            quirks.byteDelayMs = count;
            break;
        case kNoise:
            quirks.noiseBytes = count;
            break;
    }
    return "";
}

}  // namespace

CommandLine ParseCommandLine(int argc, char* argv[]) {
    CommandLine line;
    // Set before the options are read, so only --fast can clear it; Options' own default is false.
    line.options.paced = true;
    // The lambda captures line by reference, so TakeOption fills this very object as ReadOptions
    // goes through argv.
    const program_info::OptionsRead read = program_info::ReadOptions(
        argc, argv, kLongOptions,
        [&](int code, const char* value) { return TakeOption(line, code, value); });
    // help and version are copied even when an error follows, so a request seen before the problem
    // can still be obeyed.
    line.help = read.help;
    line.version = read.version;
    line.error = read.error;
    // A problem from the options returns at once and skips the checks below, so only one error is
    // ever reported.
    if (!line.error.empty()) {
        return line;
    }
    // operands is where non-option words begin. Any word from there on is refused, and only the
    // first one is named.
    if (read.operands < argc) {
        line.error = basics::Formatted(_("unexpected argument '%s'"), argv[read.operands]);
    } else if (!line.socketPath.empty() && (line.portGiven || line.replaceEntry)) {
        line.error = _("--socket publishes no port name: it takes neither --port nor --replace");
    } else if (!IsComName(line.portName)) {
        line.error = basics::Formatted(_("not a port name: %s"), line.portName.c_str());
    }
    return line;
}

// Translated as two pieces: the first line, with the program name put in, and the body as one raw
// string. Adding or changing an option means changing kLongOptions, TakeOption and this text
// together.
std::string Usage(const std::string& program) {
    return basics::Formatted(_("Usage: %s [OPTION]..."), program.c_str()) + _(R"(
A six-lane race timer at the far end of a pseudo-terminal. Prints
"<COM name> <device>" on one line when ready, serves until SIGINT, SIGTERM or
SIGHUP, then removes its port map entry.

Line:
  --port NAME              publish as NAME in the port map (default COM9);
                           an entry of that name is taken only from a
                           simulator that has gone
  --replace                take the name from whatever entry holds it
  --fast                   do not hold the line to 9600 baud
  --state FILE             keep the settings in FILE across runs
  --transcript FILE        log every byte in and out, with a timestamp in
                           microseconds
  --socket PATH            serve on the unix socket at PATH instead of a
                           terminal (a serial adapter's far end); ends when it
                           closes
Misbehaviours:
  --silent                 never answer
  --silent-to-version      no answer to "V"; "X" still answers
  --lowercase-setup        answer "setup" to "yub"
  --lines-before-setup N   send N other lines before "SETUP"
  --never-setup            never answer "SETUP" (five junk lines instead)
  --garble CMD             unrecognisable reply to CMD (e.g. F?; * for all);
                           repeatable
  --wrong-lanes-echo       the lanes setter's echo differs from the command
  --forget SETTER          acknowledge the setter SETTER (T, F, G, S, D or L)
                           as if taken, but keep the value; repeatable
  --stop-after N           answer the first N commands, then nothing
  --close-after N          answer N commands, then drop the line at the next
                           byte
  --cut CMD                reply to CMD (or *) lacks its line feed; repeatable
  --trickle MS             wait MS milliseconds before each byte sent
  --noise N                answer every command with N bytes (1 to 4096) of
                           noise and no line end, as at another baud rate
  -h, --help               show this text and exit
      --version            show the version and exit

Exit status:
  0  stopped by a signal after serving, or --help or --version was given
  1  the pseudo-terminal or the port map entry could not be made, or the name
     is held by an entry that is not a gone simulator's
  2  the command line cannot be used

See also zelvora(1), zelvora-cli(1).
)");
}

}  // namespace sim
