#include "cli/run.h"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/report.h"
#include "link/cause_finder.h"
#include "link/failure.h"
#include "link/port_description.h"
#include "link/serial_line.h"
#include "link/setup_changes.h"
#include "link/stored_port.h"
#include "link/timer_search.h"
#include "link/timer_session.h"
#include "platform/afx/profile_store.h"
#include "platform/basics/ascii.h"
#include "platform/basics/config_home.h"
#include "platform/basics/shown_text.h"
#include "platform/basics/translation.h"
#include "platform/comm/port_map.h"
#include "program_info/program_info.h"

namespace cli {
namespace {

using timerlink::Change;

// A device path given as the port is taken as it is; any other name may be in the user's port
// map.
bool IsDevicePath(const std::string& port) {
    return port.find('/') != std::string::npos;
}

// A warning goes on with the run: it says what was passed over and why.
void Warn(std::ostream& err, const std::string& text) {
    err << "zelvora-cli: " << _("warning: ") << basics::ShownText(text) << '\n';
}

// The window's store: read to find the port it last connected on, and never written here. One
// that is there but cannot be read is told, rather than taken for a store without a port.
std::string StoredPort(std::ostream& err) {
    const timerlink::StoreLocation& at = timerlink::kStoredPort;
    const auto store = afx::ProfileStorePath(at.company, at.program);
    if (const auto problem = afx::StoreReadProblem(store))
        Warn(err, basics::Formatted(_("cannot read the window's store %s: %s"),
                                    store.string().c_str(), problem->c_str()));
    return afx::ReadProfileValue(store, at.section, at.value).value_or("");
}

// Names the user gave ports are in the port map folder; one that cannot be read leaves only
// the built-in names, which is told once, where a name is looked up.
void CheckPortMap(std::ostream& err) {
    const auto problem = comm::PortMapProblem();
    if (!problem) return;
    Warn(err, basics::Formatted(_("cannot read the port map folder %s: %s; only the built-in names "
                                  "COM1 to COM128 are known"),
                                basics::PortMapDirectory()->string().c_str(), problem->c_str()));
}

// One line of a message. Each begins with the program's name, so that a script's log tells
// who said it; what the timer or the user put into it is shown escaped, so that a newline in
// a port name cannot start a line of its own.
void Say(std::ostream& err, std::string_view line) {
    err << "zelvora-cli: " << basics::ShownText(line) << '\n';
}

int ListPorts(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    std::vector<PortEntry> ports;
    for (const std::string& port : PortNamesInOrder())
        ports.push_back({port, timerlink::DescribePortName(port)});
    PrintPorts(out, ports, arguments.json);
    // An empty list on its own reads like a program that did nothing.
    if (ports.empty()) Say(err, _("no port found"));
    return kDone;
}

std::string Listed(const std::vector<std::string>& names) {
    std::string list;
    for (size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? _(" and ") : ", ") + names[i];
    return list;
}

// Every port probed at once; the ports where a timer answered. Says why not on each port when
// none did.
struct Search {
    timerlink::SearchResult result;
    std::vector<FoundTimer> found;
};

Search SearchPorts(std::ostream& err, const std::function<bool()>& stop) {
    CheckPortMap(err);
    Search search;
    const std::vector<CString> candidates = timerlink::SearchCandidates();
    search.result = timerlink::SearchForTimers(candidates, stop);
    for (const timerlink::SearchedPort& port : search.result.Found())
        search.found.push_back(
            {std::string(port.port.Text()),
             port.description,
             {std::string(port.version[0].Text()), std::string(port.version[1].Text())}});
    if (search.result.stopped || !search.found.empty()) return search;
    if (candidates.empty()) {
        Say(err, _("no port found"));
        return search;
    }
    Say(err, _("No timer answered on any port:"));
    for (const timerlink::SearchedPort& port : search.result.ports)
        Say(err,
            std::string(port.port.Text()) + ": " + std::string(timerlink::WhyNoTimer(port).Text()));
    return search;
}

int FindTimers(const Arguments& arguments, std::ostream& out, std::ostream& err,
               const std::function<bool()>& stop) {
    const Search search = SearchPorts(err, stop);
    if (search.result.stopped) return kStopped;
    PrintFound(out, search.found, arguments.json);
    return search.found.empty() ? kNoSuchPort : kDone;
}

// --port auto: the one port a search finds a timer on; a status to end with when there is
// not exactly one.
std::variant<std::string, int> FoundPort(std::ostream& err, const std::function<bool()>& stop) {
    const Search search = SearchPorts(err, stop);
    if (search.result.stopped) return kStopped;
    if (search.found.empty()) return kNoSuchPort;
    if (search.found.size() == 1) return search.found.front().port;
    std::vector<std::string> names;
    for (const FoundTimer& timer : search.found) names.push_back(timer.port);
    Say(err, basics::Formatted(_("Timers answered on %s; name the one to use with --port NAME."),
                               Listed(names).c_str()));
    return kUsageError;
}

// Whether the read-back shows the value `set` asked for; says what it shows otherwise.
bool TakenBySet(const Change& change, const timerlink::TimerSettings& settings, std::string& held) {
    switch (change.setting) {
        case Change::Setting::Timeout:
            held = settings.timeout ? "timeout " + std::to_string(*settings.timeout)
                                    : _("no valid timeout");
            break;
        case Change::Setting::Lanes:
            held = settings.Lanes() ? "lanes " + timerlink::LanesText(*settings.Lanes())
                                    : _("no valid lanes");
            break;
        case Change::Setting::Mode:
            held = settings.ModeOf(change.mode).text.Text();
            break;
    }
    return timerlink::Holds(change, settings);
}

class TimerRun {
  public:
    TimerRun(const Arguments& arguments, std::string port, std::ostream& out, std::ostream& err,
             const std::function<bool()>& stop)
        : arguments_(arguments), port_(std::move(port)), out_(out), err_(err), stop_(stop) {}

