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
// A line of the program's own about what it did, under the word `what` ("find").
void RecordNote(Clock::time_point when, std::string_view what, std::string_view text);

// While one lives, what this thread records is kept in it instead of going to the file, so
// that conversations held side by side on several threads can each be written in one piece
// (Flush) rather than interleaved line by line. Records keep the times they were stamped with.
class ThreadCapture {
  public:
    ThreadCapture();
    ~ThreadCapture();
    ThreadCapture(const ThreadCapture&) = delete;
    ThreadCapture& operator=(const ThreadCapture&) = delete;
    // What was recorded so far, taken out of the capture.
    std::string Take();

  private:
    std::string text_;
    std::string* previous_;
};

// Appends records taken from a capture to the trace, as they are.
void WriteCaptured(std::string_view records);

}  // namespace timerlink::trace
