// The reply line reader against a scripted port: bytes arrive at scripted times on a clock
// of the script's own, so hours of trickling cost nothing to play.
//
// Script encoding: the first byte is the gap before each byte, in tens of milliseconds;
// after it every byte arrives as it is, except 0xFF, which takes the next byte as an order:
//   'g' k  the next byte comes k x 20 ms after the one before (instead of the usual gap)
//   'x'    here the kernel reports the device gone
//   'r'    the port refuses the next read limits it is given
//   other  that byte arrives as it is (0xFF 0xFF is one 0xFF)

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>

#include "fuzz/properties.h"
#include "link/line_reader.h"

namespace fuzz {
namespace {

using timerlink::ByteSource;
using timerlink::kByteTimeouts;
using timerlink::LineEnd;
using Ms = std::chrono::milliseconds;

struct Event {
    enum class Kind { Byte, Gone, Refusal } kind = Kind::Byte;
    char byte = 0;
    std::int64_t arrivalMs = 0;  // since the script began; bytes only
};

std::deque<Event> ParseScript(std::string_view input) {
    std::deque<Event> events;
    if (input.empty()) return events;
    const std::int64_t usualGapMs = std::int64_t{static_cast<unsigned char>(input[0])} * 10;
    std::int64_t nextGapMs = usualGapMs;
    std::int64_t clockMs = 0;
    auto arrive = [&](char byte) {
        clockMs += std::exchange(nextGapMs, usualGapMs);
        events.push_back({Event::Kind::Byte, byte, clockMs});
    };
    for (size_t i = 1; i < input.size(); ++i) {
        if (static_cast<unsigned char>(input[i]) != 0xFF || i + 1 == input.size()) {
            arrive(input[i]);
            continue;
        }
        const char order = input[++i];
        if (order == 'g' && i + 1 < input.size()) {
            nextGapMs = std::int64_t{static_cast<unsigned char>(input[++i])} * 20;
        } else if (order == 'x') {
            events.push_back({Event::Kind::Gone});
        } else if (order == 'r') {
            events.push_back({Event::Kind::Refusal});
        } else {
            arrive(order);
        }
    }
    return events;
}

bool SameLimits(const COMMTIMEOUTS& a, const COMMTIMEOUTS& b) {
    return a.ReadIntervalTimeout == b.ReadIntervalTimeout &&
           a.ReadTotalTimeoutMultiplier == b.ReadTotalTimeoutMultiplier &&
           a.ReadTotalTimeoutConstant == b.ReadTotalTimeoutConstant;
}

// A configured port whose kernel buffer fills as the script says.
class ScriptedPort : public ByteSource {
  public:
    explicit ScriptedPort(std::deque<Event> events) : events_(std::move(events)) {}

    Clock::time_point Now() const override { return start_ + Ms(nowMs_); }

    bool SetReadLimits(const COMMTIMEOUTS& timeouts) override {
        if (!events_.empty() && events_.front().kind == Event::Kind::Refusal) {
            events_.pop_front();
            refusalDue_ = true;
        }
        if (refusalDue_) {
            refusalDue_ = false;
            return false;
        }
        limits_ = timeouts;
        return true;
    }

    bool ReadByte(char& byte, DWORD& count) override {
        count = 0;
        while (!events_.empty() && events_.front().kind == Event::Kind::Refusal) {
            events_.pop_front();
            refusalDue_ = true;
        }
        // One byte asked for: the wait is the multiplier once plus the constant.
        const std::int64_t limitMs =
            std::int64_t{limits_.ReadTotalTimeoutMultiplier} + limits_.ReadTotalTimeoutConstant;
        if (limitMs == 0) unboundedWait_ = true;
        if (!events_.empty() && events_.front().kind == Event::Kind::Gone) {
            events_.pop_front();
            return false;
        }
        if (!events_.empty() && events_.front().arrivalMs - nowMs_ < limitMs) {
            nowMs_ = std::max(nowMs_, events_.front().arrivalMs);
            byte = events_.front().byte;
            consumed_ += byte;
            events_.pop_front();
            count = 1;
            return true;
        }
        nowMs_ += limitMs;
        return true;
    }

