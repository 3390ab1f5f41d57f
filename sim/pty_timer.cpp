#include "sim/pty_timer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "platform/basics/pseudo_terminal.h"
#include "sim/line_pacer.h"
#include "sim/state_file.h"

namespace sim {
namespace {

using Clock = LinePacer::Clock;

std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

TimerState WithoutSession(TimerState state) {
    state.setupMode = false;
    return state;
}

timespec Until(Clock::time_point when, Clock::time_point now) {
    const auto wait = std::max(when - now, Clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    return timespec{static_cast<time_t>(seconds.count()),
                    static_cast<long>(std::chrono::nanoseconds(wait - seconds).count())};
}

// What a timer's serial port buffers each way, as a terminal driver would. A host that writes
// faster than the line carries meets a full buffer and waits, rather than growing the
// simulator; and the timer takes no command while its answers cannot be sent.
constexpr size_t kQueueLimit = 4096;

// Throws away what a host wrote beyond what the line holds.
void DropUnreadInput(int masterFd) {
    tcflush(masterFd, TCIFLUSH);
    char buffer[4096];
    for (size_t dropped = 0; dropped < 64 * sizeof buffer;) {
        const ssize_t count = read(masterFd, buffer, sizeof buffer);
        if (count <= 0) break;
        dropped += static_cast<size_t>(count);
    }
}

struct InboundByte {
    char byte;
    Clock::time_point arrives;  // when its last bit has reached the timer
    bool senderGone = false;    // its host closed the port: nobody hears the answer
};

}  // namespace

PtyTimer::PtyTimer(Options options) : options_(std::move(options)) {
    TimerState initial = options_.initial;
    if (!options_.stateFile.empty()) LoadStateFile(options_.stateFile, initial);
    engine_ = Engine(initial, options_.quirks);
    saved_ = WithoutSession(initial);

    // The line's speed as the timer's own port has it, until the host sets its own.
    const basics::PseudoTerminal line = basics::OpenRawPseudoTerminal(B9600);
    masterFd_ = line.master;
    slaveFd_ = line.slave;
    devicePath_ = line.devicePath;

    host_ = std::make_unique<HostPresence>(devicePath_);
    hostPresent_ = host_->Present();
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    try {
        if (wakeFd_ < 0) throw SystemError("eventfd");
        if (!options_.transcriptFile.empty()) transcript_.Open(options_.transcriptFile);
    } catch (...) {
        CloseLine();
        if (wakeFd_ >= 0) close(wakeFd_);
        throw;
    }
    thread_ = std::thread([this] { Serve(); });
}

PtyTimer::~PtyTimer() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    thread_.join();
    close(wakeFd_);
    CloseLine();
    transcript_.Flush();
}

void PtyTimer::CloseLine() {
    if (masterFd_ >= 0) close(masterFd_);
    if (slaveFd_ >= 0) close(slaveFd_);
    masterFd_ = slaveFd_ = -1;
}

// A timer that can no longer serve its line says so, and lets the line go as an unplugged
// adapter would, so that a host sees a lost line instead of a silent one.
void PtyTimer::StopServing(const std::string& why) {
    std::fprintf(stderr, "zelvora-sim: %s: %s\n", devicePath_.c_str(), why.c_str());
    {
        std::lock_guard lock(mutex_);
        servingError_ = why;
        closed_ = true;
        mapEntry_.Unplug();
    }
    CloseLine();
    changed_.notify_all();
}

std::optional<std::string> PtyTimer::ServingError() const {
    std::lock_guard lock(mutex_);
    return servingError_;
}

std::string PtyTimer::DevicePath() const {
    return devicePath_;
}

void PtyTimer::MapAs(const std::string& comName, bool replace) {
    std::lock_guard lock(mutex_);
    mapEntry_.Publish(comName, slaveFd_, replace);
    if (closed_) mapEntry_.Unplug();
}

std::string PtyTimer::ReceivedBytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::vector<std::string> PtyTimer::Commands() const {
    std::lock_guard lock(mutex_);
    return engine_.Commands();
}

TimerState PtyTimer::State() const {
    std::lock_guard lock(mutex_);
    return engine_.State();
}

void PtyTimer::SetState(const TimerState& state) {
    std::lock_guard lock(mutex_);
    engine_.SetState(state);
    SaveIfChanged();
}

bool PtyTimer::WaitForReceived(size_t byteCount, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return bytes_.size() >= byteCount; });
}

