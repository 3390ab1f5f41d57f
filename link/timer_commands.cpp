/*
 * Builds the timer's command strings and reads its replies. Each mode has one table entry of a
 * letter and sentences, and every mode command is that letter plus one character, so queries,
 * setters and recognised replies all come from the same letter. Readers return optional values for
 * what a reply did not carry, and the Apply functions write only those into the window's fields,
 * keeping the rest.
 */
#include "link/timer_commands.h"
#include "platform/basics/translation.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace timerlink {

namespace {

struct ModeTexts {
    char letter;
    const char* whenSet;    // flag 1
    const char* whenClear;  // flag 0
    const char* error;
};

// The sentences are only marked with N_ here; ReadModeReply translates them when a reply is read.
// Digit is the switch's fallthrough.
const ModeTexts& TextsOf(Mode mode) {
    // The gate switch reads "ON when gate is closed" for flag 1, as the change question
    // describes the same state.
    static const ModeTexts kFinish{
        'F',
        N_("Detect finish on pin high (+5v).  Normal state is pin low (GND) when finish line is "
        "illuminated"),
        N_("Detect finish on pin low (GND).  Normal state is pin high (+5v) when finish line is "
        "illuminated"),
        N_("Error reading finish line setting")};
    static const ModeTexts kGate{'G', N_("Starting gate switch is ON when gate is closed."),
                                 N_("Starting gate switch is OFF when gate is closed."),
                                 N_("Error reading starting gate setting")};
    static const ModeTexts kSegment{
        'S', N_("Segment is on when pin is high (+5v).  Pin low (GND) turns segment off"),
        N_("Segment is on when pin is low (GND).  Pin high (+5v) turns segment off"),
        N_("Error reading segment setting")};
    static const ModeTexts kDigit{
        'D', N_("Digit is on when pin is high (+5v).  Pin low (GND) turns digit off"),
        N_("Digit is on when pin is low (GND).  Pin high (+5v) turns digit off"),
        N_("Error reading digit setting")};
    switch (mode) {
        case Mode::Finish:
            return kFinish;
        case Mode::Gate:
            return kGate;
        case Mode::Segment:
            return kSegment;
        case Mode::Digit:
            break;
    }
    return kDigit;
}

// The letter, the suffix and a NUL: ModeCommand(Mode::Gate, '?') gives "G?".
CString ModeCommand(Mode mode, char suffix) {
    const char text[] = {TextsOf(mode).letter, suffix, '\0'};
    return CString(text);
}

}  // namespace

bool IsSetupConfirmed(const CString& reply) {
    return reply.CompareNoCase(kSetupReply) == 0;
}

int ReadReplyNumber(const CString& reply) {
    // "" and a one-character reply such as "T" give 0; otherwise strtol reads from the second
    // character, skipping white space and a sign, so "T020" gives 20 and "Txy" gives 0.
    const char* text = reply;  // ends at the first NUL
    if (text[0] == '\0' || text[1] == '\0') return 0;
    const long value = std::strtol(text + 1, nullptr, 10);
    // strtol saturates at the limits of long, which may be wider than int; clamping here brings
    // those to the limits of int.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::optional<int> ReadTimeoutReply(const CString& reply) {
    const char* text = reply;  // ends at the first NUL
    // Checks in advance what strtol would read, so "T?" or "T" gives none instead of the 0
    // ReadReplyNumber returns.
    if (text[0] == '\0') return std::nullopt;
    const char* number = text + 1;
    while (std::isspace(static_cast<unsigned char>(*number))) ++number;
    if (*number == '+' || *number == '-') ++number;
    if (!std::isdigit(static_cast<unsigned char>(*number))) return std::nullopt;
    return ReadReplyNumber(reply);
}

CString TimeoutCommand(int timeout) {
    CString command;
    // Pads to three digits without cutting: 5 gives T005, and a value over 999 is written in full.
    command.Format("T%03d", timeout);
    return command;
}

CString ModeQuery(Mode mode) {
    return ModeCommand(mode, '?');
}

CString ModeChangeCommand(Mode mode, BOOL currentFlag) {
    // Any flag other than 1 counts as 0, so the command asks for 1: flag 0 gives "F1".
    return ModeCommand(mode, currentFlag == 1 ? '0' : '1');
}

CString ModeSetCommand(Mode mode, BOOL flag) {
    // Any flag other than 1 sets 0.
    return ModeCommand(mode, flag == 1 ? '1' : '0');
}

ModeReading ReadModeReply(Mode mode, const CString& reply) {
    const ModeTexts& texts = TextsOf(mode);
    // Only a reply equal to the mode's letter followed by 1 or 0 is recognised; the sentence is
    // translated here, when the reply is read.
    if (reply == ModeCommand(mode, '1')) return {1, CString(_(texts.whenSet))};
    if (reply == ModeCommand(mode, '0')) return {0, CString(_(texts.whenClear))};
    return {std::nullopt, CString(_(texts.error))};
}

void ApplyMode(const ModeReading& reading, BOOL& flag, CString& text) {
    // No flag means the reply was not recognised: the old flag stays while the text becomes the
    // error sentence.
    if (reading.flag) flag = *reading.flag;
    text = reading.text;
}

void ApplyModeReply(Mode mode, const CString& reply, BOOL& flag, CString& text) {
    ApplyMode(ReadModeReply(mode, reply), flag, text);
}

CString LanesCommand(const LaneValues& lanes) {
    CString command("L00");
    // Lane 6 goes first and any nonzero value sends 1: lanes 1 to 6 as {1,0,0,0,0,1} give
    // "L00100001".
    for (auto lane = lanes.rbegin(); lane != lanes.rend(); ++lane) command += *lane ? '1' : '0';
    return command;
}

LaneReading ReadLanesReply(const CString& reply) {
    LaneReading reading;
    const std::string_view text = reply.Text();
    // A reply not starting with L gives an empty reading, so no lane is applied.
    if (text.empty() || text[0] != 'L') return reading;
    // Positions 3 to 8 carry lanes 6 down to 1; each decides only its own lane.
    for (size_t lane = 0; lane < reading.size(); ++lane) {
        // Index 0 (lane 1) reads position 8 and index 5 (lane 6) position 3; "L00100001" gives
        // lanes 1 and 6 on and the rest off.
        const size_t position = 3 + (reading.size() - 1 - lane);
        // A short reply such as "L001" decides only lane 6, from position 3.
        if (position >= text.size()) continue;
        if (text[position] == '1') reading[lane] = 1;
        if (text[position] == '0') reading[lane] = 0;
    }
    return reading;
}

void ApplyLanes(const LaneReading& reading, const LaneFields& lanes) {
    // Writes through the field pointers, so each must point at a live field; only lanes the
    // reading has a value for are written.
    for (size_t lane = 0; lane < lanes.size(); ++lane)
        if (reading[lane]) *lanes[lane] = *reading[lane];
}

void ApplyLanesReply(const CString& reply, const LaneFields& lanes) {
    ApplyLanes(ReadLanesReply(reply), lanes);
}

}  // namespace timerlink
