#include "pg_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace specdbtest {
namespace {

constexpr const char *kSuperuser = "calstation";
constexpr int kInitSeconds = 50;  // initdb on a loaded machine
constexpr int kStartSeconds = 30; // until the server accepts connections
constexpr int kStopSeconds = 30;  // fast shutdown before the server is killed
constexpr int kStartAttempts = 3; // a free port may be taken by another test before the server binds it

bool IsProgram(const fs::path &path) {
    return access(path.c_str(), X_OK) == 0;
}

// Folder holding initdb and postgres: Debian keeps each major version's server programs under
// /usr/lib/postgresql/<version>/bin (the newest is taken), elsewhere they may be on the PATH.
std::string FindServerPrograms() {
    std::vector<std::pair<int, fs::path>> versions;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator("/usr/lib/postgresql", ec))
        versions.emplace_back(std::atoi(entry.path().filename().c_str()), entry.path() / "bin");
    std::sort(versions.rbegin(), versions.rend());
    std::vector<fs::path> candidates;
    for (const auto &version : versions)
        candidates.push_back(version.second);
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string dir; std::getline(path, dir, ':');)
        if (!dir.empty())
            candidates.emplace_back(dir);
    for (const fs::path &dir : candidates)
        if (IsProgram(dir / "initdb") && IsProgram(dir / "postgres"))
            return dir.string();
    return {};
}

int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

std::string LogTail(const fs::path &log) {
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > 1500 ? "..." + all.substr(all.size() - 1500) : all;
}

struct User {
    bool switchTo = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Starts a program with its output appended to a log, as the server's user when one is given.
// The kernel stops it should the test process end without running its destructors.
pid_t Spawn(std::vector<std::string> args, const fs::path &log, const User &user) {
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string logPath = log.string();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Child: only plain system calls until exec.
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
        _exit(126);
    if (user.switchTo && (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0))
        _exit(126);
    // Set after the change of user, which clears it.
    if (prctl(PR_SET_PDEATHSIG, SIGQUIT) != 0 || getppid() != parent)
        _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
}

// Waits at most `seconds` for a child to end and kills it after that. Its exit code, or -1 when it
// was killed or died of a signal.
int WaitChild(pid_t pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The server writes its port and then "ready" into its pid file once it accepts connections.
bool ServerReady(const fs::path &pidFile, int port) {
    std::ifstream in(pidFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines.size() >= 8 && lines[3] == std::to_string(port) && lines[7].rfind("ready", 0) == 0;
}

} // namespace

PgServer::PgServer() {
    binDir_ = FindServerPrograms();
    if (binDir_.empty()) {
        unavailable_ = "PostgreSQL server programs (initdb, postgres) not found; scripts/setup "
                       "installs the package postgresql";
        return;
    }
    if (geteuid() == 0) {
        const passwd *entry = getpwnam("postgres");
        if (entry == nullptr) {
            unavailable_ = "the tests run as root and there is no user \"postgres\" to run the "
                           "PostgreSQL server as";
            return;
        }
        switchUser_ = true;
        uid_ = entry->pw_uid;
        gid_ = entry->pw_gid;
    }
    // Under /tmp, which every user can reach, and owned by the server's user.
    char pattern[] = "/tmp/calstation-pg-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        error_ = "cannot create the server's folder";
        return;
    }
    dir_ = pattern;
    if (switchUser_ && chown(dir_.c_str(), uid_, gid_) != 0) {
        error_ = "cannot give the server's folder to the user postgres";
        return;
    }
    const fs::path log = fs::path(dir_) / "initdb.log";
    const pid_t initdb = Spawn({binDir_ + "/initdb", "-D", dir_ + "/data", "-U", kSuperuser, "-A", "trust",
                                "-E", "UTF8", "--locale=C", "--no-sync"},
                               log, User{switchUser_, uid_, gid_});
    if (initdb < 0 || WaitChild(initdb, kInitSeconds) != 0) {
        error_ = "initdb failed: " + LogTail(log);
        return;
    }
    // Loopback only, a socket folder of its own, and small: many tests run a server at once.
    std::ofstream conf(dir_ + "/data/postgresql.conf", std::ios::app);
    conf << "\nlisten_addresses = '127.0.0.1'\nunix_socket_directories = '" << dir_
         << "'\nmax_connections = 10\nshared_buffers = 16MB\nfsync = off\n";
    conf.close();
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        bool portTaken = false;
        if (startOnce(FreeLoopbackPort(), portTaken) || !portTaken)
            return;
    }
}

bool PgServer::startOnce(int port, bool &portTaken) {
    const fs::path log = fs::path(dir_) / "server.log";
    const fs::path pidFile = fs::path(dir_) / "data" / "postmaster.pid";
    const pid_t pid = Spawn({binDir_ + "/postgres", "-D", dir_ + "/data", "-p", std::to_string(port)}, log,
                            User{switchUser_, uid_, gid_});
    if (pid < 0) {
        error_ = "cannot start the server";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
    while (!ServerReady(pidFile, port)) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            const std::string tail = LogTail(log);
            portTaken = tail.find("could not bind") != std::string::npos;
            error_ = "the server ended while starting: " + tail;
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            error_ =
                "the server did not start within " + std::to_string(kStartSeconds) + " s: " + LogTail(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = pid;
    port_ = port;
    error_.clear();
    return true;
}

void PgServer::stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGINT); // fast shutdown: open sessions are ended
    WaitChild(pid_, kStopSeconds);
    pid_ = -1;
}

PgServer::~PgServer() {
    stop();
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

std::string PgServer::connectionString() const {
    return "Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=" + std::to_string(port_) +
           ";Database=postgres;UID=" + kSuperuser;
}

} // namespace specdbtest
