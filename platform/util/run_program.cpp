/*
 * Runs a child process and polls it until it ends or its time is up, so the time-out needs no
 * signal handler or helper thread. The argument array and the redirections are prepared first,
 * then the child is spawned, then one loop watches it. Failures to start or wait come back as
 * negative errno values, while the child's own exit code travels separately through exitStatus.
 */
#include "run_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

void SetError(std::string *error, const std::string &text) {
    if (error)
        *error = text;
}

} // namespace

int RunProgram(const std::string &program, const std::vector<std::string> &args, double timeoutSeconds,
               int *exitStatus, std::string *error) {
    if (exitStatus)
        *exitStatus = -1;
    std::vector<char *> argv;
    // The array only borrows the strings' storage, so program and args must stay unchanged until
    // the spawn call has returned.
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    SpawnActions files;
    posix_spawn_file_actions_addopen(&files.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files.actions, 1, "/dev/null", O_WRONLY, 0);
    // Descriptor 2 copies 1, so this action must follow the one that opens /dev/null on 1.
    posix_spawn_file_actions_adddup2(&files.actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program.c_str(), &files.actions, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself and need not set errno.
    if (spawned != 0) {
        SetError(error, program + ": " + std::strerror(spawned));
        return -spawned;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR) {
            const int cause = errno;
            SetError(error, program + ": " + std::strerror(cause));
            return -cause;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // The killed child still has to be reaped, or it would stay behind as a zombie.
            waitpid(pid, &status, 0);
            SetError(error,
                     program + ": still running after " + std::to_string(timeoutSeconds) + " s, stopped");
            return -ETIMEDOUT;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (exitStatus)
        *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status))
        SetError(error, program + ": ended by signal " + std::to_string(WTERMSIG(status)));
    return 0;
}
