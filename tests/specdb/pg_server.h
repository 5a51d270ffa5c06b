// A PostgreSQL server of a test's own: a fresh cluster in a temporary folder, started on a free
// loopback port with password-less logins, and stopped (its folder removed) when the object goes
// out of scope. The server refuses to run as root, so a test run by root runs it as the user
// "postgres". Every wait is bounded: a server that does not come up fails the start, never hangs.
#pragma once

#include <string>
#include <sys/types.h>

namespace specdbtest {

class PgServer {
  public:
    PgServer();
    ~PgServer();
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    bool running() const { return pid_ > 0; }
    // Why this machine cannot run the server (its programs or its user are missing); the test is
    // skipped with this text. Empty when the programs are there.
    const std::string &unavailable() const { return unavailable_; }
    // What went wrong while starting it, with the end of the server's log.
    const std::string &error() const { return error_; }
    // ODBC connection string of the server's database as its superuser.
    std::string connectionString() const;

  private:
    bool startOnce(int port, bool &portTaken);
    void stop();

    std::string dir_; // the cluster, its logs and its socket; removed after the stop
    std::string binDir_;
    uid_t uid_ = 0; // the server's user when the tests run as root
    gid_t gid_ = 0;
    bool switchUser_ = false;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string unavailable_;
    std::string error_;
};

} // namespace specdbtest
