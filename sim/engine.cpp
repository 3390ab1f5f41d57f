/*
 * The simulated timer. Receive gives each byte to Recognise, which grows partial_ while Continues
 * accepts bytes and IsComplete decides when a command is whole. The whole command is logged in
 * commands_. Respond then calls Execute, which applies the command to state_ and returns the reply
 * lines, and bends the reply by the quirks. closeAfter is checked before a byte is recognised;
 * silent and stopAfter are checked only after Execute, so a muted timer still changes its
 * settings. Reply lines end in CR LF, except noise, which has no line ends.
 */
#include "sim/engine.h"

#include <cctype>
#include <cstdio>

#include "platform/basics/number_text.h"

namespace sim {
namespace {

bool IsDigit(char byte) {
    return std::isdigit(static_cast<unsigned char>(byte)) != 0;
}
bool IsBit(char byte) {
    return byte == '0' || byte == '1';
}
bool IsModeLetter(char letter) {
    return letter == 'F' || letter == 'G' || letter == 'S' || letter == 'D';
}

// A lanes command is whole at 9 bytes, and lane i's character sits at index 9 - i: lane 6 at index
// 3, lane 1 at index 8.
constexpr size_t kLanesCommandLength = 9;  // "L00" and six lane characters

// Only called after Continues has accepted every byte, so the shape is already right and only the
// length decides. partial is never empty here. For example, "T02" is not yet whole but "T020" is,
// and "T?", "L?" and "F?" are whole at two bytes through the query test.
bool IsComplete(const std::string& partial) {
    if (partial == "V" || partial == "X" || partial == "yub") return true;
    if (partial.size() == 2 && partial[1] == '?') return true;
    const char first = partial[0];
    if (IsModeLetter(first)) return partial.size() == 2;
    if (first == 'T') return partial.size() == 4;
    if (first == 'L') return partial.size() == kLanesCommandLength;
    return false;
}

// Always three digits: a timeout of 20 gives "T020".
std::string Timeout(int seconds) {
    char text[8];
    std::snprintf(text, sizeof text, "T%03d", seconds);
    return text;
}

// Returns null for any letter other than F, G, S and D. Execute never passes one, since V, X, yub,
// T and L are handled before it is called.
bool* ModeFlag(TimerState& state, char letter) {
    switch (letter) {
        case 'F':
            return &state.finishMode;
        case 'G':
            return &state.gateMode;
        case 'S':
            return &state.segmentMode;
        case 'D':
            return &state.digitMode;
        default:
            return nullptr;
    }
}

// For example, with garbled holding only "F?", an "F1" setter still gets its normal reply unless
// "*" is also in the set.
bool Names(const std::set<std::string>& commands, const std::string& command) {
    return commands.contains(command) || commands.contains("*");
}

// What a host hears from a timer sending at another speed: bytes with the high bit set, as
// a longer bit time makes of the stop bits, and never a CR or an LF, so no line ends.
std::string Noise(int count) {
    static constexpr std::string_view kPattern = "\xE0\xF8\x80\xFE\x98\x86\xF0\x9E";
    std::string noise;
    // The pattern repeats, so any count gives exactly that many bytes.
    for (int i = 0; i < count; ++i) noise += kPattern[static_cast<size_t>(i) % kPattern.size()];
    return noise;
}

}  // namespace

// Goes from lane 6 down to lane 1, so with only lane 1 active the text is "000001".
std::string LanesText(const TimerState& state) {
    std::string text;
    for (int lane = 6; lane >= 1; --lane) text += state.lanes[lane - 1] ? '1' : '0';
    return text;
}

Engine::Engine(TimerState initial, Quirks quirks) : state_(initial), quirks_(std::move(quirks)) {}

std::string Engine::Receive(char byte) {
    if (lineClosed_) return {};
    // Counts the commands recognised before this byte. With closeAfter 2, the first byte after the
    // second command closes the line, and that byte is itself dropped.
    if (quirks_.closeAfter && static_cast<int>(commands_.size()) >= *quirks_.closeAfter) {
        // An unplugged adapter: whatever the host sends next goes nowhere.
        lineClosed_ = true;
        return {};
    }
    const std::optional<std::string> command = Recognise(byte);
    // A byte that does not complete a command gets no reply and is not logged.
    if (!command) return {};
    commands_.push_back(*command);
    return Respond(*command);
}

// At the start, only a command letter is accepted. After "y" comes only "u", then "b". After "T"
// come digits, or "?" right after the T. After "L" comes "?" or "0", then "0", then bits. After F,
// G, S or D comes "?" or a bit. Length is left to IsComplete, which ends the command before
// another byte is tested.
bool Engine::Continues(char byte) const {
    const size_t at = partial_.size();
    if (at == 0) return std::string_view("VXyTFGSDL").find(byte) != std::string_view::npos;
    const char first = partial_[0];
    switch (first) {
        case 'y':
            return (at == 1 && byte == 'u') || (at == 2 && byte == 'b');
        case 'T':
            return IsDigit(byte) || (at == 1 && byte == '?');
        case 'L':
            if (at == 1) return byte == '?' || byte == '0';
            if (at == 2) return byte == '0';
            return IsBit(byte);
        default:
            return IsModeLetter(first) && (byte == '?' || IsBit(byte));
    }
}

std::optional<std::string> Engine::Recognise(char byte) {
    if (!Continues(byte)) {
        // Resynchronise: the byte may begin the next command.
        partial_.clear();
        // A byte that cannot start a command either, such as a CR or a space between commands, is
        // dropped.
        if (!Continues(byte)) return std::nullopt;
    }
    partial_ += byte;
    if (!IsComplete(partial_)) return std::nullopt;
    std::string command;
    // swap hands the text out and leaves partial_ empty for the next command.
    command.swap(partial_);
    return command;
}

std::string Engine::Respond(const std::string& command) {
    std::vector<std::string> lines = Execute(command);
    const int count = static_cast<int>(commands_.size());
    // count includes this command, so with stopAfter 3, commands 1 to 3 are answered and nothing
    // from the fourth on.
    if (quirks_.silent || (quirks_.stopAfter && count > *quirks_.stopAfter)) return {};
    // Noise replaces every reply, garbled or cut, and is sent even for a command that would have
    // had no lines.
    if (quirks_.noiseBytes > 0) return Noise(quirks_.noiseBytes);
    if (Names(quirks_.garbled, command)) {
        // Garbling keeps the number of lines, so "yub" with linesBeforeSetup 2 gives three garbled
        // lines.
        for (std::string& line : lines) line = kGarbledReply;
    }
    std::string reply;
    for (const std::string& line : lines) reply += line + "\r\n";
    // Only the final LF is dropped, so the CR stays. An empty reply, such as to "V" with
    // silentToVersion, is left alone.
    if (!reply.empty() && Names(quirks_.cutReply, command)) reply.pop_back();
    return reply;
}

std::vector<std::string> Engine::Execute(const std::string& command) {
    if (command == "V") {
        if (quirks_.silentToVersion) return {};
        return {kVersionLine1, kVersionLine2};
    }
    if (command == "X") {
        state_.setupMode = false;
        return {"RACE MODE"};
    }
    if (command == "yub") {
        state_.setupMode = true;
        const int junk = quirks_.neverSetup ? kNeverSetupLines : quirks_.linesBeforeSetup;
        std::vector<std::string> lines(static_cast<size_t>(junk), "BUSY");
        if (!quirks_.neverSetup) lines.push_back(quirks_.lowercaseSetup ? "setup" : "SETUP");
        return lines;
    }
    // Every command that reaches this point is at least two bytes long, so command[1] exists.
    const bool query = command[1] == '?';
    const char letter = command[0];
    // A forgetful timer answers a setter the way it answers one it took: with the command's
    // own text, which is how it reports the value ("T020", "F1", the lanes echo).
    if (!query && quirks_.forgotten.contains(letter)) return {command};
    // Queries, and setters outside setup mode, change nothing and report the value the timer
    // holds.
    const bool accepted = !query && state_.setupMode;
    if (letter == 'T') {
        // A value over 255 is ignored, and the old timeout is reported.
        const auto value = query ? std::nullopt : basics::ReadDigits(command.substr(1));
        if (accepted && value && *value <= 255) state_.timeout = *value;
        return {Timeout(state_.timeout)};
    }
    if (letter == 'L') {
        if (accepted) {
            for (int lane = 1; lane <= 6; ++lane) {
                // Lane i reads index 9 - i, so "L00000001" leaves only lane 1 active.
                state_.lanes[lane - 1] = command[kLanesCommandLength - lane] == '1';
            }
        }
        // Built from the state after any change, so a refused setter echoes the lanes still held.
        std::string echo = "L00" + LanesText(state_);
        if (!query && quirks_.wrongLanesEcho) {
            echo = command;
            // Flips lane 1's character, so this echo never matches the command.
            echo.back() = echo.back() == '1' ? '0' : '1';
        }
        return {echo};
    }
    bool* flag = ModeFlag(state_, letter);
    // flag is never null here (see ModeFlag), and the reply reports the flag after any change.
    if (accepted) *flag = command[1] == '1';
    return {std::string{letter} + (*flag ? '1' : '0')};
}

}  // namespace sim
