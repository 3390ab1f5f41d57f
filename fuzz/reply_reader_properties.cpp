// The reply readers against any reply line: the number, the four modes and the lanes.

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/properties.h"
#include "link/timer_commands.h"

namespace fuzz {
namespace {

using timerlink::Mode;

// Empty text is not all digits, so a reply of only its leading character gets no minus-sign check.
bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Each variant keeps the reply's first character in front and changes only what follows; the
// expected number is the reading of the reply as given.
std::string NumberProperties(const CString& reply, std::string_view input) {
    const std::string text(reply.Text());
    const int number = timerlink::ReadReplyNumber(reply);
    // The number ends where the digits do.
    if (timerlink::ReadReplyNumber(CString(text + "x")) != number)
        return "a byte after the reply changed its number";
    // With no first character there is no lead to build the variants on.
    if (text.empty()) return "";
    if (timerlink::ReadReplyNumber(CString(text.substr(0, 1) + " \t" + text.substr(1))) != number)
        return "white space before the number changed it";
    // Any number the timer can write is read back as it is.
    std::int32_t chosen = 0;
    // The number to write back comes from the first bytes of the input, at most four, in host byte
    // order; a shorter input leaves the rest zero.
    std::memcpy(&chosen, input.data(), std::min(input.size(), sizeof chosen));
    if (timerlink::ReadReplyNumber(CString(text.substr(0, 1) + std::to_string(chosen))) != chosen)
        return "a whole number in range did not read back as itself";
    if (AllDigits(text.substr(1))) {
        const int negated =
            timerlink::ReadReplyNumber(CString(text.substr(0, 1) + "-" + text.substr(1)));
        // A reply read as INT_MAX may read as INT_MIN once negated instead of -INT_MAX, and that
        // pair is let through.
        const bool saturated = number == INT_MAX && negated == INT_MIN;
        if (negated != -number && !saturated) return "a minus sign did not negate the number";
    }
    return "";
}

// The empty reply is applied first on a scratch flag, and whatever it leaves in errorText becomes
// the error text later replies are compared against.
std::string ModeProperties(Mode mode, const CString& reply, BOOL flagBefore) {
    BOOL scratchFlag = flagBefore;
    CString errorText;
    timerlink::ApplyModeReply(mode, CString(""), scratchFlag, errorText);
    if (scratchFlag != flagBefore) return "an empty mode reply changed the flag";

    BOOL flag = flagBefore;
    // Starting from other text means an unrecognised reply passes only if the reader writes the
    // error text itself.
    CString text("left over");
    timerlink::ApplyModeReply(mode, reply, flag, text);
    const bool setsOne = reply.Text() == timerlink::ModeSetCommand(mode, 1).Text();
    const bool setsZero = reply.Text() == timerlink::ModeSetCommand(mode, 0).Text();
    if (setsOne || setsZero) {
        if (flag != (setsOne ? 1 : 0)) return "a recognised mode reply did not set its flag";
        if (text.Text() == errorText.Text()) return "a recognised mode reply shows the error";
        return "";
    }
    if (flag != flagBefore) return "an unrecognised mode reply changed the flag";
    if (text.Text() != errorText.Text()) return "an unrecognised mode reply shows no error";

    // The change command, echoed, switches the flag over.
    if (flagBefore == 0 || flagBefore == 1) {
        // Only flags 0 and 1 take this check, since 1 - flagBefore would be 2 for a flag of -1.
        BOOL switched = flagBefore;
        timerlink::ApplyModeReply(mode, timerlink::ModeChangeCommand(mode, flagBefore), switched,
                                  text);
        if (switched != 1 - flagBefore) return "an echoed change command did not switch the flag";
    }
    return "";
}

std::string LanesProperties(const CString& reply, const timerlink::LaneValues& before) {
    timerlink::LaneValues lanes = before;
    timerlink::LaneFields fields{};
    for (size_t lane = 0; lane < lanes.size(); ++lane) fields[lane] = &lanes[lane];
    timerlink::ApplyLanesReply(reply, fields);

    const std::string_view text = reply.Text();
    for (size_t lane = 0; lane < lanes.size(); ++lane) {
        // Lane 6 is the first of the six characters after "L00", lane 1 the last.
        const size_t position = 3 + (lanes.size() - 1 - lane);
        // Lane index 5 sits at position 3 and index 0 at position 8; for "L00100000" lane 6
        // becomes 1 and the rest 0, while another character, a short reply or no leading 'L'
        // leaves a lane as it was.
        const bool decides = text.starts_with('L') && position < text.size() &&
                             (text[position] == '0' || text[position] == '1');
        const BOOL expected = decides ? text[position] - '0' : before[lane];
        if (lanes[lane] != expected)
            return "lane " + std::to_string(lane + 1) + " does not follow its reply character";
    }

    // The lanes command, echoed, sets every lane as it was sent.
    timerlink::LaneValues echoed{};
    // The fields now point at a zeroed array, so a lane the echo leaves unset reads 0 and differs
    // wherever before holds 1.
    for (size_t lane = 0; lane < echoed.size(); ++lane) fields[lane] = &echoed[lane];
    timerlink::ApplyLanesReply(timerlink::LanesCommand(before), fields);
    if (echoed != before) return "an echoed lanes command did not set the lanes it carries";
    return "";
}

}  // namespace

std::string ReplyReaderProperties(std::string_view input) {
    if (input.empty()) return "";
    // Bit 0x80 makes the flag 1, else bit 0x40 makes it -1, else 0; bits 0 to 5 give lanes 1 to 6,
    // so 0x45 gives flag -1 with lanes 1 and 3 on.
    const auto flags = static_cast<unsigned char>(input[0]);
    const CString reply(std::string(input.substr(1)));

    std::string failure = NumberProperties(reply, input.substr(1));
    if (!failure.empty()) return failure;

    // A flag the program holds is 0 or 1, but one never read may hold anything.
    const BOOL flagBefore = (flags & 0x80) != 0 ? 1 : ((flags & 0x40) != 0 ? -1 : 0);
    for (Mode mode : {Mode::Finish, Mode::Gate, Mode::Segment, Mode::Digit}) {
        failure = ModeProperties(mode, reply, flagBefore);
        if (!failure.empty()) return failure;
    }

    timerlink::LaneValues lanes{};
    for (size_t lane = 0; lane < lanes.size(); ++lane) lanes[lane] = (flags >> lane) & 1;
    return LanesProperties(reply, lanes);
}

}  // namespace fuzz
