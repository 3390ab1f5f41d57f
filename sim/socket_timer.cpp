#include "sim/socket_timer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "sim/line_pacer.h"
#include "sim/state_file.h"

namespace sim {
namespace {

using Clock = LinePacer::Clock;

// What the timer's own port buffers each way: a host that writes faster than the line carries
// waits on the socket, and the timer takes no command while its answers cannot be sent.
constexpr size_t kQueueLimit = 4096;

constexpr char kFarEndGone[] = "the far end closed the socket";

std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

TimerState WithoutSession(TimerState state) {
    state.setupMode = false;
    return state;
}

int ConnectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        throw std::runtime_error(path + ": the socket's path is too long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw SystemError("socket");
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
        const std::runtime_error error = SystemError(path);
        close(fd);
        throw error;
    }
    return fd;
}

timespec Until(Clock::time_point when, Clock::time_point now) {
    const auto wait = std::max(when - now, Clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    return timespec{static_cast<time_t>(seconds.count()),
                    static_cast<long>(std::chrono::nanoseconds(wait - seconds).count())};
}

struct InboundByte {
    char byte;
    Clock::time_point arrives;  // when its last bit has reached the timer
};

}  // namespace

SocketTimer::SocketTimer(const std::string& path, Options options,
                         std::function<void(const std::string& why)> onEnd)
    : options_(std::move(options)), onEnd_(std::move(onEnd)) {
    TimerState initial = options_.initial;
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
    thread_ = std::thread([this] { Serve(); });
}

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

bool SocketTimer::WaitForEnd(int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return ended_.has_value(); });
}

std::string SocketTimer::Take(char byte) {
    std::lock_guard lock(mutex_);
    bytes_ += byte;
    std::string reply = engine_.Receive(byte);
    const TimerState now = WithoutSession(engine_.State());
    if (now != saved_) {
        saved_ = now;
        if (!options_.stateFile.empty()) SaveStateFile(options_.stateFile, now);
    }
    return reply;
}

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

// Bytes are read as soon as the far end sends them, handed to the engine when the line would
// have delivered them, and replies are written a byte at a time when the line would have
// carried them.
void SocketTimer::Serve() {
    LinePacer inPacer(options_.paced);
    LinePacer outPacer(options_.paced);
    const auto byteDelay = std::chrono::milliseconds(options_.quirks.byteDelayMs);
    std::deque<InboundByte> inbound;
    std::deque<char> outbound;
    Clock::time_point outDue{};
    bool waitWritable = false;

    for (;;) {
        Clock::time_point now = Clock::now();
        while (!inbound.empty() && inbound.front().arrives <= now &&
               outbound.size() < kQueueLimit) {
            const InboundByte next = inbound.front();
            inbound.pop_front();
            const std::string reply = Take(next.byte);
            if (engine_.LineClosed()) return End("the timer dropped the line");
            if (reply.empty()) continue;
            if (outbound.empty())
                outDue = outPacer.Book((options_.paced ? next.arrives : now) + byteDelay);
            outbound.insert(outbound.end(), reply.begin(), reply.end());
        }

        now = Clock::now();
        while (!outbound.empty() && outDue <= now && !waitWritable) {
            if (send(fd_, &outbound.front(), 1, MSG_NOSIGNAL) != 1) {
                if (errno == EPIPE || errno == ECONNRESET) return End(kFarEndGone);
                if (errno != EAGAIN) return End(std::string("sending: ") + std::strerror(errno));
                waitWritable = true;
                break;
            }
            transcript_.Log(now, Transcript::Direction::Out, outbound.front());
            outbound.pop_front();
            if (!outbound.empty()) outDue = outPacer.Book(outDue + byteDelay);
        }
        transcript_.Flush();

        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd_, 0, 0}};
        if (inbound.size() < kQueueLimit) fds[1].events |= POLLIN;
        if (waitWritable) fds[1].events |= POLLOUT;
        Clock::time_point wakeAt = Clock::time_point::max();
        if (!inbound.empty() && outbound.size() < kQueueLimit) wakeAt = inbound.front().arrives;
        if (!outbound.empty() && !waitWritable) wakeAt = std::min(wakeAt, outDue);
        const timespec wait = Until(wakeAt, Clock::now());
        const bool forever = wakeAt == Clock::time_point::max();
        if (ppoll(fds, 2, forever ? nullptr : &wait, nullptr) < 0 && errno != EINTR)
            return End(std::string("waiting on the line failed: ") + std::strerror(errno));
        if (fds[0].revents & POLLIN) return;
        if (fds[1].revents & POLLOUT) waitWritable = false;
        if (fds[1].revents & POLLIN) {
            char buffer[64];
            const size_t room = std::min(sizeof buffer, kQueueLimit - inbound.size());
            const ssize_t count = recv(fd_, buffer, room, 0);
            if (count == 0) return End(kFarEndGone);
            if (count < 0 && errno != EAGAIN && errno != EINTR)
                return End(std::string("receiving: ") + std::strerror(errno));
            const Clock::time_point seen = Clock::now();
            for (ssize_t i = 0; i < count; ++i) {
                const Clock::time_point arrives = inPacer.Book(seen);
                transcript_.Log(arrives - inPacer.ByteTime(), Transcript::Direction::In, buffer[i]);
                inbound.push_back({buffer[i], arrives});
            }
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            return End(kFarEndGone);
        }
    }
}

}  // namespace sim
