#include "link/timer_session.h"

#include <utility>

#include "link/cause_finder.h"
#include "link/port_opening.h"
#include "platform/comm/stop_notice.h"

namespace timerlink {

SessionOpening TimerSession::Open(const CString& portName, std::function<bool()> stop,
                                  std::function<void()> lost) {
    SessionOpening opening;
    const PortOpening port = OpenPort(portName);
    if (!port.Opened()) {
        opening.failed = port.failed;
        return opening;
    }
    // Whatever refuses line settings is no serial port: not one byte is written to it.
    if (!ConfigurePort(port.handle)) {
        CloseHandle(port.handle);
        opening.failed.failure = Failure::NotSerial;
        return opening;
    }
    // Named now: a line that is lost later may take its device with it.
    opening.session = std::make_unique<TimerSession>(
        port.handle, PortWithDevice(portName, port.device), std::move(stop), std::move(lost));
    opening.session->device_ = port.device;
    return opening;
}

TimerSession::TimerSession(HANDLE port, CString linePort, std::function<bool()> stop,
                           std::function<void()> lost)
    : port_(port),
      linePort_(std::move(linePort)),
      stop_(std::move(stop)),
      lostNotice_(std::move(lost)),
      lost_(port == INVALID_HANDLE_VALUE) {}

TimerSession::~TimerSession() {
    Release();
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
}

bool TimerSession::MayGoOn() {
    if (!Ended() && stop_ && stop_()) stopped_ = true;
    return !Ended();
}

ReplyLine TimerSession::Noted(ReplyLine reply) {
    strayBytes_ = strayBytes_ || reply.strayBytes;
    if (reply.end == LineEnd::Lost) LineGone();
    // The stop notice cut this reply short (a read ends early once it is raised): the session
    // ends now, so that the caller does not take the empty reply for the timer's silence.
    if (!Ended() && comm::StopNoticeRaised()) stopped_ = true;
    return reply;
}

void TimerSession::LineGone() {
    if (lost_) return;
    lost_ = true;
    // Nothing more goes into a dead line; closing it now lets the device go at once.
    CloseHandle(port_);
    port_ = INVALID_HANDLE_VALUE;
    if (lostNotice_) lostNotice_();
}

ReplyLine TimerSession::Send(const CString& command) {
    if (!MayGoOn()) return ReplyLine{CString(), lost_ ? LineEnd::Lost : LineEnd::Silent};
    return Noted(SendForReply(port_, command));
}

ReplyLine TimerSession::Read() {
    if (!MayGoOn()) return ReplyLine{CString(), lost_ ? LineEnd::Lost : LineEnd::Silent};
    return Noted(ReadReplyLine(port_));
}

CString TimerSession::Probe() {
    CString version = Send(kVersionProbe).text;
    if (version.IsEmpty()) version = Send(kLeaveSetup).text;
    unanswered_ = version.IsEmpty();
    version_[0] = version;
    version_[1] = "";
    return version;
}

CString TimerSession::ReadLine() {
    return Read().text;
}

CString TimerSession::ReadVersionLine() {
    version_[1] = ReadLine();
    return version_[1];
}

bool TimerSession::EnterSetup() {
    setupConfirmed_ = false;
    if (IsSetupConfirmed(Send(kEnterSetup).text)) return setupConfirmed_ = true;
    for (int further = 1; further <= 4 && !Ended(); ++further) {
        const CString reply = Read().text;
        // The fourth is not compared.
        if (further <= 3 && IsSetupConfirmed(reply)) return setupConfirmed_ = true;
    }
    return false;
}

bool TimerSession::Connect() {
    if (Probe().IsEmpty()) return false;
    ReadVersionLine();
    EnterSetup();
    return true;
}

TimerSettings TimerSession::ReadSettings() {
    TimerSettings settings;
    // All six are gathered before any is read, as the window shows them together.
    const ReplyLine timeout = Send(kTimeoutQuery);
    const ReplyLine finish = Send(ModeQuery(Mode::Finish));
    const ReplyLine gate = Send(ModeQuery(Mode::Gate));
    const ReplyLine segment = Send(ModeQuery(Mode::Segment));
    const ReplyLine digit = Send(ModeQuery(Mode::Digit));
    const ReplyLine lanes = Send(kLanesQuery);
    settings.timeout = ReadTimeoutReply(timeout.text);
    settings.finish = ReadModeReply(Mode::Finish, finish.text);
    settings.gate = ReadModeReply(Mode::Gate, gate.text);
    settings.segment = ReadModeReply(Mode::Segment, segment.text);
    settings.digit = ReadModeReply(Mode::Digit, digit.text);
    settings.lanes = ReadLanesReply(lanes.text);
    for (const ReplyLine* reply : {&timeout, &finish, &gate, &segment, &digit, &lanes})
        settings.anyReply = settings.anyReply || !reply->text.IsEmpty();
    return settings;
}

std::optional<int> TimerSession::SetTimeout(int timeout) {
    return ReadTimeoutReply(Send(TimeoutCommand(timeout)).text);
}

void TimerSession::SetMode(Mode mode, BOOL flag) {
    Send(ModeSetCommand(mode, flag));
}

void TimerSession::ChangeMode(Mode mode, BOOL currentFlag) {
    Send(ModeChangeCommand(mode, currentFlag));
}

bool TimerSession::SetLanes(const LaneValues& lanes) {
    const CString command = LanesCommand(lanes);
    return Send(command).text == command;
}

void TimerSession::EndAsProbed() {
    if (!version_[0].IsEmpty()) released_ = true;
}

void TimerSession::Release() {
    if (released_ || lost_) return;
    released_ = true;
    // Unanswered probes ended with "X" already; a stop during them may have cut the "X" off.
    if (unanswered_ && !stopped_) return;
    // The reply to "X" is not awaited; the line is closed right after.
    WriteCommand(port_, kLeaveSetup);
}

}  // namespace timerlink
