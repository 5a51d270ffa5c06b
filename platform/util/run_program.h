#pragma once
// Starting an outside program with an argument list (never through a shell) and waiting for it.

#include <string>
#include <vector>

// Starts program (looked up along PATH when it holds no '/') with args, its standard input
// from /dev/null and its output discarded, and waits until it ends, at most timeoutSeconds
// (unscaled). Returns 0 when it ran to its end, with its exit status in *exitStatus (-1 when a
// signal ended it); otherwise a negative errno value: it could not be started, or -ETIMEDOUT
// when it was still running at the time-out and was killed. *error (may be null) gets the cause.
int RunProgram(const std::string &program, const std::vector<std::string> &args, double timeoutSeconds,
               int *exitStatus, std::string *error);
