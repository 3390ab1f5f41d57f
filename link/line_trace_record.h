#pragma once
// The serial link's side of the line trace (line_trace.h): what it records. Private to link/.

#include <chrono>
#include <string>
#include <string_view>

namespace timerlink::trace {

using Clock = std::chrono::steady_clock;

// Whether a trace is being written. The first call looks at ZELVORA_TRACE.
bool Active();

// A port was opened (or could not be): the header line, and the outcome when not opened.
void RecordOpen(std::string_view port, std::string_view device, std::string_view failure);
// Bytes written, stamped before the write; `failure` is empty when every byte went out.
void RecordSent(Clock::time_point when, std::string_view bytes, std::string_view failure);
// A reply line, stamped when it ended: the bytes as they came (CR and LF included) and, when
// the line did not end with a line feed, why.
void RecordRead(Clock::time_point when, std::string_view bytes, std::string_view ending);

}  // namespace timerlink::trace
