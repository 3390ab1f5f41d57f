/*
 * Looks for timers by probing every candidate port at once, one thread per port, and gathers what
 * each said. SearchCandidates orders the ports USB first, then by name. SearchForTimers gives each
 * probe its own slot in the result, so threads never share a SearchedPort, and waits through a
 * Countdown that signals an eventfd when the last probe ends. Each probe's trace records are
 * captured on its thread and written only after all are joined, followed by one outcome note per
 * port.
 */
#include "link/timer_search.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

#include "link/line_trace_record.h"
#include "link/serial_line.h"
#include "link/timer_session.h"
#include "platform/basics/ascii.h"
#include "platform/basics/owned_fd.h"
#include "platform/comm/kernel_wait.h"
#include "platform/comm/stop_notice.h"

namespace timerlink {
namespace {

// One port's probe, as Connect begins: the open with all its refusals, then "V" and "X".
// True when a stop request cut it short.
bool ProbePort(SearchedPort& searched, const std::function<bool()>& stop) {
    // A port that cannot be opened keeps the opening's failure and returns false, so a stop during
    // the open is not reported from here.
    SessionOpening opening = TimerSession::Open(searched.port, stop);
    if (!opening.session) {
        searched.failed = opening.failed;
        return false;
    }
    TimerSession& session = *opening.session;
    searched.version[0] = session.Probe();
    if (searched.Answered()) {
        searched.version[1] = session.ReadVersionLine();
        // The timer answered the probe and was asked nothing else: it has nothing to leave.
        session.EndAsProbed();
    } else {
        // No answer: the failure is built from the stray bytes the session saw instead.
        searched.failed.failure = Unanswered(session.StrayBytes());
    }
    return session.Stopped();
}

std::string Names(const std::vector<CString>& ports) {
    std::string names;
    // Joins the names with ", "; an empty list gives an empty string.
    for (const CString& port : ports) names += (names.empty() ? "" : ", ") + std::string(port.Text());
    return names;
}

std::string Outcome(const SearchedPort& searched) {
    const std::string port(searched.port.Text());
    if (searched.Answered())
        return port + ": a timer answered \"" + std::string(searched.version[0].Text()) + "\"";
    return port + ": " + std::string(WhyNoTimer(searched).Text());
}

// Wakes the waiting thread once the last probe is over.
class Countdown {
  public:
    // The eventfd is nonblocking and closed on exec; when it cannot be made, done_ is negative and
    // Wait spins on yield instead.
    explicit Countdown(size_t count) : left_(count), done_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    void Finished() {
        // Only the call that brings the count to zero writes; the 1 written makes the eventfd
        // readable, which ends the wait.
        if (--left_ != 0 || done_.get() < 0) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(done_.get(), &one, sizeof one);
    }
    // Through the thread's wait hook: a window waiting here keeps painting.
    void Wait() {
        // left_ is checked again after each wake, so a wake for any other reason just waits again;
        // with no candidates the loop never runs.
        while (left_ != 0) {
            if (done_.get() < 0) {
                std::this_thread::yield();
                continue;
            }
            comm::WaitForDevice(done_.get(), POLLIN, std::nullopt, comm::OnStop::kWaitOn);
        }
    }

  private:
    std::atomic<size_t> left_;
    basics::OwnedFd done_;
};

}  // namespace

// The ports that answered, copied in candidate order.
std::vector<SearchedPort> SearchResult::Found() const {
    std::vector<SearchedPort> found;
    std::copy_if(ports.begin(), ports.end(), std::back_inserter(found),
                 [](const SearchedPort& port) { return port.Answered(); });
    return found;
}

std::vector<CString> SearchCandidates() {
    struct Candidate {
        CString port;
        bool usb;
    };
    std::vector<Candidate> candidates;
    for (const CString& port : DiscoverPorts())
        candidates.push_back({port, DescribePortName(std::string(port.Text())).identity.usb});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         // USB ports first, then by name without regard to case; stable_sort keeps
                         // the discovery order among names that compare equal.
                         if (a.usb != b.usb) return a.usb;
                         return basics::CompareNoCase(a.port.Text(), b.port.Text()) < 0;
                     });
    std::vector<CString> ports;
    for (const Candidate& candidate : candidates) ports.push_back(candidate.port);
    return ports;
}

SearchResult SearchForTimers(const std::vector<CString>& candidates,
                             const std::function<bool()>& stop) {
    SearchResult result;
    // The slots are made before any thread starts and never resized, so each thread's reference
    // into result.ports stays valid.
    result.ports.resize(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) result.ports[i].port = candidates[i];
    const bool tracing = trace::Active();
    if (tracing)
        trace::RecordNote(trace::Clock::now(), "find",
                          "probing " + std::to_string(candidates.size()) +
                              " ports side by side: " + Names(candidates));

    // Each probe's records are kept apart and written whole once all are in.
    std::vector<std::string> records(candidates.size());
    std::atomic<bool> stopped{false};
    Countdown countdown(candidates.size());
    // The capture is scoped so its records are taken before Finished; the count reaches zero only
    // after every record slot is written.
    auto probe = [&](size_t i) {
        {
            trace::ThreadCapture capture;
            // stopped is atomic because several probe threads may set it at once.
            if (ProbePort(result.ports[i], stop)) stopped = true;
            records[i] = capture.Take();
        }
        countdown.Finished();
    };
    std::vector<std::thread> threads;
    threads.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        try {
            threads.emplace_back(probe, i);
        } catch (const std::system_error&) {
            probe(i);  // no thread to be had: this one waits its turn here
        }
    }
    // Wait returns once every probe has called Finished; join then reaps threads that have nothing
    // left to do but exit.
    countdown.Wait();
    for (std::thread& thread : threads) thread.join();

    // A raised stop notice counts even when no probe saw the stop.
    result.stopped = stopped || comm::StopNoticeRaised();
    for (SearchedPort& searched : result.ports)
        searched.description = DescribePortName(std::string(searched.port.Text()));
    if (tracing) {
        // Records go out whole in candidate order, whichever probe finished first, so no two
        // probes' lines interleave.
        for (const std::string& record : records) trace::WriteCaptured(record);
        const auto now = trace::Clock::now();
        for (const SearchedPort& searched : result.ports)
            trace::RecordNote(now, "find", Outcome(searched));
        if (result.stopped) trace::RecordNote(now, "find", "stopped on request");
    }
    return result;
}

CString WhyNoTimer(const SearchedPort& port, const SystemView& view) {
    const FailureText text = Tell(port.failed, port.port, view);
    if (text.cause.IsEmpty()) return text.firstLine;
    const std::string first(text.firstLine.Text());
    // A first line already ending in "." or "!" gets only a space before the cause; any other gets
    // ". ": "Port busy" with the cause "Close it" gives "Port busy. Close it".
    const bool ended = !first.empty() && (first.back() == '.' || first.back() == '!');
    return text.firstLine + (ended ? " " : ". ") + text.cause;
}

}  // namespace timerlink
