#pragma once
// A simulated timer at the far end of a unix stream socket, on a thread of its own: the socket
// stands for the wire between the timer and a serial adapter that carries the bytes to a host,
// such as the emulated USB serial adapter of a virtual machine, whose character device listens
// on the socket. The adapter does not pace bytes, so the line's 9600 baud, its buffers and
// when the timer answers come from the line service (line_service.h), as on the
// pseudo-terminal.
//
// Unlike on a pseudo-terminal, the timer cannot see a host open or close its port, just as the
// real timer cannot: what the adapter keeps between a host's sessions is the adapter's and its
// driver's affair. The timer dropping the line (Quirks::closeAfter) closes the socket, which
// such an adapter takes as being unplugged; so does the socket's far end going away.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/engine.h"
#include "sim/transcript.h"

namespace sim {

class SocketTimer {
  public:
    // Connects to the socket at `path` and starts serving. `onEnd` is called with the reason
    // on the serving thread once the line has ended, before Ended() tells it. Throws
    // std::runtime_error when the socket, the transcript or the state file cannot be set up.
    SocketTimer(const std::string& path, Options options,
                std::function<void(const std::string& why)> onEnd = {});
    ~SocketTimer();
    SocketTimer(const SocketTimer&) = delete;
    SocketTimer& operator=(const SocketTimer&) = delete;

    std::string ReceivedBytes() const;          // every byte taken off the line, in order
    std::vector<std::string> Commands() const;  // recognised commands, in order
    TimerState State() const;
    // Why the line ended (the far end went away, the timer dropped it); nothing while it serves.
    std::optional<std::string> Ended() const;
    bool WaitForEnd(int timeoutMs) const;

  private:
    void Serve();
    // Hands a byte to the engine; returns the reply to send, or nothing once the timer has
    // dropped the line.
    std::optional<std::string> Take(char byte);
    void End(const std::string& why);

    Options options_;
    int fd_ = -1;
    int wakeFd_ = -1;
    Transcript transcript_;
    std::function<void(const std::string& why)> onEnd_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Engine engine_;
    std::string bytes_;
    TimerState saved_;
    std::optional<std::string> ended_;

    std::thread thread_;
};

}  // namespace sim
