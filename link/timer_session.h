#pragma once
// The conversation with the timer, the one both programs hold: the version probe with its "X"
// fallback, the setup handshake, the six settings read, each setter, and the release. The
// window's handlers call its steps one by one, showing what each brings as it comes; the
// command line runs them in a row.
//
// A session owns its port from the open to its end, when the timer is let go ("X") and the
// port closed. Whether "X" goes out then is decided here alone: not on a lost line, and not
// after probes that went unanswered, where "X" was the last probe already.
//
// Every exchange goes through the session, which asks its stop question before each command:
// once the answer is yes, or once the kernel has reported the line gone, nothing more is
// written and every reply reads as empty. So a caller can be interrupted between any two
// exchanges and still end with "X" last on the wire (or nothing at all on a dead line). A
// program that raised the stop notice (platform/comm/stop_notice.h) has its wait for a reply
// cut short, and the session reads as stopped as soon as that reply is in.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/failure.h"
#include "link/serial_line.h"
#include "link/timer_commands.h"
#include "link/timer_settings.h"

namespace timerlink {

class TimerSession;

// A session on an open, configured port, or the failure that kept it from one.
struct SessionOpening {
    std::unique_ptr<TimerSession> session;
    FailureCase failed;  // when there is no session
};

class TimerSession {
  public:
    // `stop` is asked before every command (an empty function never stops); `lost` is called
    // once, at the moment the kernel reports the line gone, after the port was closed.
    //
    // The one way from a port name to a timer: opens the port, and refuses whatever will not
    // take a serial line's settings (NotSerial) before a byte is written to it.
    static SessionOpening Open(const CString& portName, std::function<bool()> stop = {},
                               std::function<void()> lost = {});

    // Takes over an open, configured port. A session on no port is lost from the start and
    // says nothing.
    TimerSession(HANDLE port, CString linePort, std::function<bool()> stop = {},
                 std::function<void()> lost = {});
    // Lets the timer go and closes the port.
    ~TimerSession();
    TimerSession(const TimerSession&) = delete;
    TimerSession& operator=(const TimerSession&) = delete;

    // Connecting, step by step. "V", and "X" when "V" got no answer (a timer still in setup
    // mode from an earlier session may not answer "V"): the line read last, empty when neither
    // probe was answered.
    CString Probe();
    // Any line that follows.
    CString ReadLine();
    // The line that follows the probe's: the version's second line.
    CString ReadVersionLine();
    // "yub"; a timer may send a few other lines before "SETUP", so up to four further lines are
    // read, and the fourth is not compared. True when setup mode was confirmed.
    bool EnterSetup();

    // The three steps in a row. False when no probe was answered. What the steps brought is
    // kept, whether they were taken in a row or one by one.
    bool Connect();
    const CString& VersionFirstLine() const { return version_[0]; }
    const CString& VersionSecondLine() const { return version_[1]; }
    bool SetupConfirmed() const { return setupConfirmed_; }

    TimerSettings ReadSettings();

    // One command and the reply line that follows it.
    ReplyLine Send(const CString& command);

    // The setters. The timeout's reply carries the timeout the timer then holds.
    std::optional<int> SetTimeout(int timeout);
    // The reply to a mode setter tells nothing; the next settings read shows the result.
    void SetMode(Mode mode, BOOL flag);
    // The setter that switches the mode away from `currentFlag`.
    void ChangeMode(Mode mode, BOOL currentFlag);
    // True when the timer echoed the lanes command.
    bool SetLanes(const LaneValues& lanes);

    // "X", which takes the timer out of setup mode, when the timer is to be let go (see above);
    // no reply is read. Once: the session's end sends nothing more.
    void Release();

    // Ends a session that only probed: a timer that answered was asked nothing that needs
    // undoing, so its end writes nothing more. A probe that went unanswered keeps its rule.
    void EndAsProbed();

    // The kernel reported the line gone outside an exchange (a hang-up seen while idle): the
    // port is closed and the session lost, as when an exchange meets it.
    void LineGone();

    // Some read of this session got bytes that made no reply: a line at another speed, or
    // another device, rather than no timer at all.
    bool StrayBytes() const { return strayBytes_; }

    // The open port, while the line is not lost.
    HANDLE Port() const { return port_; }
    // The port as messages name it, its device included, as it was at the open.
    const CString& LinePort() const { return linePort_; }
    // The device the port name led to at the open.
    const std::string& Device() const { return device_; }

    bool Lost() const { return lost_; }
    bool Stopped() const { return stopped_; }
    // Lost or stopped: no more commands go out.
    bool Ended() const { return lost_ || stopped_; }

  private:
    ReplyLine Read();
    bool MayGoOn();
    ReplyLine Noted(ReplyLine reply);

    HANDLE port_;
    CString linePort_;
    std::string device_;
    std::function<bool()> stop_;
    std::function<void()> lostNotice_;
    CString version_[2];
    bool setupConfirmed_ = false;
    bool strayBytes_ = false;
    bool unanswered_ = false;  // neither probe was answered: "X" went out last as a probe
    bool released_ = false;
    bool lost_ = false;
    bool stopped_ = false;
};

}  // namespace timerlink
