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

// Sends one command line to the instrument simulator's shell on a connection of its own (as the
// operator at the instrument's front panel) and returns its output line.
std::string InstrumentShellCommand(int port, const std::string &line);

// The lines the instrument simulator received, as its --wire-log file holds them, in order
// (Telnet commands and empty lines dropped).
std::vector<std::string> WireLogLines(const std::string &wireLog);

// A loopback TCP port that refuses connections for the object's lifetime: it is bound (so no
// other test can take it) but never listened on.
class RefusingPort {
  public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace testsupport
