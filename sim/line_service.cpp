/*
 * Queues each host byte with the time the in-pacer says it arrives, hands it to the timer through
 * take_ once Deliver reaches that time, and queues the answer for DueOut and Sent to release at
 * out-pacer times. HostArrived and HostLeft set present_, which decides whether answers are kept.
 * Once take_ returns nothing, dropped_ stops all traffic. WakeAt tells the caller's loop when
 * Deliver or DueOut next has work.
 */
#include "sim/line_service.h"

#include <algorithm>
#include <utility>

namespace sim {

LineService::LineService(bool paced, std::chrono::milliseconds byteDelay, TakeByte take)
    : inPacer_(paced), outPacer_(paced), byteDelay_(byteDelay), take_(std::move(take)) {}

void LineService::HostArrived() {
    present_ = true;
    outbound_.clear();
    // The pacers restart, so the new host's first byte opens a fresh burst instead of queueing
    // behind the last host's bookings.
    outPacer_.Reset();
    inPacer_.Reset();
}

void LineService::HostLeft() {
    present_ = false;
    outbound_.clear();  // nobody listens: the bytes are lost
    outPacer_.Reset();
    // Runs after outbound_ is cleared, so the answers these bytes produce are discarded.
    TakeNowUnanswered();
    inPacer_.Reset();
}

void LineService::TakeNowUnanswered() {
    while (!inbound_.empty() && !dropped_) {
        const char byte = inbound_.front().byte;
        inbound_.pop_front();
        if (!take_(byte)) dropped_ = true;
    }
    // Bytes after the first refused one are never handed over.
    if (dropped_) inbound_.clear();
}

size_t LineService::Room() const {
    // The min keeps the subtraction from wrapping when more than kQueueLimit bytes are queued,
    // since Received does not check the limit.
    return dropped_ ? 0 : kQueueLimit - std::min(kQueueLimit, inbound_.size());
}

LineService::Clock::time_point LineService::Received(char byte, Clock::time_point now) {
    if (dropped_) return now;
    if (!present_) {
        // The last host's, found on the line after it left.
        inbound_.push_back({byte, now, false});
        TakeNowUnanswered();
        return now;
    }
    const Clock::time_point arrives = inPacer_.Book(now);
    inbound_.push_back({byte, arrives, true});
    // The arrival start is the last bit's time minus one byte time. A first paced byte seen at t
    // is booked at t plus about 1.04 ms, so this returns t. Unpaced, it returns now.
    return arrives - inPacer_.ByteTime();
}

void LineService::Deliver(Clock::time_point now) {
    while (!dropped_ && !inbound_.empty() && inbound_.front().arrives <= now &&
           outbound_.size() < kQueueLimit) {
        const Inbound next = inbound_.front();
        inbound_.pop_front();
        const std::optional<std::string> reply = take_(next.byte);
        if (!reply) {
            dropped_ = true;
            inbound_.clear();
            outbound_.clear();
            return;
        }
        // The timer still sees bytes whose host stopped listening; only their answers are thrown
        // away.
        if (reply->empty() || !next.answered || !present_) continue;
        // Only the first byte of a fresh answer gets a due time here; Sent books each following
        // byte.
        if (outbound_.empty()) {
            // On a paced line the answer starts when the command's last bit is in; unpaced,
            // when the timer got to it.
            const Clock::time_point ready = inPacer_.Paced() ? next.arrives : now;
            outDue_ = outPacer_.Book(ready + byteDelay_);
        }
        outbound_.insert(outbound_.end(), reply->begin(), reply->end());
    }
}

std::optional<char> LineService::DueOut(Clock::time_point now) const {
    if (dropped_ || !present_ || outbound_.empty() || outDue_ > now) return std::nullopt;
    return outbound_.front();
}

void LineService::Sent() {
    if (outbound_.empty()) return;
    outbound_.pop_front();
    if (!outbound_.empty()) outDue_ = outPacer_.Book(outDue_ + byteDelay_);
}

LineService::Clock::time_point LineService::WakeAt(bool sending) const {
    Clock::time_point wakeAt = Clock::time_point::max();
    if (dropped_) return wakeAt;
    // The room test mirrors Deliver's condition, so the loop does not wake for input that Deliver
    // would refuse.
    if (!inbound_.empty() && outbound_.size() < kQueueLimit) wakeAt = inbound_.front().arrives;
    if (sending && present_ && !outbound_.empty()) wakeAt = std::min(wakeAt, outDue_);
    return wakeAt;
}

}  // namespace sim
