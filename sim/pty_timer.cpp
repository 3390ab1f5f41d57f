#include "sim/pty_timer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "platform/basics/pseudo_terminal.h"
#include "platform/basics/shown_text.h"
#include "sim/line_service.h"
#include "sim/state_file.h"
#include "platform/basics/translation.h"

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

    watch_ = std::make_unique<DeviceWatch>(devicePath_);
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
    std::fprintf(stderr, "zelvora-sim: %s: %s\n", basics::ShownText(devicePath_).c_str(),
                 basics::ShownText(why).c_str());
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

std::optional<std::string> PtyTimer::WaitForServingError(int timeoutMs) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return servingError_.has_value(); });
    return servingError_;
}

bool PtyTimer::WaitForSessionsEnded(int count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return sessionsEnded_ >= count; });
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

std::optional<std::string> PtyTimer::Take(char byte) {
    std::string reply;
    bool closed = false;
    {
        std::lock_guard lock(mutex_);
        bytes_ += byte;
        reply = engine_.Receive(byte);
        SaveIfChanged();
        closed = closed_ = engine_.LineClosed();
    }
    changed_.notify_all();
    if (closed) return std::nullopt;
    return reply;
}

// One loop serves both directions through the line service (line_service.h), which decides
// when each byte reaches the timer and when each answer leaves. This loop tells it what the
// kernel reports: bytes on the line, and hosts coming and going (host_presence.h).
//
// Whose a byte is follows from the order of those reports. A host's open is reported before
// it can write, so the reports are read before the line is: a byte read is never ahead of its
// host's open. A host's close is reported after everything it wrote was handed to the
// terminal, though part may still be passing through the kernel's work queue, which a read of
// this end that finds nothing waits out. So the line is read out as soon as a batch of reports
// is read, and when the batch ended a session, all of it is that session's. A next host whose
// open is among the same reports has yet to set its line up before it writes.
void PtyTimer::Serve() {
    LineService line(options_.paced, std::chrono::milliseconds(options_.quirks.byteDelayMs),
                     [this](char byte) { return Take(byte); });
    DeviceWatch& watch = *watch_;
    HostSessions hosts;
    struct stat own {};
    ::fstat(slaveFd_, &own);
    const comm::SoughtDevice device{comm::NodeOf(own), comm::CanonicalPath(devicePath_)};
    // Nothing to watch: a host counts as always there.
    if (watch.Fd() < 0) line.HostArrived();
    bool waitWritable = false;

    // Takes up to `room` bytes of what the host wrote; returns how many there were.
    auto readInput = [&](size_t room) {
        char buffer[LineService::kQueueLimit];
        const ssize_t count = room > 0 ? read(masterFd_, buffer, std::min(sizeof buffer, room)) : 0;
        const Clock::time_point seen = Clock::now();
        for (ssize_t i = 0; i < count; ++i) {
            transcript_.Log(line.Received(buffer[i], seen), Transcript::Direction::In, buffer[i]);
        }
        return std::max<ssize_t>(count, 0);
    };
    // Everything on the line now, read at once after a batch of reports, before the slow look
    // at the holders. A host that wrote more than the line holds has the kernel's buffers full
    // (some 68 KiB); that is read too, so that nothing of its is left for whoever comes next.
    // A host still writing is not closing: what it writes beyond that waits on the line.
    auto readWhatIsThere = [&] {
        constexpr size_t kKernelHolds = 128 * 1024;
        std::string bytes;
        char buffer[LineService::kQueueLimit];
        for (ssize_t count = 0;
             bytes.size() < kKernelHolds && (count = read(masterFd_, buffer, sizeof buffer)) > 0;) {
            bytes.append(buffer, static_cast<size_t>(count));
        }
        return bytes;
    };
    auto applyHostReports = [&] {
        for (std::vector<DeviceEvent> reports = watch.Read(); !reports.empty();
             reports = watch.Read()) {
            std::string onTheLine = readWhatIsThere();
            const Clock::time_point seen = Clock::now();
            auto take = [&] {
                for (const char byte : onTheLine) {
                    transcript_.Log(line.Received(byte, seen), Transcript::Direction::In, byte);
                }
                onTheLine.clear();
            };
            for (const HostSessions::Step step :
                 hosts.Apply(reports, DeviceHolders(device, slaveFd_))) {
                waitWritable = false;
                if (step == HostSessions::Step::Began) {
                    // Answers the last host never read are not this one's.
                    tcflush(slaveFd_, TCIFLUSH);
                    line.HostArrived();
                    continue;
                }
                // All the last host wrote was on the line when its close was read: it reaches
                // the timer, but for what the line could not hold, which is lost as on a real
                // port.
                line.HostLeft();
                // What it left unread goes with it, before a next host can be told the line
                // is free (an answer may have gone out after it closed).
                tcflush(slaveFd_, TCIFLUSH);
                if (onTheLine.size() > LineService::kQueueLimit) {
                    onTheLine.resize(LineService::kQueueLimit);
                }
                take();
                {
                    std::lock_guard lock(mutex_);
                    ++sessionsEnded_;
                }
                changed_.notify_all();
            }
            take();
        }
    };

    for (;;) {
        line.Deliver(Clock::now());
        if (line.Dropped() && masterFd_ >= 0) {
            {
                // Before the close: a new terminal may get this one's number at once.
                std::lock_guard lock(mutex_);
                mapEntry_.Unplug();
            }
            CloseLine();
        }
        const Clock::time_point now = Clock::now();
        while (masterFd_ >= 0 && !waitWritable) {
            const std::optional<char> due = line.DueOut(now);
            if (!due) break;
            if (write(masterFd_, &*due, 1) != 1) {
                waitWritable = errno == EAGAIN;
                if (!waitWritable) line.Sent();  // the terminal refused it: lost
                break;
            }
            transcript_.Log(now, Transcript::Direction::Out, *due);
            line.Sent();
        }
        transcript_.Flush();

        pollfd fds[3] = {{wakeFd_, POLLIN, 0}, {watch.Fd(), POLLIN, 0}, {masterFd_, 0, 0}};
        if (line.Room() > 0) fds[2].events |= POLLIN;
        if (waitWritable) fds[2].events |= POLLOUT;
        const Clock::time_point wakeAt = line.WakeAt(/*sending=*/!waitWritable);
        const timespec wait = Until(wakeAt, Clock::now());
        const bool forever = wakeAt == Clock::time_point::max();
        const int nfds = masterFd_ >= 0 ? 3 : 1;
        if (ppoll(fds, nfds, forever ? nullptr : &wait, nullptr) < 0 && errno != EINTR) {
            StopServing(basics::Formatted(_("waiting on the line failed: %s"), std::strerror(errno)));
            return;
        }
        if (fds[0].revents & POLLIN) return;
        if (nfds < 3) continue;
        // Always before the line is read: no byte is taken ahead of its host's open.
        applyHostReports();
        if (fds[2].revents & POLLOUT) waitWritable = false;
        if (fds[2].revents & POLLIN) readInput(line.Room());
    }
}

}  // namespace sim
