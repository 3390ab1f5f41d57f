#pragma once
// Reading one reply line out of bytes that arrive in their own time. The rules (a limit per
// byte, an overall bound per line, a length cap, carriage returns dropped) live apart from
// the port, so that any mix of bytes, silences and failures can be played against them.

#include <chrono>
#include <string>

#include "platform/afx/cstring.h"
#include "platform/comm/comm.h"

namespace timerlink {

// A reply line of more bytes than this before its line feed, carriage returns included, is
// abandoned and reads as no answer.
inline constexpr int kMaxReplyLength = 1024;

// No read of one reply line lasts longer than this, however the bytes trickle in: a line not
// ended by then reads as no answer, and what arrives later starts the next reply.
inline constexpr DWORD kMaxReplyMs = 4000;

// Every read asks for one byte, so each waits at most 1000 * 1 + 1000 ms.
inline constexpr COMMTIMEOUTS kByteTimeouts{.ReadIntervalTimeout = 1000,
                                            .ReadTotalTimeoutMultiplier = 1000,
                                            .ReadTotalTimeoutConstant = 1000};
inline constexpr DWORD kByteLimitMs = 2000;

// How the reading of a reply line ended.
enum class LineEnd {
    Complete,  // a line feed arrived
    Silent,    // the read limit passed with nothing more
    Overlong,  // more than kMaxReplyLength bytes without a line feed
    TooSlow,   // bytes kept coming, but no line feed within kMaxReplyMs
    Lost,      // the kernel reports the device gone (or the handle is not open)
};

struct ReplyLine {
    CString text;  // every CR dropped, no LF; empty unless the line is Complete
    LineEnd end = LineEnd::Complete;
    // Bytes arrived, yet they made no reply: a line never ended, or one that reads as empty.
    // Something is on the line, which is not the same as nothing answering.
    bool strayBytes = false;
};

// What the reader needs of a port: its read limits, one byte at a time, and the time.
class ByteSource {
  public:
    using Clock = std::chrono::steady_clock;
    virtual ~ByteSource() = default;
    virtual Clock::time_point Now() const = 0;
    // False when the port refuses the limits.
    virtual bool SetReadLimits(const COMMTIMEOUTS& timeouts) = 0;
    // One byte (count 1) or none within the limits (count 0); false when the port is gone.
    virtual bool ReadByte(char& byte, DWORD& count) = 0;
};

// The line as the program sees it, and every byte as it came, for the trace.
struct RawLine {
    ReplyLine reply;
    std::string bytes;
};

// Reads bytes up to LF, every CR dropped. The source's limits are kByteTimeouts before and
// after, unless it refused them (the line then ends Lost).
RawLine ReadRawLine(ByteSource& source);

}  // namespace timerlink
