/*
 * Runs a Python simulator as a child process and talks to it as a client. The constructor starts
 * it and polls the port file until the closing line appears; stop ends and reaps it, and the
 * destructor then removes its folder. Other helpers send a command to the instrument's shell,
 * split a wire log into lines and reserve a port that refuses connections.
 */
#include "sim_process.h"
#include "temp_dir.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

// Reads "<name> <port>" lines; returns true once the closing "ready" line is there.
bool ReadPortFile(const std::string &path, std::map<std::string, int> &ports) {
    std::ifstream in(path);
    std::string line;
    std::map<std::string, int> found;
    while (std::getline(in, line)) {
        if (line == "ready") {
            // The caller's map is filled only when the file is complete, so a half-written file
            // never makes running() true.
            ports = found;
            return true;
        }
        std::istringstream fields(line);
        std::string name;
        int port = 0;
        if (fields >> name >> port)
            found[name] = port;
    }
    return false;
}

} // namespace

SimProcess::SimProcess(const std::string &script, const std::vector<std::string> &extraArgs) {
    char pattern[] = "/tmp/calsim-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    dir_ = pattern;
    portFile_ = dir_ + "/ports";
    std::string scriptPath = SourceDir() + "/sim/" + script;

    // Port 0 lets the system choose free ports, so simulators running side by side do not collide;
    // the port file tells which ones they got.
    std::vector<std::string> args = {"/usr/bin/python3", scriptPath, "--port", "0", "--port-file", portFile_};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char *> argv;
    for (auto &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit ends the child without running the exit handlers it
        // copied from the test.
        _exit(127);
    }
    // At most 200 rounds of 25 ms, about 5 seconds. After a timeout pid_ stays set and ports_
    // empty: running() is false, yet the destructor still ends the process.
    for (int i = 0; i < 200 && pid_ > 0; ++i) {
        if (ReadPortFile(portFile_, ports_))
            return;
        int status = 0;
        // The simulator ended before it was ready. It is reaped here, so pid_ is cleared to keep
        // stop from signalling a number that may be in use again.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

SimProcess::~SimProcess() {
    stop();
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

// Asks with SIGTERM and waits up to 100 times 20 ms, about 2 seconds, before SIGKILL. Clearing
// pid_ makes a second call, such as the destructor's, do nothing.
void SimProcess::stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

int SimProcess::port(const std::string &name) const {
    auto it = ports_.find(name);
    return it == ports_.end() ? 0 : it->second;
}

namespace {

// Reads until the shell's prompt "% " ends the received text (at most 3 s).
std::string ReadToPrompt(int fd) {
    std::string text;
    char buffer[512];
    // TCP may deliver the prompt in pieces, so the end of all text so far is tested, not just the
    // latest piece. A timeout or a closed connection returns what has arrived.
    while (text.size() < 2 || text.compare(text.size() - 2, 2, "% ") != 0) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

} // namespace

std::string InstrumentShellCommand(int port, const std::string &line) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        const unsigned char noEcho[] = {255, 254, 1};
        const std::string login = "Master\n";
        send(fd, noEcho, sizeof noEcho, 0);
        send(fd, login.data(), login.size(), 0);
        // The login's prompt is consumed first; otherwise it would be taken for the end of the
        // command's reply.
        ReadToPrompt(fd);
        const std::string command = line + "\n";
        send(fd, command.data(), command.size(), 0);
        reply = ReadToPrompt(fd);
        // The first line counts as the output, which holds only while the shell does not echo the
        // command. Without a line end the reply is empty.
        const size_t end = reply.find("\r\n");
        reply = end == std::string::npos ? std::string() : reply.substr(0, end);
    }
    close(fd);
    return reply;
}

std::vector<std::string> WireLogLines(const std::string &wireLog) {
    std::string bytes = ReadFileBytes(wireLog);
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 255) { // a Telnet command of three bytes
            // Together with the loop's own step this passes over three bytes.
            i += 2;
            continue;
        }
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        line.clear();
    }
    // Text after the last line break is not returned, as that line is still incomplete.
    return lines;
}

RefusingPort::RefusingPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is 0, so the system picks a free one; getsockname then tells which.
    bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
    if (fd_ >= 0)
        close(fd_);
}

} // namespace testsupport
