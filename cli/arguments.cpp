/*
 * Reads zelvora-cli's command line in two passes. ReadOptions walks the options and hands each
 * long option of kLongOptions to TakeOption, which stores it in Arguments and returns a message
 * when its value cannot be used. The words left after the options go to ReadCommand, which picks
 * the command and, for set, passes its words to ReadChange to become one Change. Every problem
 * comes back as a message in Arguments::error, never as an exit. Help, version or an option error
 * stops the reading before the command words are looked at.
 */
#include "cli/arguments.h"

#include <optional>
#include <string_view>
#include <vector>

#include "platform/basics/translation.h"
#include "program_info/option_reader.h"

namespace cli {
namespace {

using timerlink::Change;
using timerlink::FindModeWords;
using timerlink::LanesFrom;
using timerlink::LanesRule;
using timerlink::ModeChange;
using timerlink::ModeWords;
using timerlink::TimeoutFrom;
using timerlink::TimeoutRule;

// Codes from 1000 up lie above any single byte, so getopt never confuses one with a short option's
// character; kJson is 1001 and the rest follow in order.
enum Option { kPort = 1000, kJson, kTrace, kDryRun };

// Each entry's last field is the code TakeOption switches on, and has_arg also tells completion
// which options take their value in the next word.
const option kLongOptions[] = {
    {"port", required_argument, nullptr, kPort},
    {"json", no_argument, nullptr, kJson},
    {"trace", required_argument, nullptr, kTrace},
    {"dry-run", no_argument, nullptr, kDryRun},
};

// Stores one option in arguments and returns a message for an unusable value, or an empty string.
// A repeated --port or --trace replaces the earlier value, while an empty one such as --port= is
// refused. A code the switch does not know is passed over without a message.
std::string TakeOption(Arguments& arguments, int code, const char* value) {
    switch (code) {
        case kPort:
            arguments.port = value;
            return arguments.port.empty() ? _("the port name is empty") : "";
        case kJson:
            arguments.json = true;
            return "";
        case kDryRun:
            arguments.dryRun = true;
            return "";
        case kTrace:
            arguments.traceFile = value;
            return arguments.traceFile.empty() ? _("the trace file name is empty") : "";
    }
    return "";
}

// Digits only: "020" is 20; "-1", "2.5", "1e2" and " 7" are refused. The value's range is
// the settings file's rule.
std::optional<Change> ReadTimeout(std::string_view word) {
    // Nine digits at most, so the largest word taken, 999999999, cannot overflow seconds. A longer
    // word is refused even when its value is small: "0000000020" has ten characters. Whether the
    // number is a valid timeout is left to TimeoutFrom.
    if (word.empty() || word.size() > 9) return std::nullopt;
    long long seconds = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        seconds = seconds * 10 + (c - '0');
    }
    return TimeoutFrom(seconds);
}

// "all", "none", or lane numbers separated by commas: "1,2,4"; which numbers may be given is
// the settings file's rule.
std::optional<Change> ReadLanes(std::string_view word) {
    // "none" and "all" are matched whole before any list is parsed, as the empty set and lanes 1
    // to 6.
    if (word == "none") return LanesFrom({});
    if (word == "all") return LanesFrom({1, 2, 3, 4, 5, 6});
    std::vector<long long> numbers;
    // Each turn takes the piece up to the next comma, which must be a single digit, so "12", the
    // empty piece in "1,,2" and the trailing comma of "1," are refused. For "1,2,4": piece "1",
    // then the word becomes "2,4", then "4", which has no comma and returns {1, 2, 4}. Which
    // digits and repeats are allowed is left to LanesFrom.
    for (;;) {
        const size_t comma = word.find(',');
        const std::string_view lane = word.substr(0, comma);
        if (lane.size() != 1 || lane[0] < '0' || lane[0] > '9') return std::nullopt;
        numbers.push_back(lane[0] - '0');
        if (comma == std::string_view::npos) return LanesFrom(numbers);
        word.remove_prefix(comma + 1);
    }
}

// Takes exactly a setting and its value, or returns a message naming what is wrong. Only on
// success is changes replaced by the one Change.
std::string ReadChange(const std::vector<std::string_view>& words, std::vector<Change>& changes) {
    if (words.size() < 2) return _("'set' needs a setting and a value");
    if (words.size() > 2)
        return basics::Formatted(_("unexpected argument '%s'"), std::string(words[2]).c_str());
    const std::string_view setting = words[0];
    const std::string value(words[1]);
    if (setting == "timeout") {
        const std::optional<Change> timeout = ReadTimeout(value);
        if (!timeout)
            return basics::Formatted(_("the timeout must be %s, not '%s'"), TimeoutRule().c_str(),
                                     std::string(value).c_str());
        changes = {*timeout};
        return "";
    }
    if (setting == "lanes") {
        const std::optional<Change> lanes = ReadLanes(value);
        if (!lanes)
            return basics::Formatted(_("lanes are 'all', 'none' or %s like 1,2,4, not '%s'"),
                                     LanesRule().c_str(), std::string(value).c_str());
        changes = {*lanes};
        return "";
    }
    // A setting FindModeWords knows takes only its own two words, compared exactly. The word equal
    // to whenSet gives 1 and the other gives 0.
    if (const ModeWords* mode = FindModeWords(setting)) {
        if (value != mode->whenSet && value != mode->whenClear)
            return basics::Formatted(
                _("%s is '%s' or '%s', not '%s'"), std::string(setting).c_str(),
                std::string(mode->whenSet).c_str(), std::string(mode->whenClear).c_str(),
                std::string(value).c_str());
        changes = {ModeChange(mode->mode, value == mode->whenSet ? 1 : 0)};
        return "";
    }
    return basics::Formatted(_("unknown setting '%s'"), std::string(setting).c_str());
}

// The command and its words; what is wrong with them, or nothing.
std::string ReadCommand(const std::vector<std::string_view>& words, Arguments& arguments) {
    // words begin at the first operand, so words[0] is the command and rest holds its arguments.
    // The option checks at the end run only after these words were accepted.
    if (words.empty()) return _("no command given");
    const std::vector<std::string_view> rest(words.begin() + 1, words.end());
    if (words[0] == "ports" || words[0] == "show" || words[0] == "find") {
        arguments.command = words[0] == "ports"  ? Command::Ports
                            : words[0] == "find" ? Command::Find
                                                 : Command::Show;
        if (!rest.empty())
            return basics::Formatted(_("unexpected argument '%s'"), std::string(rest[0]).c_str());
    } else if (words[0] == "set") {
        arguments.command = Command::Set;
        if (std::string problem = ReadChange(rest, arguments.changes); !problem.empty())
            return problem;
    } else if (words[0] == "apply") {
        arguments.command = Command::Apply;
        // Only the name is stored, with "-" kept as given; the file is not opened here.
        if (rest.empty()) return _("'apply' needs a settings file (- for standard input)");
        if (rest.size() > 1)
            return basics::Formatted(_("unexpected argument '%s'"), std::string(rest[1]).c_str());
        if (rest[0].empty()) return _("the settings file name is empty");
        arguments.settingsFile = rest[0];
    } else {
        return basics::Formatted(_("unknown command '%s'"), std::string(words[0]).c_str());
    }
    // What a dry run leaves out is the setters, and only apply would send more than one.
    if (arguments.dryRun && arguments.command != Command::Apply)
        return _("option '--dry-run' goes with 'apply' only");
    // A search tries every port: one named would be passed over without a word.
    if (arguments.command == Command::Find && !arguments.port.empty())
        return _("option '--port' does not go with 'find', which tries every port");
    return "";
}

}  // namespace

