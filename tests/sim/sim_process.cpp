/*
 * Starts zelvora-sim as a child process for tests, with one of its output streams piped back to
 * the caller. Spawn builds the argument list and the pipe. RunToEnd reads the child's stderr until
 * the pipe closes or a 5 s deadline passes, then reaps the child. SimProcess reads stdout only up
 * to the first newline and leaves the child running until Stop or the destructor sends a signal
 * and reaps it. ExitStatus turns either ending into a plain exit code, or -1.
 */
#include "tests/sim/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

extern char** environ;

namespace sim_test {

namespace {

// Starts zelvora-sim with `stream` going into a pipe; returns the pipe's reading end.
int Spawn(const std::vector<std::string>& arguments, int stream, pid_t& pid) {
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 action gives the child a copy of
    // the write end without that flag, so only `stream` stays open there.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], stream);
    std::vector<std::string> args = arguments;
    args.insert(args.begin(), ZELVORA_SIM_PATH);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed, or read would never see end of file after
    // the child exits.
    close(pipeFds[1]);
    if (failed != 0) {
        close(pipeFds[0]);
        pid = -1;
        throw std::runtime_error("cannot start " + args[0]);
    }
    return pipeFds[0];
}

int ExitStatus(pid_t pid) {
    int status = 0;
    // A child ended by a signal, as after Stop(SIGKILL), reports -1 just like a failed wait.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

FinishedRun RunToEnd(const std::vector<std::string>& arguments) {
    pid_t pid = -1;
    const int errors = Spawn(arguments, STDERR_FILENO, pid);
    FinishedRun run{-1, {}};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{errors, POLLIN, 0};
        char buffer[256];
        // On the deadline or a poll failure the child is killed, so the blocking waitpid below
        // still returns.
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t count = read(errors, buffer, sizeof buffer);
        if (count <= 0) break;
        run.errorOutput.append(buffer, static_cast<size_t>(count));
    }
    close(errors);
    run.status = ExitStatus(pid);
    return run;
}

SimProcess::SimProcess(const std::vector<std::string>& arguments) {
    output_ = Spawn(arguments, STDOUT_FILENO, pid_);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Reads one byte at a time so nothing after the newline is taken from the pipe; the loop ends
    // once the last byte read is '\n'.
    while (readyLine_.empty() || readyLine_.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{output_, POLLIN, 0};
        char byte = 0;
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0 ||
            read(output_, &byte, 1) != 1) {
            throw std::runtime_error("zelvora-sim printed no ready line, only: " + readyLine_);
        }
        readyLine_ += byte;
    }
    readyLine_.pop_back();
}

SimProcess::~SimProcess() {
    // A child still running is killed and reaped here, so none outlives the object.
    if (pid_ > 0) Stop(SIGKILL);
    if (output_ >= 0) close(output_);
}

int SimProcess::Stop(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    const int status = ExitStatus(pid_);
    // Cleared so a second Stop, or the destructor, sends no further signal to a reaped pid.
    pid_ = -1;
    return status;
}

}  // namespace sim_test
