#include "platform/posixspawn.h"

#include <cerrno>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvin {

bool startDetached(const std::string &program, const std::vector<std::string> &arguments,
                   const std::string &workingFolder)
{
    if (program.empty())
        return false;
    // Built before the fork: the child may not allocate, as the parent has
    // threads. glibc's posix_spawn, which the child calls, allocates nothing
    // and takes no lock: it maps a stack, clones and execs.
    std::vector<std::string> strings;
    strings.reserve(arguments.size() + 1);
    strings.push_back(program);
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &text : strings)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    // The started program gets a session of its own and none of our open
    // files, the connection to the display among them.
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        posix_spawnattr_destroy(&attributes);
        return false;
    }
    bool prepared = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID) == 0 &&
                    posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    if (prepared && !workingFolder.empty())
        prepared = posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str()) == 0;

    // A child of ours spawns the program and ends at once, so the program is
    // not our child and leaves no zombie when it ends. posix_spawn reports a
    // program that would not run, or a folder that is missing, as a failure;
    // the child hands that on as its exit status.
    pid_t child = -1;
    if (prepared) {
        child = fork();
        if (child == 0) {
            pid_t started;
            _exit(posix_spawn(&started, argv[0], &actions, &attributes, argv.data(), environ) == 0 ? 0 : 1);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (child < 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace quorvin
