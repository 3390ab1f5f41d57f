#pragma once
// The window's conversation with the timer, for a program without a window: connecting
// (version probe, setup mode), reading the six settings, sending one command, letting go.
//
// Every exchange goes through the session, which asks its stop question before each one:
// once the answer is yes, or once the kernel has reported the line gone, nothing more is
// written and every reply reads as empty. So a caller can be interrupted between any two
// exchanges and still end with "X" last on the wire (or nothing at all on a dead line).

#include <functional>
#include <optional>

#include "link/serial_line.h"
#include "link/timer_commands.h"

namespace timerlink {

// What the timer holds, as read by one "T?" "F?" "G?" "S?" "D?" "L?" round. A setting whose
// reply was not recognised has no value; its text is then the window's error sentence.
struct TimerSettings {
    std::optional<int> timeout;
    std::optional<BOOL> finish;
    std::optional<BOOL> gate;
    std::optional<BOOL> segment;
    std::optional<BOOL> digit;
    std::optional<LaneValues> lanes;
    CString finishText;
    CString gateText;
    CString segmentText;
    CString digitText;
    bool anyReply = false;  // at least one of the six queries got a line back

    const std::optional<BOOL>& ModeFlag(Mode mode) const;
    const CString& ModeText(Mode mode) const;
};

class TimerSession {
  public:
    // `stop` is asked before every exchange; an empty function never stops.
    TimerSession(HANDLE port, std::function<bool()> stop);

    // The window's connect procedure on an opened, configured port: "V", and "X" when "V"
    // got no answer; then the second version line; then "yub", tolerating up to four further
    // lines before "SETUP". False when neither probe was answered.
    bool Connect();
    const CString& VersionFirstLine() const { return version_[0]; }
    const CString& VersionSecondLine() const { return version_[1]; }
    bool SetupConfirmed() const { return setupConfirmed_; }

    TimerSettings ReadSettings();

    // One command and the reply line that follows it.
    ReplyLine Send(const CString& command);

    // "X", as the window's release writes it (no reply is read); nothing on a lost line.
    void Release();

    bool Lost() const { return lost_; }
    bool Stopped() const { return stopped_; }

  private:
    ReplyLine Read();
    bool MayGoOn();

    HANDLE port_;
    std::function<bool()> stop_;
    CString version_[2];
    bool setupConfirmed_ = false;
    bool lost_ = false;
    bool stopped_ = false;
};

}  // namespace timerlink
