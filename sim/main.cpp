// zelvora-sim: a race timer at the far end of a pseudo-terminal (or of a serial adapter's
// socket), for trying the program without hardware.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

#include "platform/basics/config_home.h"
#include "platform/basics/shown_text.h"
#include "program_info/program_info.h"
#include "sim/command_line.h"
#include "sim/pty_timer.h"
#include "sim/socket_timer.h"
#include "sim/state_file.h"
#include "platform/basics/translation.h"

namespace {
constexpr const char* kProgram = "zelvora-sim";

// The timer on a socket publishes no port name; the socket's far end going away ends the
// simulator as a hang-up would.
int ServeSocket(const sim::CommandLine& line, const sigset_t& stopSignals) {
    try {
        const std::string& path = line.socketPath;
        sim::SocketTimer timer(path, line.options, [&path](const std::string& why) {
            std::cerr << kProgram << ": " << basics::ShownText(path) << ": "
                      << basics::ShownText(why) << "\n";
            kill(getpid(), SIGHUP);
        });
        std::printf("%s\n", basics::ShownText(path).c_str());
        std::fflush(stdout);
        int received = 0;
        sigwait(&stopSignals, &received);
    } catch (const std::exception& error) {
        std::cerr << kProgram << ": " << basics::ShownText(error.what()) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    basics::StartTranslations(kProgram);
    const sim::CommandLine line = sim::ParseCommandLine(argc, argv);
    // As GNU programs do, --help and --version met before a fault in the line are obeyed.
    if (line.help) {
        std::cout << sim::Usage(kProgram);
        return 0;
    }
    if (line.version) {
        std::cout << program_info::VersionText(kProgram);
        return 0;
    }
    if (!line.error.empty()) {
        std::cerr << program_info::UsageErrorText(kProgram, line.error);
        return program_info::kUsageError;
    }

    // Blocked before the serving thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    if (!line.options.stateFile.empty()) {
        const std::string why = sim::WhyStateFileIsUnusable(line.options.stateFile);
        if (!why.empty()) {
            std::cerr << kProgram << ": "
                      << basics::Formatted(_("cannot keep the settings in '%s': %s"),
                                           basics::ShownText(line.options.stateFile).c_str(),
                                           basics::ShownText(why).c_str())
                      << "\n";
            return program_info::kUsageError;
        }
    }
    if (!line.socketPath.empty()) return ServeSocket(line, stopSignals);

    // Looked at before anything is made (a transcript file, say), and again when publishing.
    const auto refuse = [&](const std::string& why) {
        std::cerr << kProgram << ": "
                  << basics::Formatted(_("%s is taken: %s."), basics::ShownText(line.portName).c_str(),
                                       basics::ShownText(why).c_str())
                  << "\n"
                  << _("Nothing was changed. Choose another name with --port, or take this one "
                       "with --replace.")
                  << "\n";
        return 1;
    };
    if (const auto directory = basics::PortMapDirectory(); directory && !line.replaceEntry) {
        const std::string why = sim::WhyEntryIsTaken(*directory / line.portName);
        if (!why.empty()) return refuse(why);
    }

    try {
        sim::PtyTimer timer(line.options);
        timer.MapAs(line.portName, line.replaceEntry);
        // The ready line: a newline in the name must not make two of it.
        std::printf("%s %s\n", basics::ShownText(line.portName).c_str(),
                    basics::ShownText(timer.DevicePath()).c_str());
        std::fflush(stdout);
        int received = 0;
        sigwait(&stopSignals, &received);
    } catch (const sim::EntryTaken& taken) {
        return refuse(taken.what());
    } catch (const std::exception& error) {
        std::cerr << kProgram << ": " << basics::ShownText(error.what()) << "\n";
        return 1;
    }
    return 0;
}
