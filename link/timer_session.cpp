#include "link/timer_session.h"

#include <utility>

namespace timerlink {

TimerSession::TimerSession(HANDLE port, std::function<bool()> stop, std::function<void()> lost)
    : port_(port),
      stop_(std::move(stop)),
      lostNotice_(std::move(lost)),
      lost_(port == INVALID_HANDLE_VALUE) {}

bool TimerSession::MayGoOn() {
    if (!Ended() && stop_ && stop_()) stopped_ = true;
    return !Ended();
}

ReplyLine TimerSession::Noted(ReplyLine reply) {
    strayBytes_ = strayBytes_ || reply.strayBytes;
    if (reply.end == LineEnd::Lost && !lost_) {
        lost_ = true;
        if (lostNotice_) lostNotice_();
    }
    return reply;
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
    return version;
}

CString TimerSession::ReadLine() {
    return Read().text;
}

bool TimerSession::EnterSetup() {
    if (IsSetupConfirmed(Send(kEnterSetup).text)) return true;
    for (int further = 1; further <= 4 && !Ended(); ++further) {
        const CString reply = Read().text;
        if (further <= 3 && IsSetupConfirmed(reply)) return true;  // the fourth is not compared
    }
    return false;
}

bool TimerSession::Connect() {
    version_[0] = Probe();
    if (version_[0].IsEmpty()) return false;
    version_[1] = ReadLine();
    setupConfirmed_ = EnterSetup();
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

bool TimerSession::SetLanes(const LaneValues& lanes) {
    const CString command = LanesCommand(lanes);
    return Send(command).text == command;
}

void TimerSession::Release() {
    // The reply to "X" is not awaited; the line is closed right after.
    if (!lost_) WriteCommand(port_, kLeaveSetup);
}

}  // namespace timerlink