    bool Exhausted() const { return events_.empty(); }
    const COMMTIMEOUTS& Limits() const { return limits_; }
    bool WaitedWithoutLimit() const { return unboundedWait_; }
    // The bytes taken since the last call.
    std::string TakeConsumed() { return std::exchange(consumed_, {}); }
    std::int64_t NowMs() const { return nowMs_; }

  private:
    std::deque<Event> events_;
    Clock::time_point start_ = Clock::now();
    std::int64_t nowMs_ = 0;
    COMMTIMEOUTS limits_ = kByteTimeouts;
    bool refusalDue_ = false;
    bool unboundedWait_ = false;
    std::string consumed_;
};

std::string WithoutCarriageReturns(std::string_view bytes) {
    std::string text;
    for (char byte : bytes)
        if (byte != '\r') text += byte;
    return text;
}

std::string CheckOneLine(const timerlink::RawLine& raw, std::string_view consumed,
                         std::int64_t elapsedMs, bool portGoneOrRefusing) {
    const std::string& bytes = raw.bytes;
    const LineEnd end = raw.reply.end;
    if (elapsedMs > static_cast<std::int64_t>(timerlink::kMaxReplyMs))
        return "a reply line was read for longer than its overall bound";
    if (end == LineEnd::TooSlow && elapsedMs < static_cast<std::int64_t>(timerlink::kMaxReplyMs))
        return "a line was cut as too slow before its bound ran out";
    if (end == LineEnd::Lost && !portGoneOrRefusing)
        return "a line read as lost on a port that neither went nor refused its limits";
    // Every byte taken off the port is in the line's record, but the one that overflowed it.
    const size_t dropped = end == LineEnd::Overlong ? 1 : 0;
    if (consumed.size() != bytes.size() + dropped || !consumed.starts_with(bytes))
        return "the bytes taken off the port differ from the bytes of the line";
    if (end == LineEnd::Overlong && bytes.size() != timerlink::kMaxReplyLength)
        return "a line was abandoned as overlong at another length than the cap";
    // A line feed ends the line; only a port that then refuses its limits makes it lost.
    const size_t lineFeed = bytes.find('\n');
    if (lineFeed != std::string::npos && lineFeed != bytes.size() - 1)
        return "bytes were read past a line feed";
    if ((lineFeed != std::string::npos) != (end == LineEnd::Complete) && end != LineEnd::Lost)
        return "a line feed and a complete line do not go together";
    if (end != LineEnd::Complete) {
        if (!raw.reply.text.Bytes().empty()) return "a line that did not end has text";
        return "";
    }
    if (bytes.size() - 1 > static_cast<size_t>(timerlink::kMaxReplyLength))
        return "a line longer than the cap was taken as complete";
    if (raw.reply.text.Bytes() != WithoutCarriageReturns(bytes.substr(0, bytes.size() - 1)))
        return "a complete line's text is not its bytes without CRs and the LF";
    return "";
}

}  // namespace

std::string LineReaderProperties(std::string_view input) {
    const std::deque<Event> events = ParseScript(input);
    bool portGoneOrRefusing = false;
    for (const Event& event : events)
        if (event.kind != Event::Kind::Byte) portGoneOrRefusing = true;
    ScriptedPort port(events);
    // Each read takes a byte or at least the per-byte limit off the script's time, and no
    // gap is longer than 5.1 s: this many reads play the whole script.
    const size_t maxReads = 4 * events.size() + 4;
    for (size_t reads = 0; reads < maxReads && !port.Exhausted(); ++reads) {
        const std::int64_t startMs = port.NowMs();
        const timerlink::RawLine raw = timerlink::ReadRawLine(port);
        if (port.WaitedWithoutLimit()) return "a read waited for a byte without any limit";
        const std::string failure =
            CheckOneLine(raw, port.TakeConsumed(), port.NowMs() - startMs, portGoneOrRefusing);
        if (!failure.empty()) return failure;
        // A lost line ends the conversation: nothing more is read from it.
        if (raw.reply.end == LineEnd::Lost) return "";
        if (!SameLimits(port.Limits(), kByteTimeouts))
            return "a read left the port without its usual per-byte limit";
    }
    if (!port.Exhausted()) return "the script was not read to its end";
    return "";
}

}  // namespace fuzz
