/*
 * Starts a program with posix_spawn, its standard files redirected by a list of file actions, and
 * reduces the way it ended to one number. Each process id from StartChild should go to
 * WaitForChild once, which also reaps the child.
 */
#include "child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace testsupport {

pid_t StartChild(const std::string &program, const std::vector<std::string> &arguments,
                 const ChildFiles &files) {
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    // The pointers lead into the strings of "all", which must not change or go away before the
    // spawn.
    for (std::string &argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (files.inFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, files.inFd, 0);
    // A descriptor takes precedence over a file name; with neither, the child inherits the test's
    // output.
    if (files.outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, files.outFd, 1);
    else if (!files.outFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, files.outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    if (!files.errFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, files.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0) << program;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitForChild(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    // An exit with 3 gives 3; an end by SIGKILL gives -9.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

} // namespace testsupport
