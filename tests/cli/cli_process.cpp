/*
 * Runs the command-line program as a child process, with its stdout and stderr on pipes and, when
 * asked, a given standard input, another user or a descriptor limit. The constructor uses fork and
 * execve when the child must change its user or a limit, and posix_spawn otherwise. Signal,
 * CloseOutput, Wait and the destructor share the pid and the two read ends. Wait reads both pipes,
 * reaps the child and sets pid_ to -1, so the destructor does not kill it a second time. Each Run
 * function builds a process and waits for it at once.
 */
#include "tests/cli/cli_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

extern char** environ;

namespace cli_test {

CliProcess::CliProcess(const std::vector<std::string>& arguments, std::optional<CliUser> user,
                       std::optional<unsigned> openFiles, const std::optional<std::string>& input) {
    // copy_ is made first so that argv[0] below is the copy's path, which the other user can
    // reach.
    if (user) copy_ = std::make_unique<test_support::ProgramCopyForAnyone>(ZELVORA_CLI_PATH);
    int outPipe[2];
    int errPipe[2];
    int inPipe[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe ends out of the program. A dup2 copy does not carry the flag, so
    // only the duplicated standard descriptors survive the exec.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0 ||
        (input && pipe2(inPipe, O_CLOEXEC) != 0))
        throw std::runtime_error("pipe");
    std::vector<std::string> args = arguments;
    args.insert(args.begin(), copy_ ? copy_->Path().string() : ZELVORA_CLI_PATH);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must outlive the spawn or exec.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int failed = 0;
    if (user || openFiles) {
        // posix_spawn cannot change the user or a limit; the child calls only what is safe
        // after a fork.
        pid_ = fork();
        if (pid_ == 0) {
            dup2(outPipe[1], STDOUT_FILENO);
            dup2(errPipe[1], STDERR_FILENO);
            if (openFiles) {
                // Counted from the three standard ones: whatever the test runner left open
                // does not go along.
                close_range(3, ~0U, 0);
                const rlimit limit{*openFiles, *openFiles};
                // A failed limit ends the child with 127, the same status as a failed exec.
                if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(127);
            }
            // Groups and gid are dropped before the uid, because a process that has given up root
            // can no longer change them.
            if (user &&
                (setgroups(0, nullptr) != 0 || setresgid(user->gid, user->gid, user->gid) != 0 ||
                 setresuid(user->uid, user->uid, user->uid) != 0))
                _exit(kCannotSwitchUser);
            execve(argv[0], argv.data(), environ);
            _exit(127);
        }
        // fork returns -1 on failure and posix_spawn returns an error number, so failed is nonzero
        // on either failure.
        failed = pid_ < 0;
    } else {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
        if (input) posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
        failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Closing the parent's copies of the write ends lets Wait see end of file once the program's
    // own copies close.
    close(outPipe[1]);
    close(errPipe[1]);
    if (input) {
        close(inPipe[0]);
        // Fits the pipe's buffer, so the write is done before the program reads any of it.
        const ssize_t written = failed == 0 ? write(inPipe[1], input->data(), input->size()) : 0;
        close(inPipe[1]);
        // A short write kills and reaps the child, so the throw leaves no running process behind.
        if (failed == 0 && written != static_cast<ssize_t>(input->size())) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            failed = -1;
        }
    }
    out_ = outPipe[0];
    err_ = errPipe[0];
    if (failed != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + args[0]);
    }
}

CliProcess::~CliProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
}

void CliProcess::Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
}

void CliProcess::CloseOutput() {
    for (int* fd : {&out_, &err_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

CliResult CliProcess::Wait() {
    CliResult result;
    // Example: if the program ends after 3 s, left reaches poll as about 17000 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    // After CloseOutput both descriptors are -1, so open is 0 and the loop is skipped. poll also
    // ignores a negative fd.
    int open = (out_ >= 0 ? 1 : 0) + (err_ >= 0 ? 1 : 0);
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // poll returns 0 when the time runs out. An error from poll also ends the wait with a
        // kill.
        if (left <= 0 || poll(fds, 2, static_cast<int>(left)) <= 0) {
            kill(pid_, SIGKILL);  // hung: the status then says it was killed
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char chunk[4096];
            // A return of 0 is end of file. An error also retires that pipe, so the loop ends.
            const ssize_t n = read(fds[i].fd, chunk, sizeof(chunk));
            if (n > 0) {
                texts[i]->append(chunk, static_cast<size_t>(n));
            } else {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // If the program was killed by a signal or waitpid fails, status stays -1.
    if (waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    pid_ = -1;
    return result;
}

CliResult RunCli(const std::vector<std::string>& arguments) {
    return CliProcess(arguments).Wait();
}

CliResult RunCliAs(CliUser user, const std::vector<std::string>& arguments) {
    return CliProcess(arguments, user).Wait();
}

CliResult RunCliWithInput(const std::string& input, const std::vector<std::string>& arguments) {
    return CliProcess(arguments, std::nullopt, std::nullopt, input).Wait();
}

CliResult RunCliWithOpenFiles(unsigned openFiles, const std::vector<std::string>& arguments) {
    return CliProcess(arguments, std::nullopt, openFiles).Wait();
}

}  // namespace cli_test
