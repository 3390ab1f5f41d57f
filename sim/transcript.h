#pragma once
// A log of every byte that crosses the line, for measuring the host's timing afterwards.
// One line per byte:
//
//   <microseconds> <in|out> <hex byte> [<character>]
//   84467125013 in 56 V
//   84467126057 out 0D
//
// The time is CLOCK_MONOTONIC in microseconds; "in" bytes are stamped when the timer starts
// taking them off the line, "out" bytes when they leave the timer's end of the line. The
// character column appears for printable bytes other than space. Lines are written in time
// order. ReadTranscript below is the one C++ reader; tests/gui/guikit.py reads it for scripts.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace sim {

class Transcript {
  public:
    enum class Direction { In, Out };

    Transcript() = default;
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;
    ~Transcript();

    // Starts a new file (truncating). Throws std::runtime_error when it cannot be opened.
    void Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }

    void Log(std::chrono::steady_clock::time_point when, Direction direction, char byte);
    void Flush();

  private:
    std::FILE* file_ = nullptr;
};

struct TranscriptEntry {
    long long micros = 0;
    Transcript::Direction direction = Transcript::Direction::In;
    char byte = 0;
};

// Every byte of a transcript file, in the order written. Throws std::runtime_error when the
// file cannot be read or a line is not of the form above.
std::vector<TranscriptEntry> ReadTranscript(const std::string& path);

}  // namespace sim
