#pragma once
// The timer's command set: every command the program sends, and how each reply turns into
// the settings the window holds and the sentence it shows. Pure text in, text out.

#include <array>
#include <optional>

#include "platform/afx/cstring.h"

namespace timerlink {

inline constexpr const char* kVersionProbe = "V";
inline constexpr const char* kLeaveSetup = "X";
inline constexpr const char* kEnterSetup = "yub";
inline constexpr const char* kSetupReply = "SETUP";
inline constexpr const char* kTimeoutQuery = "T?";
inline constexpr const char* kLanesQuery = "L?";

// Whether a reply to "yub" confirms setup mode ("SETUP", in any case).
bool IsSetupConfirmed(const CString& reply);

// The number a reply carries, read from its second character on: white space skipped, an
// optional sign, then digits. No digits, or a reply shorter than two characters, reads as 0.
// Digits beyond the range of int saturate at the nearest limit.
int ReadReplyNumber(const CString& reply);

// A reply to "T?" or to a timeout setter: the number it carries, or none when it carries no
// digits where the number is read (an empty reply included). The window shows none as 0.
std::optional<int> ReadTimeoutReply(const CString& reply);

// The race timeouts the timer takes, in seconds; 0 disables the timeout.
inline constexpr int kLongestRaceTimeout = 255;

// "T%03d": T005, T255, T000.
CString TimeoutCommand(int timeout);

// The four modes, each a flag the timer reports as "<letter>1" or "<letter>0".
enum class Mode { Finish, Gate, Segment, Digit };

CString ModeQuery(Mode mode);
// The command that switches the mode away from its current flag: "F0" when the flag is 1.
CString ModeChangeCommand(Mode mode, BOOL currentFlag);
// The command that sets the mode's flag to `flag`: "F1" for 1.
CString ModeSetCommand(Mode mode, BOOL flag);
// A reply to a mode query: a recognised reply gives the flag and its sentence; anything else
// gives no flag and the mode's error sentence.
struct ModeReading {
    std::optional<BOOL> flag;
    CString text;
};
ModeReading ReadModeReply(Mode mode, const CString& reply);
// Applies a reading to the window's fields: an unrecognised reply keeps the flag, so that a
// later change question still offers the switch from the state last read.
void ApplyMode(const ModeReading& reading, BOOL& flag, CString& text);
void ApplyModeReply(Mode mode, const CString& reply, BOOL& flag, CString& text);

// Lanes, lane 1 first. The wire carries them lane 6 first: "L00" + lanes 6..1.
inline constexpr int kLaneCount = 6;
using LaneValues = std::array<BOOL, kLaneCount>;
using LaneFields = std::array<BOOL*, kLaneCount>;
CString LanesCommand(const LaneValues& lanes);
// A reply beginning with "L" gives each lane whose position holds '1' or '0'; any other
// character, or a position past the end, gives nothing for that lane.
using LaneReading = std::array<std::optional<BOOL>, kLaneCount>;
LaneReading ReadLanesReply(const CString& reply);
// Applies a reading to the window's fields: a lane the reply gave nothing for keeps its value.
void ApplyLanesReply(const CString& reply, const LaneFields& lanes);
void ApplyLanes(const LaneReading& reading, const LaneFields& lanes);

}  // namespace timerlink
