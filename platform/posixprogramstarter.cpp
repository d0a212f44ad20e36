#include "platform/posixprogramstarter.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvin {

bool PosixProgramStarter::startProgram(const std::u16string &path)
{
    if (path.empty())
        return false;
    std::string program;
    try {
        program = std::filesystem::path(path).string();
    } catch (const std::exception &) {
        // A name that is no valid text names no program.
        return false;
    }
    std::vector<char *> argv{program.data(), nullptr};

    // The grandchild runs the program; the child only parts it from us, so no
    // zombie is left once the program ends. exec closes the pipe on success;
    // on failure the grandchild sends its errno down it first.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on: the parent has threads.
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            execv(argv[0], argv.data());
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        if (grandchild < 0) {
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
        }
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
