#pragma once
// zelvora-cli run as a separate process, as a shell runs it: arguments in; stdout, stderr and
// the exit status out. The environment is this process's (so a ScopedConfigHome applies).

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/program_copy.h"

namespace cli_test {

struct CliResult {
    int status = -1;  // the exit status; -1 when it was ended by a signal or never waited for
    std::string out;
    std::string err;
};

// Who the program runs as, when not as this process's user: the test must be root to switch.
// That user runs a copy of the program in a folder of its own that anyone can reach.
struct CliUser {
    uid_t uid;
    gid_t gid;
};

// The status of a program that could not be run as the user asked for.
inline constexpr int kCannotSwitchUser = 200;

class CliProcess {
  public:
    // `openFiles`, when given, limits the descriptors the program may hold (RLIMIT_NOFILE).
    // `input`, when given, is all the program reads on its standard input (a few KB at most);
    // otherwise it reads this process's.
    explicit CliProcess(const std::vector<std::string>& arguments,
                        std::optional<CliUser> user = std::nullopt,
                        std::optional<unsigned> openFiles = std::nullopt,
                        const std::optional<std::string>& input = std::nullopt);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    void Signal(int signal) const;
    // Closes this end of both output pipes, as a reader that goes away does (`| head -1`): the
    // program's next write to them fails. Wait() then collects the status alone.
    void CloseOutput();
    // Collects the output until the program ends (killing it after 20 s) and its status.
    CliResult Wait();

  private:
    // What another user runs: a copy that user can reach, wherever the build folder is.
    std::unique_ptr<test_support::ProgramCopyForAnyone> copy_;
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

// Starts the program and waits for it.
CliResult RunCli(const std::vector<std::string>& arguments);
CliResult RunCliAs(CliUser user, const std::vector<std::string>& arguments);
CliResult RunCliWithOpenFiles(unsigned openFiles, const std::vector<std::string>& arguments);
CliResult RunCliWithInput(const std::string& input, const std::vector<std::string>& arguments);

}  // namespace cli_test
