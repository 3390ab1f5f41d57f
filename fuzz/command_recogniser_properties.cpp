// The simulator's command recogniser against whatever a host sends: commands arrive without
// terminators, run together, cut off and mixed with noise.

#include <string>

#include "fuzz/properties.h"
#include "sim/engine.h"

namespace fuzz {
namespace {

bool IsBit(char c) {
    return c == '0' || c == '1';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The commands the timer knows, written out from its command list rather than from the
// recogniser's own rules.
bool IsCommand(const std::string& c) {
    if (c == "V" || c == "X" || c == "yub") return true;
    if (c.size() == 2 && c[1] == '?' &&
        std::string_view("TFGSDL").find(c[0]) != std::string_view::npos)
        return true;
    if (c.size() == 2 && std::string_view("FGSD").find(c[0]) != std::string_view::npos &&
        IsBit(c[1]))
        return true;
    if (c.size() == 4 && c[0] == 'T' && IsDigit(c[1]) && IsDigit(c[2]) && IsDigit(c[3]))
        return true;
    if (c.size() == 9 && c.starts_with("L00")) {
        for (size_t i = 3; i < 9; ++i)
            if (!IsBit(c[i])) return false;
        return true;
    }
    return false;
}

// Takes only what IsCommand accepted: every such command but V and X has at least two characters,
// so command[1] is in range. What is not V, X, yub or a query (F1, T120, L00101100) is a setter.
bool IsSetter(const std::string& command) {
    return command != "V" && command != "X" && command != "yub" && command[1] != '?';
}

// Whole lines only: each ends in CR LF, and neither appears inside one.
bool WholeLines(std::string_view reply) {
    // An empty reply counts as whole lines; whether a reply may be empty is checked by the caller.
    while (!reply.empty()) {
        const size_t end = reply.find("\r\n");
        if (end == std::string_view::npos) return false;
        if (reply.substr(0, end).find_first_of("\r\n") != std::string_view::npos) return false;
        reply.remove_prefix(end + 2);
    }
    return true;
}

// The first input byte picks the quirks, one for each of its five low bits: 0x05 gives a lowercase
// setup and a wrong lanes echo. The higher bits are ignored.
sim::Quirks QuirksFrom(unsigned char bits) {
    sim::Quirks quirks;
    quirks.lowercaseSetup = (bits & 0x01) != 0;
    quirks.linesBeforeSetup = (bits & 0x02) != 0 ? 2 : 0;
    quirks.wrongLanesEcho = (bits & 0x04) != 0;
    quirks.silentToVersion = (bits & 0x08) != 0;
    if ((bits & 0x10) != 0) quirks.garbled = {"F?", "T?"};
    return quirks;
}

// Feeds one byte and checks it; "" when all holds, else the broken property. The command count
// taken before tells whether this byte ended a command, and `sent` holds every byte so far, so the
// command must be its tail.
std::string OneByte(sim::Engine& engine, std::string& sent, char byte) {
    const size_t known = engine.Commands().size();
    const sim::TimerState before = engine.State();
    sent += byte;
    const std::string reply = engine.Receive(byte);
    if (engine.Commands().size() == known) {
        if (!reply.empty()) return "the timer answered a byte that ended no command";
        if (!(engine.State() == before)) return "a byte that ended no command changed the timer";
        return "";
    }
    if (engine.Commands().size() != known + 1) return "one byte ended more than one command";
    const std::string& command = engine.Commands().back();
    if (!IsCommand(command)) return "something that is no command was recognised";
    if (!sent.ends_with(command)) return "a command was recognised from bytes not sent together";
    if (!WholeLines(reply)) return "a reply is not made of whole lines";
    // Only V may go unanswered, and only with the silentToVersion quirk.
    if (reply.empty() && !(command == "V" && engine.GetQuirks().silentToVersion))
        return "a command went unanswered";
    const sim::TimerState& after = engine.State();
    if (after.timeout < 0 || after.timeout > 255) return "the race timeout left 0 to 255";
    // A setter may change the state only when setup mode was on before its last byte.
    if (IsSetter(command) && !before.setupMode && !(after == before))
        return "a setter changed the timer outside setup mode";
    if (command == "yub" && !after.setupMode) return "\"yub\" did not enter setup mode";
    if (command == "X" && after.setupMode) return "\"X\" did not leave setup mode";
    return "";
}

}  // namespace

// Returns "" when every property held. Empty input has no quirk byte, so there is nothing to
// check.
std::string CommandRecogniserProperties(std::string_view input) {
    if (input.empty()) return "";
    sim::Engine engine({}, QuirksFrom(static_cast<unsigned char>(input[0])));
    std::string sent;
    for (char byte : input.substr(1)) {
        const std::string failure = OneByte(engine, sent, byte);
        if (!failure.empty()) return failure;
    }
    // Whatever came before, a whole command is recognised as it is: the host can always
    // get the timer's attention again.
    for (const std::string command : {"L?", "X"}) {
        const size_t known = engine.Commands().size();
        for (char byte : command) {
            const std::string failure = OneByte(engine, sent, byte);
            if (!failure.empty()) return failure;
        }
        // Exactly one command from these bytes, and it must be this one: the noise before it must
        // not swallow or change it.
        if (engine.Commands().size() != known + 1 || engine.Commands().back() != command)
            return "a whole command after noise was not recognised";
    }
    return "";
}

}  // namespace fuzz
