#pragma once
// Which port is the timer on: every candidate port probed at once, each as a connect would
// probe it and no further, so the answer takes one probe's time however many ports there are.
//
// A search is only ever asked for, never made on its own. What it does to each port is the
// connect's own opening and probe, through the same session: a port another program holds,
// the kernel's console, the user's own terminal and whatever is no serial line are refused
// before a byte is written; "V" goes out, and "X" when "V" is not answered; a timer that
// answers is left as the probe left it (not in setup mode: nothing here puts it there), and
// nothing else is written. Each port is closed with its line settings as they were found.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/failure.h"
#include "link/port_description.h"
#include "platform/afx/cstring.h"

namespace timerlink {

// How one port came out of a search.
struct SearchedPort {
    CString port;
    PortDescription description;
    // The timer's two version lines; the first is empty when no timer answered.
    CString version[2];
    // Why no timer answered: the open's failure, or NoAnswer / NoReplyLine.
    FailureCase failed;

    bool Answered() const { return !version[0].IsEmpty(); }
};

struct SearchResult {
    // Every candidate, in the order searched.
    std::vector<SearchedPort> ports;
    // A stop request ended the search before every probe was over: what was not heard by
    // then counts as unanswered.
    bool stopped = false;

    std::vector<SearchedPort> Found() const;
};

// The ports a search tries and shows, in that order: USB adapters first, the others after
// them, each group in the port box's order (as text, case aside).
std::vector<CString> SearchCandidates();

// Probes every candidate side by side. `stop` is asked before every command on every port,
// from the probing threads (so it must be safe to call from any thread); the program's stop
// notice also cuts every wait short. The calling thread waits through its own wait hook, so a
// window keeps painting meanwhile.
SearchResult SearchForTimers(const std::vector<CString>& candidates,
                             const std::function<bool()>& stop = {});

// Why no timer answered on a port, in one line: the message a connect there would have shown,
// with its cause when one is known.
CString WhyNoTimer(const SearchedPort& port, const SystemView& view = {});

}  // namespace timerlink
