// The setters of setup_changes.h, apart from its words and rules: those need no line, and
// what only prints or checks a setup (the fuzz targets) links without the session.

#include "link/setup_changes.h"

namespace timerlink {

bool SendChange(TimerSession& session, const Change& change) {
    switch (change.setting) {
        case Change::Setting::Timeout:
            session.SetTimeout(change.timeout);  // the read-back that follows tells
            return true;
        case Change::Setting::Mode:
            session.SetMode(change.mode, change.flag);
            return true;
        case Change::Setting::Lanes:
            break;
    }
    return session.SetLanes(change.lanes);
}

bool SendChanges(TimerSession& session, const std::vector<Change>& changes) {
    bool lanesEchoed = true;
    for (const Change& change : changes) {
        if (session.Ended()) break;
        if (!SendChange(session, change)) lanesEchoed = false;
    }
    return lanesEchoed;
}

}  // namespace timerlink
