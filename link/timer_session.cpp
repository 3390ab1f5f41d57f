#include "link/timer_session.h"

#include <cctype>

namespace timerlink {
namespace {

// The window reads any reply as a number; here only "T" and digits count as a timeout.
std::optional<int> TimeoutOf(const ReplyLine& reply) {
    const std::string_view text = reply.text.Text();
    if (text.size() < 2 || text[0] != 'T') return std::nullopt;
    size_t at = 1;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
        return std::nullopt;
    return ReadReplyNumber(reply.text);
}

// Read through the window's own rules: a flag the reply did not set stays unknown.
std::optional<BOOL> ModeOf(Mode mode, const ReplyLine& reply, CString& text) {
    BOOL flag = -1;
    ApplyModeReply(mode, reply.text, flag, text);
    if (flag == -1) return std::nullopt;
    return flag;
}

std::optional<LaneValues> LanesOf(const ReplyLine& reply) {
    LaneValues lanes;
    lanes.fill(-1);
    LaneFields fields{};
    for (size_t i = 0; i < lanes.size(); ++i) fields[i] = &lanes[i];
    ApplyLanesReply(reply.text, fields);
    for (const BOOL lane : lanes)
        if (lane == -1) return std::nullopt;
    return lanes;
}

}  // namespace

const std::optional<BOOL>& TimerSettings::ModeFlag(Mode mode) const {
    switch (mode) {
        case Mode::Finish:
            return finish;
        case Mode::Gate:
            return gate;
        case Mode::Segment:
            return segment;
        case Mode::Digit:
            break;
    }
    return digit;
}

const CString& TimerSettings::ModeText(Mode mode) const {
    switch (mode) {
        case Mode::Finish:
            return finishText;
        case Mode::Gate:
            return gateText;
        case Mode::Segment:
            return segmentText;
        case Mode::Digit:
            break;
    }
    return digitText;
}

TimerSession::TimerSession(HANDLE port, std::function<bool()> stop)
    : port_(port), stop_(std::move(stop)) {}

bool TimerSession::MayGoOn() {
    if (!lost_ && !stopped_ && stop_ && stop_()) stopped_ = true;
    return !lost_ && !stopped_;
}

ReplyLine TimerSession::Send(const CString& command) {
    if (!MayGoOn()) return ReplyLine{CString(), lost_ ? LineEnd::Lost : LineEnd::Silent};
    ReplyLine reply = SendForReply(port_, command);
    if (reply.end == LineEnd::Lost) lost_ = true;
    return reply;
}

ReplyLine TimerSession::Read() {
    if (!MayGoOn()) return ReplyLine{CString(), lost_ ? LineEnd::Lost : LineEnd::Silent};
    ReplyLine reply = ReadReplyLine(port_);
    if (reply.end == LineEnd::Lost) lost_ = true;
    return reply;
}

bool TimerSession::Connect() {
    version_[0] = Send(kVersionProbe).text;
    // A timer still in setup mode from an earlier session may not answer "V"; leaving setup
    // mode makes it answer with a line instead.
    if (version_[0].IsEmpty()) version_[0] = Send(kLeaveSetup).text;
    if (version_[0].IsEmpty()) return false;
    version_[1] = Read().text;

    // The timer may send a few other lines before it confirms setup mode.
    setupConfirmed_ = IsSetupConfirmed(Send(kEnterSetup).text);
    for (int further = 0; !setupConfirmed_ && further < 4; ++further) {
        const CString reply = Read().text;
        if (further < 3) setupConfirmed_ = IsSetupConfirmed(reply);  // the fourth is not compared
    }
    return true;
}

TimerSettings TimerSession::ReadSettings() {
    TimerSettings settings;
    const ReplyLine timeout = Send(kTimeoutQuery);
    settings.timeout = TimeoutOf(timeout);
    bool anyReply = !timeout.text.IsEmpty();
    auto mode = [&](Mode which, CString& text) {
        const ReplyLine reply = Send(ModeQuery(which));
        anyReply = anyReply || !reply.text.IsEmpty();
        return ModeOf(which, reply, text);
    };
    settings.finish = mode(Mode::Finish, settings.finishText);
    settings.gate = mode(Mode::Gate, settings.gateText);
    settings.segment = mode(Mode::Segment, settings.segmentText);
    settings.digit = mode(Mode::Digit, settings.digitText);
    const ReplyLine lanes = Send(kLanesQuery);
    settings.lanes = LanesOf(lanes);
    settings.anyReply = anyReply || !lanes.text.IsEmpty();
    return settings;
}

void TimerSession::Release() {
    // The reply to "X" is not awaited; the line is closed right after.
    if (!lost_) WriteCommand(port_, kLeaveSetup);
}

}  // namespace timerlink
