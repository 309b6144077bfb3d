/*
 * Runs pmap -x on one process, found through PATH, with its standard output sent to /dev/null, and
 * reports whether it ran and exited with 0.
 */
#include "bench/Pmap.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace tarnel::bench {

bool runPmap(pid_t pid) {
    std::string target = std::to_string(pid);
    char program[] = "pmap";
    char option[] = "-x";
    // argv needs writable char*, hence the arrays; target must outlive the spawn.
    char* argv[] = {program, option, target.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t spawned = 0;
    int status = 0;
    const bool ok = posix_spawnp(&spawned, program, &actions, nullptr, argv, environ) == 0 &&
                    waitpid(spawned, &status, 0) == spawned && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

}  // namespace tarnel::bench