bool PtyTimer::WaitForHost(bool present, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return hostPresent_ == present; });
}

bool PtyTimer::LineClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void PtyTimer::SaveIfChanged() {
    const TimerState now = WithoutSession(engine_.State());
    if (now == saved_) return;
    saved_ = now;
    if (!options_.stateFile.empty()) SaveStateFile(options_.stateFile, now);
}

std::string PtyTimer::Take(char byte) {
    std::string reply;
    {
        std::lock_guard lock(mutex_);
        bytes_ += byte;
        reply = engine_.Receive(byte);
        SaveIfChanged();
        closed_ = engine_.LineClosed();
    }
    changed_.notify_all();
    return reply;
}

// One loop serves both directions: bytes are read as soon as the host writes them, but are
// handed to the engine only when the line would have delivered them, and replies are written
// a byte at a time when the line would have carried them.
void PtyTimer::Serve() {
    LinePacer inPacer(options_.paced);
    LinePacer outPacer(options_.paced);
    const auto byteDelay = std::chrono::milliseconds(options_.quirks.byteDelayMs);
    HostPresence& host = *host_;
    std::deque<InboundByte> inbound;
    std::deque<char> outbound;
    Clock::time_point outDue{};
    bool waitWritable = false;
    // Takes what the host wrote, as far as the line holds it; each byte arrives when the line
    // would have carried it.
    auto readInput = [&] {
        char buffer[64];
        const size_t room = std::min(sizeof buffer, kQueueLimit - inbound.size());
        const ssize_t count = room > 0 ? read(masterFd_, buffer, room) : 0;
        const Clock::time_point seen = Clock::now();
        for (ssize_t i = 0; i < count; ++i) {
            const Clock::time_point arrives = inPacer.Book(seen);
            transcript_.Log(arrives - inPacer.ByteTime(), Transcript::Direction::In, buffer[i]);
            inbound.push_back({buffer[i], arrives});
        }
        return count > 0;
    };

    auto publishPresence = [&] {
        {
            std::lock_guard lock(mutex_);
            hostPresent_ = host.Present();
        }
        changed_.notify_all();
    };
    // After the last host closed, what it wrote before closing still reaches the timer (its
    // closing "X", say), at once, since nobody waits on the line any more, and the answers are
    // lost; what the line could not hold is lost too. The kernel hands the last bytes a host
    // wrote to this end a moment after the host closed (they pass through a work queue), so
    // the line is read until it has been quiet or the next host opens, and nothing of the next
    // host's is thrown away. Bytes read before a look that finds no open pending are surely
    // the last host's; those read just before an open is found are taken as the next host's.
    // When the next host opened among the same events as the close, what is on the line is
    // taken as the last host's: a host sets its line up after opening, before it writes, so
    // this seldom costs it a command. Returns whether a next host has opened.
    auto takeWhatTheLastHostLeft = [&] {
        constexpr int kQuietMs = 20;
        pollfd watch[2] = {{host.Fd(), POLLIN, 0}, {masterFd_, POLLIN, 0}};
        bool nextHost = host.Present();
        if (nextHost) {
            while (inbound.size() < kQueueLimit && readInput()) {
            }
        }
        size_t lastHosts = inbound.size();
        bool published = false;
        while (!nextHost && inbound.size() < kQueueLimit) {
            const bool read = readInput();
            if (poll(watch, 1, 0) > 0) {
                nextHost = true;
                break;
            }
            lastHosts = inbound.size();
            if (!published) {
                publishPresence();  // gone, and what was on the line taken
                published = true;
            }
            if (read) continue;
            const bool woken = poll(watch, 2, kQuietMs) > 0;
            if (!woken || !((watch[0].revents | watch[1].revents) & POLLIN)) break;  // quiet
        }
        if (!nextHost) DropUnreadInput(masterFd_);
        const Clock::time_point closed = Clock::now();
        for (size_t i = 0; i < lastHosts; ++i) {
            inbound[i].arrives = closed;
            inbound[i].senderGone = true;
        }
        inPacer.Reset();
        return nextHost;
    };

    for (;;) {
        Clock::time_point now = Clock::now();
        while (!inbound.empty() && inbound.front().arrives <= now && masterFd_ >= 0 &&
               outbound.size() < kQueueLimit) {
            const InboundByte next = inbound.front();
            inbound.pop_front();
            const std::string reply = Take(next.byte);
            if (LineClosed()) {
                {
                    // Before the close: a new terminal may get this one's number at once.
                    std::lock_guard lock(mutex_);
                    mapEntry_.Unplug();
                }
                CloseLine();
                inbound.clear();
                outbound.clear();
                break;
            }
            if (reply.empty() || next.senderGone) continue;
            if (outbound.empty()) {
                const Clock::time_point ready = options_.paced ? next.arrives : now;
                outDue = outPacer.Book(ready + byteDelay);
            }
            outbound.insert(outbound.end(), reply.begin(), reply.end());
        }

        if (!host.Present()) outbound.clear();  // nobody listens: the bytes are lost
        now = Clock::now();
        while (masterFd_ >= 0 && !outbound.empty() && outDue <= now && !waitWritable) {
            const ssize_t written = write(masterFd_, &outbound.front(), 1);
            if (written != 1) {
                waitWritable = errno == EAGAIN;
                if (!waitWritable) outbound.clear();
                break;
            }
            transcript_.Log(now, Transcript::Direction::Out, outbound.front());
            outbound.pop_front();
            if (!outbound.empty()) outDue = outPacer.Book(outDue + byteDelay);
        }
        transcript_.Flush();

        pollfd fds[3] = {{wakeFd_, POLLIN, 0}, {host.Fd(), POLLIN, 0}, {masterFd_, 0, 0}};
        if (inbound.size() < kQueueLimit) fds[2].events |= POLLIN;
        if (waitWritable) fds[2].events |= POLLOUT;
        Clock::time_point wakeAt = Clock::time_point::max();
        if (!inbound.empty() && outbound.size() < kQueueLimit) wakeAt = inbound.front().arrives;
        if (!outbound.empty() && !waitWritable) wakeAt = std::min(wakeAt, outDue);
        const timespec wait = Until(wakeAt, now);
        const bool forever = wakeAt == Clock::time_point::max();
        const int nfds = masterFd_ >= 0 ? 3 : 1;
        if (ppoll(fds, nfds, forever ? nullptr : &wait, nullptr) < 0 && errno != EINTR) {
            StopServing(std::string("waiting on the line failed: ") + std::strerror(errno));
            return;
        }
        if (fds[0].revents & POLLIN) return;
        if (nfds < 3) continue;
        // Opens and closes are taken before the bytes that followed them.
        bool hostEvents = (fds[1].revents & POLLIN) != 0;
        while (hostEvents && host.Update()) {
            hostEvents = false;
            tcflush(slaveFd_, TCIFLUSH);
            outbound.clear();
            outPacer.Reset();
            waitWritable = false;
            // A next host's open is taken at once, before any of its bytes is answered.
            if (host.SessionEnded()) hostEvents = takeWhatTheLastHostLeft();
            publishPresence();
        }
        if (fds[2].revents & POLLOUT) waitWritable = false;
        if (fds[2].revents & POLLIN) readInput();
    }
}

}  // namespace sim