    int Carry() {
        timerlink::SessionOpening opening = timerlink::TimerSession::Open(port_.c_str(), stop_);
        if (!opening.session) return Failed(opening.failed);
        description_ = timerlink::DescribeDevice(opening.session->Device());
        // The session's end lets the timer go and closes the port.
        return Converse(*opening.session);
    }

  private:
    // The one table from what failed to the exit status that tells it.
    static int StatusOf(timerlink::Failure failure) {
        using timerlink::Failure;
        switch (failure) {
            case Failure::PortBusy:
                return kPortBusy;
            case Failure::PermissionDenied:
                return kPermissionDenied;
            case Failure::NoSuchPort:
            case Failure::CannotOpen:
                return kNoSuchPort;
            case Failure::NotSerial:
            case Failure::NoAnswer:
            case Failure::NoReplyLine:
            case Failure::SetupNotConfirmed:
                return kNoAnswer;
            case Failure::LanesNotSet:
                return kNotTaken;
            case Failure::LineLost:
                break;
        }
        return kLineLost;
    }

    // Tells the failure and gives its exit status.
    int Failed(const timerlink::FailureCase& failed) {
        Tell(timerlink::Tell(failed, port_.c_str()));
        return StatusOf(failed.failure);
    }
    int Failed(timerlink::Failure failure) {
        return Failed(timerlink::FailureCase{failure, 0, {}});
    }

    // No reply came where one was due: whether any bytes came tells a silent line from a noisy
    // one.
    int NotAnswered(const timerlink::TimerSession& session) {
        return Failed(timerlink::Unanswered(session.StrayBytes()));
    }

    int Converse(timerlink::TimerSession& session) {
        const bool answered = session.Connect();
        if (const int end = Ended(session); end != kDone) return end;
        if (!answered) return NotAnswered(session);
        if (!session.SetupConfirmed())
            Tell(timerlink::Tell(timerlink::Failure::SetupNotConfirmed, port_.c_str()));

        if (arguments_.command == Command::Apply) return ApplyFile(session);

        int status = kDone;
        if (arguments_.command == Command::Set) {
            const bool echoed = timerlink::SendChange(session, arguments_.changes.front());
            if (const int end = Ended(session); end != kDone) return end;
            if (!echoed) status = Failed(timerlink::Failure::LanesNotSet);
        }

        TimerReport report = Connected(session);
        report.settings = session.ReadSettings();
        if (const int end = Ended(session); end != kDone) return end;
        PrintSettings(out_, report, arguments_.json);

        if (!report.settings.anyReply) return NotAnswered(session);
        std::string held;
        if (arguments_.command == Command::Set && status == kDone &&
            !TakenBySet(arguments_.changes.front(), report.settings, held)) {
            Say(err_, basics::Formatted(_("The timer did not take the change: it holds %s."),
                                        held.c_str()));
            status = kNotTaken;
        }
        // What was shown is all the timer told: a show that misses any of it did not succeed.
        if (arguments_.command == Command::Show) {
            const std::vector<std::string> unread = report.settings.Unread();
            if (!unread.empty())
                Say(err_, basics::Formatted(_("Not read from the timer: %s."),
                                            CommaListed(unread).c_str()));
            if (!unread.empty() || !session.SetupConfirmed()) status = kNoAnswer;
        }
        return status;
    }

