/*
 * Gives sockets time-limited connect, write and read operations. Each operation tries its
 * non-blocking system call first and goes to poll through WaitFor only when the call cannot
 * proceed, then tries again. One Deadline is made per operation and shared by all its waits, so
 * retries, partial writes and further addresses use up the same limit. PeekReadiness does not wait
 * at all; it only classifies the socket's present state.
 */
#include "socket_io.h"
#include "tcp/tcpsupp.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace tcpsupp {

namespace {

using Clock = std::chrono::steady_clock;

// A time limit in milliseconds; 0 means none.
class Deadline {
  public:
    explicit Deadline(unsigned int timeoutMs)
        : unlimited_(timeoutMs == 0), end_(Clock::now() + std::chrono::milliseconds(timeoutMs)) {}
    // Milliseconds left for poll(): -1 without a limit, 0 once it has passed.
    int remaining() const {
        if (unlimited_)
            return -1;
        // With a limit of 5000 ms and 1200 ms gone this gives 3800. Less than a whole millisecond
        // rounds down to 0, which makes poll return at once.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

  private:
    bool unlimited_;
    Clock::time_point end_;
};

// Waits for the events on fd; returns >0 when ready, 0 on time-out, <0 on error.
int WaitFor(int fd, short events, const Deadline &deadline) {
    for (;;) {
        pollfd pfd{fd, events, 0};
        // The time left is worked out anew on each pass, so signals that interrupt poll do not
        // lengthen the wait. Error and hang-up conditions also count as ready; the caller's next
        // socket call finds out which it was.
        int rc = poll(&pfd, 1, deadline.remaining());
        if (rc < 0 && errno == EINTR)
            continue;
        return rc;
    }
}

// Tries one resolved address; returns the connected descriptor or a negative code.
int TryAddress(const addrinfo *ai, const Deadline &deadline) {
    int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0)
        return kTCP_SocketError;
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0)
        return fd;
    if (errno != EINPROGRESS) {
        close(fd);
        return kTCP_ConnectFailed;
    }
    // A non-blocking connect is still under way here. The socket becomes writable when the attempt
    // ends, whether it succeeded or not, so SO_ERROR must be read afterwards to learn the result.
    int ready = WaitFor(fd, POLLOUT, deadline);
    if (ready <= 0) {
        close(fd);
        return ready == 0 ? kTCP_TimedOut : kTCP_SocketError;
    }
    int soError = 0;
    socklen_t len = sizeof soError;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
        close(fd);
        return kTCP_ConnectFailed;
    }
    return fd;
}

} // namespace

int ConnectSocket(const char *host, unsigned int port, unsigned int timeoutMs) {
    if (host == nullptr || *host == '\0' || port == 0 || port > 65535)
        return kTCP_BadArgument;
    // Started before the name lookup, so the time the lookup takes is deducted from what remains
    // for connecting.
    Deadline deadline(timeoutMs);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host, service.c_str(), &hints, &found) != 0 || found == nullptr)
        return kTCP_HostNotFound;
    int result = kTCP_ConnectFailed;
    for (addrinfo *ai = found; ai != nullptr; ai = ai->ai_next) {
        result = TryAddress(ai, deadline);
        // A time-out ends the loop because later addresses would share the same spent deadline.
        // Other failures move on to the next address, and the last one's code is returned if none
        // connects.
        if (result >= 0 || result == kTCP_TimedOut)
            break;
    }
    freeaddrinfo(found);
    return result;
}

int WriteAll(int fd, const void *data, size_t size, unsigned int timeoutMs) {
    Deadline deadline(timeoutMs);
    const char *bytes = static_cast<const char *>(data);
    size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE that
        // could end the process. A send may take only part: if 4096 of 10000 bytes go out, the
        // next pass starts at offset 4096.
        ssize_t sent = send(fd, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            done += static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return (errno == EPIPE || errno == ECONNRESET) ? kTCP_ConnectionClosed : kTCP_SocketError;
        int ready = WaitFor(fd, POLLOUT, deadline);
        if (ready == 0)
            return kTCP_TimedOut;
        if (ready < 0)
            return kTCP_SocketError;
    }
    return static_cast<int>(done);
}

// Returns after the first successful recv, even if the buffer is not full. size must be above 0,
// because a zero-length recv returns 0 and would be taken for a closed connection.
int ReadSome(int fd, void *buffer, size_t size, unsigned int timeoutMs) {
    Deadline deadline(timeoutMs);
    for (;;) {
        ssize_t got = recv(fd, buffer, size, MSG_DONTWAIT);
        if (got > 0)
            return static_cast<int>(got);
        if (got == 0)
            return kTCP_ConnectionClosed;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return errno == ECONNRESET ? kTCP_ConnectionClosed : kTCP_SocketError;
        int ready = WaitFor(fd, POLLIN, deadline);
        if (ready == 0)
            return kTCP_TimedOut;
        if (ready < 0)
            return kTCP_SocketError;
    }
}

Readiness PeekReadiness(int fd) {
    char byte = 0;
    for (;;) {
        // MSG_PEEK leaves the byte in the queue for the real read. A result of 0 comes only after
        // the received data has been read, so unread data is reported before the close.
        ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (got > 0)
            return Readiness::Data;
        if (got == 0)
            return Readiness::Closed;
        if (errno == EINTR)
            continue;
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? Readiness::Nothing : Readiness::Reset;
    }
}

} // namespace tcpsupp
