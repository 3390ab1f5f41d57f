// How long a search for the timer takes with 8 candidate ports beside the connect's probe of
// one silent port, the slowest a single probe gets ("V" unanswered for 2 s, then "X" for 2 s
// more). The ports are searched side by side, so the two should be close.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/timer_search.h"
#include "link/timer_session.h"
#include "sim/pty_timer.h"
#include "tests/support/config_home.h"

namespace {

constexpr int kRounds = 3;
constexpr double kTargetRatio = 1.2;

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::unique_ptr<sim::PtyTimer> Line(const std::string& name, bool silent, int noise = 0) {
    sim::Options options;
    options.quirks.silent = silent;
    options.quirks.noiseBytes = noise;
    options.paced = true;  // a real line's 9600 baud
    auto line = std::make_unique<sim::PtyTimer>(options);
    line->MapAs(name, /*replace=*/true);
    return line;
}

}  // namespace

int main() {
    const test_support::ScopedConfigHome home;
    home.MaskEveryComPort();
    std::vector<std::unique_ptr<sim::PtyTimer>> lines;
    lines.push_back(Line("COM1", /*silent=*/true));

    // The connect's own probe on one silent port.
    std::vector<double> single;
    for (int round = 0; round < kRounds; ++round) {
        single.push_back(Seconds([] {
            timerlink::SessionOpening opening = timerlink::TimerSession::Open("COM1");
            if (opening.session) opening.session->Probe();
        }));
    }

    // Eight candidates: that silent port, three more, two timers and two noisy lines.
    for (int i = 2; i <= 4; ++i) lines.push_back(Line("COM" + std::to_string(i), true));
    for (int i = 5; i <= 6; ++i) lines.push_back(Line("COM" + std::to_string(i), false));
    for (int i = 7; i <= 8; ++i) lines.push_back(Line("COM" + std::to_string(i), false, 40));
    std::vector<double> search;
    size_t candidates = 0;
    size_t found = 0;
    for (int round = 0; round < kRounds; ++round) {
        search.push_back(Seconds([&] {
            const std::vector<CString> ports = timerlink::SearchCandidates();
            candidates = ports.size();
            found = timerlink::SearchForTimers(ports).Found().size();
        }));
    }

    const double one = Median(single);
    const double all = Median(search);
    std::printf("one silent port's probe: median %.3f s, %d rounds\n", one, kRounds);
    std::printf("search of %zu candidates (%zu timers found): median %.3f s, slowest %.3f s\n",
                candidates, found, all, *std::max_element(search.begin(), search.end()));
    std::printf("search / one probe: %.3f (target at most %.1f)\n", all / one, kTargetRatio);
    std::printf("within target: %s\n", all / one <= kTargetRatio ? "yes" : "no");
    return 0;
}