    TimerReport Connected(const timerlink::TimerSession& session) const {
        TimerReport report{port_, description_, {}, session.SetupConfirmed(), {}};
        report.version[0] = session.VersionFirstLine();
        report.version[1] = session.VersionSecondLine();
        return report;
    }

    // A setter only for each setting that differs from what the timer holds, then one
    // read-back for them all; a dry run stops before the first setter.
    int ApplyFile(timerlink::TimerSession& session) {
        AppliedReport report{Connected(session), {}, {}, {}, arguments_.dryRun};
        report.timer.settings = session.ReadSettings();
        if (const int end = Ended(session); end != kDone) return end;
        if (!report.timer.settings.anyReply) return NotAnswered(session);
        report.after = report.timer.settings;
        report.changed = timerlink::Differing(arguments_.changes, report.timer.settings);
        bool lanesEchoed = true;
        if (arguments_.dryRun) {
            for (const Change& change : report.changed) timerlink::Apply(change, report.after);
        } else {
            lanesEchoed = timerlink::SendChanges(session, report.changed);
            if (const int end = Ended(session); end != kDone) return end;
        }
        if (!lanesEchoed) Tell(timerlink::Tell(timerlink::Failure::LanesNotSet, port_.c_str()));
        if (!report.dryRun && !report.changed.empty()) {
            report.after = session.ReadSettings();
            if (const int end = Ended(session); end != kDone) return end;
        }
        report.notTaken = timerlink::NotTaken(arguments_.changes, report.after, lanesEchoed);
        PrintApplied(out_, report, arguments_.json);
        if (!report.after.anyReply) return NotAnswered(session);
        for (const Change& change : report.notTaken)
            if (const auto line = timerlink::NotTakenLine(change, report.after)) Say(err_, *line);
        return report.notTaken.empty() ? kDone : kNotTaken;
    }

    static std::string CommaListed(const std::vector<std::string>& names) {
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
        return list;
    }

    void Tell(const timerlink::FailureText& text) {
        Say(err_, text.firstLine.Text());
        if (!text.cause.IsEmpty()) Say(err_, text.cause.Text());
    }

    // Whether the conversation has to end here: the line was lost, or the run was stopped.
    int Ended(const timerlink::TimerSession& session) {
        if (session.Lost()) {
            Tell(timerlink::Tell(timerlink::Failure::LineLost, session.LinePort()));
            return StatusOf(timerlink::Failure::LineLost);
        }
        return session.Stopped() ? kStopped : kDone;
    }

    const Arguments& arguments_;
    std::string port_;
    timerlink::PortDescription description_;
    std::ostream& out_;
    std::ostream& err_;
    const std::function<bool()>& stop_;
};

}  // namespace

std::vector<std::string> PortNamesInOrder() {
    std::vector<std::string> names;
    for (const CString& name : timerlink::DiscoverPorts()) names.emplace_back(name.Text());
    // Numbered names in their numbers' order (COM2 before COM10), as a person reads a list.
    std::sort(names.begin(), names.end(), basics::NaturalLess);
    return names;
}

int Run(const Arguments& arguments, std::ostream& out, std::ostream& err,
        const std::function<bool()>& stop) {
    // Every name this run looks up sees the port map as it was read here, once; a device path
    // given as the port needs no map at all.
    std::optional<comm::PortMapReading> portMap;
    if (!IsDevicePath(arguments.port)) portMap.emplace();
    if (arguments.command == Command::Ports) {
        CheckPortMap(err);
        return ListPorts(arguments, out, err);
    }
    if (arguments.command == Command::Find) return FindTimers(arguments, out, err, stop);
    std::string port = arguments.port.empty() ? StoredPort(err) : arguments.port;
    if (port == kAutoPort) {
        const std::variant<std::string, int> found = FoundPort(err, stop);
        if (const int* status = std::get_if<int>(&found)) return *status;
        port = std::get<std::string>(found);
    } else if (!IsDevicePath(port)) {
        CheckPortMap(err);
    }
    if (port.empty()) {
        err << program_info::UsageErrorText(
            "zelvora-cli", _("no port given and none stored by the window; use --port NAME"));
        return kUsageError;
    }
    return TimerRun(arguments, port, out, err, stop).Carry();
}

}  // namespace cli
