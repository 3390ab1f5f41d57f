// Starting a program for a bench that times it: its standard output is thrown away, so that
// a terminal's speed never shows up in the figures.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// The child's pid, or -1 when it could not be started. The first word is the program's path.
inline pid_t SpawnQuietly(std::initializer_list<std::string> words) {
    std::vector<std::string> copies(words);
    std::vector<char*> argv;
    for (std::string& word : copies) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// `zelvora-cli show` against a simulator published as COM9.
inline pid_t SpawnCliShow() { return SpawnQuietly({ZELVORA_CLI_PATH, "--port=COM9", "show"}); }

}  // namespace bench