// This is the same array ReadArguments hands to ReadOptions, so completion offers exactly the
// options parsed here.
std::span<const option> LongOptions() {
    return kLongOptions;
}

// Returns as soon as ReadOptions reports help, version or an error, so --help beside a wrong
// command still shows help. Otherwise options.operands indexes the first word after the options,
// and everything from there to argc goes to ReadCommand.
Arguments ReadArguments(int argc, char* argv[]) {
    Arguments arguments;
    const program_info::OptionsRead options = program_info::ReadOptions(
        argc, argv, kLongOptions,
        [&](int code, const char* value) { return TakeOption(arguments, code, value); });
    arguments.help = options.help;
    arguments.version = options.version;
    arguments.error = options.error;
    if (!arguments.error.empty() || arguments.help || arguments.version) return arguments;

    const std::vector<std::string_view> words(argv + options.operands, argv + argc);
    arguments.error = ReadCommand(words, arguments);
    return arguments;
}

// Returned through _() as one text, so a translation replaces it whole.
std::string Usage() {
    return _(R"(Usage: zelvora-cli [--port NAME] [--json] [--trace FILE] COMMAND [ARGS]
       zelvora-cli [--port NAME] [--json] [--dry-run] [--trace FILE] apply FILE
Sets up a six-lane race timer over a serial line from a shell, as the Zelvora
window does.

Commands:
  ports                  the ports the window would list, one a line, COM2
                         before COM10: name, device, and for a USB adapter
                         its maker, product, serial number and by-id name
  find                   probe every port at once for a timer ("V", then "X"
                         when "V" is not answered; nothing else is sent) and
                         list each port where one answered, USB adapters
                         first, with its version and what the port leads to
  show                   connect, read the version and all six settings, print
                         them
  set timeout N          N in 0..255 (seconds; 0 disables the race timeout)
  set finish high|low    finish detected on pin high (F1) or low (F0)
  set gate closed-on|closed-off
                         the starting-gate switch is ON (G1) or OFF (G0) when
                         the gate is closed
  set segment high|low   an LED segment is on when its pin is high (S1) or
                         low (S0)
  set digit high|low     an LED digit is on when its pin is high (D1) or
                         low (D0)
  set lanes LIST         the active lanes: different numbers 1 to 6 like
                         1,2,4, or all, or none
  apply FILE             make the timer hold the settings in FILE (- for
                         standard input), which is what 'show --json' prints

Options:
      --port NAME    the port to use (COM9, /dev/ttyUSB0); default: the port
                     the window last connected on; 'auto': the one port
                     'find' finds a timer on (refused when it finds several)
      --json         print one JSON object (an array for 'ports' and 'find')
                     on one line instead of text
      --trace FILE   append a record of every command and reply on the line
                     to FILE
      --dry-run      apply: say that this is a dry run and what would change,
                     send no setter
  -h, --help         show this text and exit
      --version      show the version and exit

'set' sends exactly one command, then reads all six settings back and succeeds
only when the timer holds the requested value. Every run ends by taking the
timer out of setup mode ("X"), also after a failure and on SIGINT (Ctrl+C),
SIGTERM or SIGHUP.

'apply' checks all of FILE before it opens the port: a bad value, a wrong
type or an unknown key is refused (exit 2) and nothing is sent. Each of
timeout, finish, gate, segment, digit and lanes takes the values 'show --json'
prints; one that is missing or null is left as it is. The keys that describe
the port and the timer (port, device, manufacturer, product, serial, by_id,
version, setup_confirmed) are ignored. It reads the six settings, sends a
setter only for each that differs, reads them back when it sent any, and
prints each change as "timeout 5 -> 20" (with --json: the settings before and
after).

Ports are named COM1 to COM128: COM1-COM32 are /dev/ttyS0-31, COM33-COM64
/dev/ttyUSB0-31, COM65-COM96 /dev/ttyACM0-31, COM97-COM128 /dev/ttyAMA0-31.
A symbolic link in ~/.config/zelvora/ports/ (under $XDG_CONFIG_HOME when set)
names a port of your own and comes first.

Exit status:
  0    done
  1    the timer did not take the change (read-back differs, or a bad lanes
       echo); apply names each setting not taken
  2    the command line or the settings file cannot be used (or no port
       given and none stored, or --port auto found timers on several ports)
  3    no such port, or it could not be opened (the system's reason is given);
       find and --port auto: no timer answered on any port
  4    the port is busy
  5    permission denied on the port
  6    the timer does not answer; for show also: setup mode not confirmed or
       a setting not read
  7    the line was lost
  129  stopped by SIGHUP, after "X" was sent
  130  stopped by SIGINT (Ctrl+C), after "X" was sent
  143  stopped by SIGTERM, after "X" was sent

See also zelvora(1), zelvora-sim(1).
)");
}

}  // namespace cli
