#pragma once
// Putting a race setup on a timer, as `zelvora-cli apply` and the window's Open Setup both do:
// a setter only for each setting that differs from what the timer holds, in the file's order
// of settings, then one read-back for them all. The sentences are shared as well, so that the
// window's question and warning say what a dry run and an apply print.

#include <optional>
#include <string>
#include <vector>

#include "link/setting_values.h"
#include "link/timer_session.h"
#include "platform/basics/translation.h"

namespace timerlink {

// English here; shown through the catalog where they are printed.
inline constexpr const char* kDryRunLine = N_("Dry run: nothing is sent to the timer.");
inline constexpr const char* kNothingToChange =
    N_("Nothing to change: the timer holds these settings.");

// The changes of `wanted` that the timer does not hold yet, in their order.
std::vector<Change> Differing(const std::vector<Change>& wanted, const TimerSettings& held);

// One change as a dry run tells it: "timeout 5 -> 20", "unknown" for a value not read.
std::string ChangeLine(const Change& change, const TimerSettings& before);

// Sends the change's one setter; false when a lanes setter was not echoed.
bool SendChange(TimerSession& session, const Change& change);
// Sends each change's setter in order, none once the session has ended; false when a lanes
// setter was not echoed.
bool SendChanges(TimerSession& session, const std::vector<Change>& changes);

// The changes of `wanted` the timer did not take: the read-back `after` differs, or the lanes
// setter was not echoed.
std::vector<Change> NotTaken(const std::vector<Change>& wanted, const TimerSettings& after,
                             bool lanesEchoed);
// Why the read-back shows a change not taken: "The timer did not take timeout 20: it holds
// 30."; none when it shows the change held (a lanes setter not echoed is told on its own).
std::optional<std::string> NotTakenLine(const Change& change, const TimerSettings& after);

}  // namespace timerlink
