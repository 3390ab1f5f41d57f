#include "link/line_reader.h"

namespace timerlink {

namespace {

// The per-byte limit, cut short when less than that remains of the line's own bound.
COMMTIMEOUTS TimeoutsWithin(DWORD remainingMs) {
    if (remainingMs >= kByteLimitMs) return kByteTimeouts;
    return COMMTIMEOUTS{.ReadTotalTimeoutConstant = remainingMs};
}

}  // namespace

RawLine ReadRawLine(ByteSource& source) {
    using Clock = ByteSource::Clock;
    const Clock::time_point deadline = source.Now() + std::chrono::milliseconds(kMaxReplyMs);
    RawLine raw;
    CString line;
    int received = 0;
    bool shortened = false;  // the port's read limit is cut to what remains of the bound
    // A port that no longer takes its read limits is as good as gone: the next read could
    // otherwise keep a cut limit, or none.
    auto endRead = [&](LineEnd end) {
        if (shortened && !source.SetReadLimits(kByteTimeouts)) end = LineEnd::Lost;
        raw.reply.end = end;
        if (end == LineEnd::Complete) raw.reply.text = line;
        raw.reply.strayBytes = !raw.bytes.empty() && raw.reply.text.IsEmpty();
        return raw;
    };
    for (;;) {
        const auto remaining =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - source.Now()).count();
        // Out of time: a peer that trickles bytes, or a noisy line, cannot hold the read.
        if (remaining <= 0) return endRead(LineEnd::TooSlow);
        const auto remainingMs = static_cast<DWORD>(remaining);
        if (remainingMs < kByteLimitMs) {
            if (!source.SetReadLimits(TimeoutsWithin(remainingMs))) return endRead(LineEnd::Lost);
            shortened = true;
        }
        char byte = 0;
        DWORD count = 0;
        // A failed read is the kernel saying the device is gone; silence is no failure.
        if (!source.ReadByte(byte, count)) return endRead(LineEnd::Lost);
        // Silence abandons the whole line, even what had already arrived; the late bytes
        // then start the next reply.
        if (count != 1) return endRead(shortened ? LineEnd::TooSlow : LineEnd::Silent);
        // Carriage returns are dropped from the line but not from the count: a stream of
        // them is as much a runaway line as any other bytes.
        if (byte != '\n' && ++received > kMaxReplyLength) return endRead(LineEnd::Overlong);
        raw.bytes += byte;
        if (byte == '\n') return endRead(LineEnd::Complete);
        if (byte != '\r') line += byte;
    }
}

}  // namespace timerlink
