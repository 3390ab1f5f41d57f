#pragma once
// The timer's end of a serial line, whatever carries it: bytes from the host reach the timer
// when the line would have delivered them, and its answers leave when the line would have
// carried them. It knows hosts only by what the transport tells it (one arrived, the one
// there left) and time only by the `now` it is given, so every rule can be played on a clock
// of a test's own.
//
// Why hosts matter: a serial port opened afresh starts with an empty receive buffer, and what
// a timer sends while no port is open is lost. What a host wrote before it let go still
// reaches the timer (its closing "X", say), at once, since nobody waits on the line any more;
// the answers are lost.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "sim/line_pacer.h"

namespace sim {

class LineService {
  public:
    using Clock = LinePacer::Clock;
    // Hands one byte to the timer and returns its answer, or nothing once the timer has let
    // the line go (then it takes no more).
    using TakeByte = std::function<std::optional<std::string>(char)>;
    // What the line holds each way, as a serial port's buffers would: a host that writes
    // faster than the line carries meets a full line and waits, and the timer takes no
    // command while its answers cannot be sent.
    static constexpr size_t kQueueLimit = 4096;

    LineService(bool paced, std::chrono::milliseconds byteDelay, TakeByte take);

    // A host has the line; it starts empty both ways.
    void HostArrived();
    // The host has let go: what it wrote reaches the timer at once, unanswered.
    void HostLeft();
    bool HostPresent() const { return present_; }

    // How many more bytes the line takes from the host now.
    size_t Room() const;
    // A byte the host wrote, seen at `now`; returns when it starts arriving (behind the bytes
    // before it, on a paced line). Seen after its host left, it is taken at once, unanswered.
    Clock::time_point Received(char byte, Clock::time_point now);

    // Hands the timer every byte that has arrived by `now`.
    void Deliver(Clock::time_point now);
    // The next answer byte, when it is due on the line by `now`.
    std::optional<char> DueOut(Clock::time_point now) const;
    void Sent();  // the byte from DueOut went out

    // When something is next due; Clock::time_point::max() when nothing is. Without
    // `sending` (the transport cannot write just now) answers due do not count.
    Clock::time_point WakeAt(bool sending = true) const;
    // The timer has let the line go: nothing more comes or goes.
    bool Dropped() const { return dropped_; }

  private:
    struct Inbound {
        char byte;
        Clock::time_point arrives;  // when its last bit has reached the timer
        bool answered;              // its host still listens
    };

    void TakeNowUnanswered();

    LinePacer inPacer_;
    LinePacer outPacer_;
    std::chrono::milliseconds byteDelay_;
    TakeByte take_;
    bool present_ = false;
    bool dropped_ = false;
    std::deque<Inbound> inbound_;
    std::deque<char> outbound_;
    Clock::time_point outDue_{};
};

}  // namespace sim
