/*
 * Runs the simulated timer over a connected unix stream socket. The constructor loads the starting
 * state, opens the transcript, connects and then starts the serving thread. Serve moves bytes
 * between the socket and the line service, which hands each byte on to Take when it is due; Take
 * records it, feeds the engine and saves changed settings. Other threads see bytes_, the engine
 * and ended_ only under mutex_, and wait on changed_, which End signals. The destructor wakes the
 * loop through the eventfd and joins the thread before it closes any descriptor.
 */
#include "sim/socket_timer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "sim/line_service.h"
#include "sim/state_file.h"
#include "platform/basics/translation.h"

namespace sim {
namespace {

using Clock = LinePacer::Clock;

// Shared by the three ways the far end is seen to go: EPIPE or ECONNRESET on send, a zero-byte
// recv, and POLLHUP or POLLERR with nothing to read.
constexpr char kFarEndGone[] = N_("the far end closed the socket");

// strerror reads errno when this is called, so callers build the error before anything else, such
// as close(), can change errno.
std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// Setup mode belongs to a session, so it is cleared before comparing with or writing the saved
// state; entering or leaving setup mode alone never causes a save.
TimerState WithoutSession(TimerState state) {
    state.setupMode = false;
    return state;
}

// The check leaves room for the terminating NUL: a path exactly as long as sun_path is refused.
int ConnectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        throw std::runtime_error(path + ": " + _("the socket's path is too long"));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw SystemError("socket");
    // Non-blocking only after connect: send can then return EAGAIN when the far end's buffer is
    // full, which Serve turns into waiting for POLLOUT, instead of stalling the loop.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
        const std::runtime_error error = SystemError(path);
        close(fd);
        throw error;
    }
    return fd;
}

// Turns an absolute wake time into ppoll's relative timeout, clamped at zero so a time already
// past polls without waiting; 1.25 s ahead gives {1, 250000000}.
timespec Until(Clock::time_point when, Clock::time_point now) {
    const auto wait = std::max(when - now, Clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    return timespec{static_cast<time_t>(seconds.count()),
                    static_cast<long>(std::chrono::nanoseconds(wait - seconds).count())};
}

}  // namespace

// Any throw comes before the thread starts. Since the destructor does not run then, a failing
// eventfd must close the socket here itself.
SocketTimer::SocketTimer(const std::string& path, Options options,
                         std::function<void(const std::string& why)> onEnd)
    : options_(std::move(options)), onEnd_(std::move(onEnd)) {
    TimerState initial = options_.initial;
    // The result is ignored: an unreadable or missing file leaves options_.initial as it is, and a
    // readable one overrides only the keys it holds.
    if (!options_.stateFile.empty()) LoadStateFile(options_.stateFile, initial);
    engine_ = Engine(initial, options_.quirks);
    saved_ = WithoutSession(initial);
    if (!options_.transcriptFile.empty()) transcript_.Open(options_.transcriptFile);
    fd_ = ConnectTo(path);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        const std::runtime_error error = SystemError("eventfd");
        close(fd_);
        throw error;
    }
    // Started last, so every member the thread uses is already set.
    thread_ = std::thread([this] { Serve(); });
}

// The eventfd write wakes ppoll whatever Serve is waiting for. If End has already returned from
// Serve, join returns at once and fd_ is -1.
SocketTimer::~SocketTimer() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    thread_.join();
    close(wakeFd_);
    if (fd_ >= 0) close(fd_);
    transcript_.Flush();
}

std::string SocketTimer::ReceivedBytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::vector<std::string> SocketTimer::Commands() const {
    std::lock_guard lock(mutex_);
    return engine_.Commands();
}

TimerState SocketTimer::State() const {
    std::lock_guard lock(mutex_);
    return engine_.State();
}

std::optional<std::string> SocketTimer::Ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

// True at once if the line had already ended before the call; false when the timeout passes first.
bool SocketTimer::WaitForEnd(int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return ended_.has_value(); });
}

// Called by the line service on the serving thread. The save comes before the LineClosed check, so
// a setting changed by the byte that drops the line is still kept.
std::optional<std::string> SocketTimer::Take(char byte) {
    std::lock_guard lock(mutex_);
    bytes_ += byte;
    std::string reply = engine_.Receive(byte);
    const TimerState now = WithoutSession(engine_.State());
    if (now != saved_) {
        saved_ = now;
        if (!options_.stateFile.empty()) SaveStateFile(options_.stateFile, now);
    }
    if (engine_.LineClosed()) return std::nullopt;
    return reply;
}

