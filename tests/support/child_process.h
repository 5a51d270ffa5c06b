// A helper program started as a child process of a test, with some of its standard files
// redirected, and waited for.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct ChildFiles {
    int inFd = -1;       // standard input from this descriptor (-1: the test's own)
    int outFd = -1;      // standard output to this descriptor (-1: see outFile)
    std::string outFile; // else standard output to this file (empty: the test's own)
    std::string errFile; // standard error to this file (empty: the test's own)
};

// Starts the program with the arguments; the process id, or -1 (a test failure) when it
// cannot be started.
pid_t StartChild(const std::string &program, const std::vector<std::string> &arguments,
                 const ChildFiles &files = {});
// Waits for the child: its exit status, or minus the signal that ended it.
int WaitForChild(pid_t pid);

} // namespace testsupport
