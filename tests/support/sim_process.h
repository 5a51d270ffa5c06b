#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Starts one of the Python simulators under sim/ on loopback and stops it when
// the object goes out of scope. The simulator is started as
//   /usr/bin/python3 sim/<script> --port 0 --port-file <file> <extra args...>
// and writes one line "<name> <port>" for every port it bound; the constructor
// waits (at most a few seconds) until that file is complete (its last line is "ready").
class SimProcess {
  public:
    SimProcess(const std::string &script, const std::vector<std::string> &extraArgs = {});
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    bool running() const { return pid_ > 0 && !ports_.empty(); }
    // Port bound under a name, or 0 when the simulator did not report it.
    int port(const std::string &name) const;
    const std::string &portFile() const { return portFile_; }
    void stop();

  private:
    pid_t pid_ = -1;
    std::string dir_;
    std::string portFile_;
    std::map<std::string, int> ports_;
};

// A loopback TCP port that was free a moment ago: nothing listens on it.
int UnusedLoopbackPort();

} // namespace testsupport