// The socket is closed and the transcript flushed before onEnd_ and the waiters run, so both see a
// finished line and a complete file; fd_ = -1 keeps the destructor from closing it again.
void SocketTimer::End(const std::string& why) {
    close(fd_);
    fd_ = -1;
    transcript_.Flush();
    if (onEnd_) onEnd_(why);
    {
        std::lock_guard lock(mutex_);
        ended_ = why;
    }
    changed_.notify_all();
}

// One loop serves both directions through the line service (line_service.h), as on the
// pseudo-terminal: bytes are read as soon as the far end sends them, and the service decides
// when each reaches the timer and when each answer leaves. The timer cannot see hosts come and
// go behind the adapter, so to the service one host has the line for as long as the socket
// lasts.
void SocketTimer::Serve() {
    LineService line(options_.paced, std::chrono::milliseconds(options_.quirks.byteDelayMs),
                     [this](char byte) { return Take(byte); });
    // The socket counts as one host session for as long as it lasts.
    line.HostArrived();
    // Set when send returned EAGAIN. While it is set, nothing is taken from DueOut and the poll
    // waits for POLLOUT.
    bool waitWritable = false;

    for (;;) {
        // Bytes whose time has come reach the engine first, so a drop they cause is seen on this
        // pass.
        line.Deliver(Clock::now());
        if (line.Dropped()) return End(_("the timer dropped the line"));
        const Clock::time_point now = Clock::now();
        while (!waitWritable) {
            const std::optional<char> due = line.DueOut(now);
            if (!due) break;
            // MSG_NOSIGNAL turns a closed far end into EPIPE rather than a SIGPIPE that would end
            // the process.
            if (send(fd_, &*due, 1, MSG_NOSIGNAL) != 1) {
                if (errno == EPIPE || errno == ECONNRESET) return End(_(kFarEndGone));
                if (errno != EAGAIN)
                    return End(basics::Formatted(_("sending: %s"), std::strerror(errno)));
                // Sent is not called, so the byte stays due and goes out once the socket is
                // writable.
                waitWritable = true;
                break;
            }
            transcript_.Log(now, Transcript::Direction::Out, *due);
            line.Sent();
        }
        // Flushed on every pass, so the transcript can be read while the timer serves.
        transcript_.Flush();

        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd_, 0, 0}};
        // Reading only while the service has room keeps unread bytes in the socket, which pushes
        // back on the far end.
        if (line.Room() > 0) fds[1].events |= POLLIN;
        if (waitWritable) fds[1].events |= POLLOUT;
        // When sending is blocked, the wake time leaves out output that is due, so the loop does
        // not spin until the socket turns writable.
        const Clock::time_point wakeAt = line.WakeAt(/*sending=*/!waitWritable);
        const timespec wait = Until(wakeAt, Clock::now());
        // No timed work pending: a null timeout waits until a descriptor is ready.
        const bool forever = wakeAt == Clock::time_point::max();
        if (ppoll(fds, 2, forever ? nullptr : &wait, nullptr) < 0 && errno != EINTR)
            return End(basics::Formatted(_("waiting on the line failed: %s"), std::strerror(errno)));
        // The destructor's wake. Returning without End leaves ended_ empty and never calls onEnd_.
        if (fds[0].revents & POLLIN) return;
        if (fds[1].revents & POLLOUT) waitWritable = false;
        if (fds[1].revents & POLLIN) {
            char buffer[LineService::kQueueLimit];
            // The read is capped at Room, so the service is never handed more than it can queue.
            const ssize_t count = recv(fd_, buffer, std::min(sizeof buffer, line.Room()), 0);
            if (count == 0) return End(_(kFarEndGone));
            // EAGAIN and EINTR leave count negative, so the loop below does nothing and the next
            // pass polls again.
            if (count < 0 && errno != EAGAIN && errno != EINTR)
                return End(basics::Formatted(_("receiving: %s"), std::strerror(errno)));
            const Clock::time_point seen = Clock::now();
            for (ssize_t i = 0; i < count; ++i) {
                // The time Received returns, not `seen`, is logged, because an "in" byte is
                // stamped when the timer starts taking it.
                transcript_.Log(line.Received(buffer[i], seen), Transcript::Direction::In,
                                buffer[i]);
            }
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            return End(_(kFarEndGone));
        }
    }
}

}  // namespace sim
