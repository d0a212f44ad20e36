#include "platform/posixspawn.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/close_range.h>
#endif

namespace quorvin {

namespace {

void sendError(int pipe)
{
    const int error = errno;
    (void)!write(pipe, &error, sizeof error);
}

} // namespace

bool startDetached(const std::string &program, const std::vector<std::string> &arguments,
                   const std::string &workingFolder)
{
    if (program.empty())
        return false;
    // Built before the fork: the child may only make async-signal-safe calls,
    // as the parent has threads.
    std::vector<std::string> strings;
    strings.reserve(arguments.size() + 1);
    strings.push_back(program);
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &text : strings)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const char *folder = workingFolder.empty() ? nullptr : workingFolder.c_str();

    // The grandchild runs the program; the child only parts it from us, so no
    // zombie is left once the program ends. exec closes the pipe on success;
    // on failure the grandchild sends its errno down it first.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
#if defined(__linux__)
            // The started program gets none of our open files, the connection
            // to the display among them; a kernel without close_range leaves
            // them to their own close-on-exec flags.
            (void)close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
#endif
            if (folder != nullptr && chdir(folder) != 0) {
                sendError(report[1]);
                _exit(127);
            }
            execv(argv[0], argv.data());
            sendError(report[1]);
            _exit(127);
        }
        if (grandchild < 0)
            sendError(report[1]);
        _exit(0);
    }
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    return got == 0;
}

} // namespace quorvin
