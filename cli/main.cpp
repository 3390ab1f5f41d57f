// zelvora-cli: the timer set up from a shell, over the same link as the window.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/completion.h"
#include "cli/run.h"
#include "link/line_trace.h"
#include "link/settings_file.h"
#include "platform/basics/shown_text.h"
#include "platform/comm/stop_notice.h"
#include "program_info/program_info.h"
#include "platform/basics/translation.h"

namespace {

volatile sig_atomic_t stopSignal = 0;

void NoteStop(int signal) {
    stopSignal = signal;
    comm::RaiseStopNotice();
}

// Ctrl+C, a kill or a closed terminal cuts the wait for the timer's reply short, then the
// timer is taken out of setup mode before the program ends.
void CatchStopSignals() {
    comm::PrepareStopNotice();
    struct sigaction action {};
    action.sa_handler = NoteStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    // A reader that goes away (`zelvora-cli show | head -1`) must not end the program before
    // the timer is let go: a write to it fails instead, and the release still happens.
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
    // Asked by the shell's completion script, never by a person: not in --help. Its words are
    // the program's own and never translated.
    if (argc > 1 && std::string_view(argv[1]) == "--complete") {
        const std::vector<std::string_view> words(argv + 2, argv + argc);
        cli::PrintCompletion(std::cout, cli::Complete(words, cli::PortNamesInOrder()));
        return cli::kDone;
    }
    basics::StartTranslations("zelvora-cli");
    cli::Arguments arguments = cli::ReadArguments(argc, argv);
    if (arguments.help) {
        std::cout << cli::Usage();
        return cli::kDone;
    }
    if (arguments.version) {
        std::cout << program_info::VersionText("zelvora-cli");
        return cli::kDone;
    }
    if (!arguments.error.empty()) {
        std::cerr << program_info::UsageErrorText("zelvora-cli", arguments.error);
        return cli::kUsageError;
    }
    // The whole settings file is checked before anything else is opened: a trace or a port.
    if (arguments.command == cli::Command::Apply) {
        timerlink::SettingsFileReading file = timerlink::ReadSettingsFile(arguments.settingsFile);
        for (const std::string& problem : file.problems)
            std::cerr << "zelvora-cli: " << problem << '\n';
        if (!file.problems.empty()) return cli::kUsageError;
        arguments.changes = std::move(file.changes);
    }
    CatchStopSignals();
    // A trace the environment asks for is opened here too, so that one that cannot be written
    // is refused before the port is opened, as --trace FILE is.
    const char* traceVariable = std::getenv(timerlink::kTraceVariable);
    const std::string trace = !arguments.traceFile.empty() ? arguments.traceFile
                              : traceVariable != nullptr   ? traceVariable
                                                           : "";
    if (std::string why; !trace.empty() && !timerlink::StartLineTrace(trace, "zelvora-cli", &why)) {
        std::cerr << "zelvora-cli: "
                  << basics::Formatted(_("cannot append to the trace file '%s': %s"),
                                       basics::ShownText(trace).c_str(),
                                       basics::ShownText(why).c_str())
                  << "\n";
        return cli::kUsageError;
    }
    const int status = cli::Run(arguments, std::cout, std::cerr, [] { return stopSignal != 0; });
    timerlink::StopLineTrace();
    // Killed by a signal, as a shell expects to see it: 128 and the signal's number.
    if (status == cli::kStopped || stopSignal != 0) return 128 + stopSignal;
    return status;
}
