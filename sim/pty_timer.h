#pragma once
// A simulated timer serving on a pseudo-terminal of its own, on a thread of its own.
//
// The host opens DevicePath() (or the COM name given to MapAs) as it would a serial port.
// Both ends of the terminal are raw. The object stays inspectable after the timer has dropped
// the line (Quirks::closeAfter): the terminal is gone, the record of what it heard is not.
//
// Setters take effect only in setup mode, as on the timer: a host sends "yub" first, or a
// test starts the timer with TimerState::setupMode set.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/engine.h"
#include "sim/host_presence.h"
#include "sim/port_map_entry.h"
#include "sim/transcript.h"

namespace sim {

class PtyTimer {
  public:
    // Opens the terminal and starts serving. Throws std::runtime_error when the terminal,
    // the transcript or the state file cannot be set up.
    explicit PtyTimer(Options options = {});
    ~PtyTimer();
    PtyTimer(const PtyTimer&) = delete;
    PtyTimer& operator=(const PtyTimer&) = delete;

    std::string DevicePath() const;  // /dev/pts/N
    // Publishes the terminal in the port map of the current XDG_CONFIG_HOME under `comName`.
    // Throws EntryTaken (port_map_entry.h) when the name is held by an entry that is not a gone
    // simulator's, unless `replace` is set.
    void MapAs(const std::string& comName, bool replace = false);

    std::string ReceivedBytes() const;          // every byte taken off the line, in order
    std::vector<std::string> Commands() const;  // recognised commands, in order
    TimerState State() const;
    void SetState(const TimerState& state);
    // Waits until at least `byteCount` bytes have been taken off the line.
    bool WaitForReceived(size_t byteCount, int timeoutMs) const;
    // True once the timer has dropped the line.
    bool LineClosed() const;
    // Why the timer stopped serving its line after a failure; nothing while it serves.
    std::optional<std::string> ServingError() const;
    // Waits until the timer has stopped serving after a failure, and says why; nothing if it
    // still serves after `timeoutMs`.
    std::optional<std::string> WaitForServingError(int timeoutMs) const;
    // Waits until `count` host sessions have ended: the last program that had the device open
    // closed it, and what it left on the line has been taken. The next program to open the
    // device starts on an empty line.
    bool WaitForSessionsEnded(int count, int timeoutMs) const;

  private:
    void Serve();
    // Hands a byte to the engine; returns the reply to send, or nothing once the timer has
    // dropped the line.
    std::optional<std::string> Take(char byte);
    void SaveIfChanged();  // with mutex_ held
    void CloseLine();
    void StopServing(const std::string& why);

    Options options_;
    int masterFd_ = -1;
    // Our own hold on the terminal's far end: without it the master end reports a hang-up
    // whenever no host has the device open, and the raw settings would be lost between hosts.
    // The port map entry leads through it, so it must stay open as long as the terminal serves.
    int slaveFd_ = -1;
    std::string devicePath_;
    Transcript transcript_;
    PortMapEntry mapEntry_;
    std::unique_ptr<DeviceWatch> watch_;  // from before any host can open the device

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;  // bytes received or a session ended
    Engine engine_;
    std::string bytes_;
    TimerState saved_;
    bool closed_ = false;
    std::optional<std::string> servingError_;
    int sessionsEnded_ = 0;

    int wakeFd_ = -1;
    std::thread thread_;
};

}  // namespace sim
