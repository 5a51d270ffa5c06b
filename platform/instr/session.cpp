/*
 * Keeps a table of numbered sessions, each with a resolved address, a non-blocking TCP socket and
 * the bytes received but not yet returned. Writing and querying both go through Send, which
 * connects if needed, throws away old input and sends one line; a query then waits in ReadLine for
 * the answer. Errors while sending or reading close the socket but leave the session in the table,
 * so the next message reconnects by itself. Only InstrClose removes a session.
 */
#include "instr/session.h"

#include "instr/scpi.h"

#include "instr/resource.h"
#include "instr/status.h"
#include "settings/settings.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxAnswer = 1 << 20; // longer than any answer of the bench instruments

using Clock = std::chrono::steady_clock;

// There is no destructor, so copying or moving a Session neither closes nor duplicates the socket.
// An fd of -1 means not connected, which is a normal state for an open session.
struct Session {
    InstrResource where;
    int fd = -1;
    std::string pending; // bytes read but not yet handed out
    long timeoutMs = kInstrDefaultTimeoutMs;
};

std::map<int, Session> &Sessions() {
    static std::map<int, Session> sessions;
    return sessions;
}

// Starts at 1, so the 0 that InstrOpen stores on failure never names a session.
int gNextSession = 1;

Session *Find(int id) {
    auto it = Sessions().find(id);
    return it == Sessions().end() ? nullptr : &it->second;
}

// May be called on a session that is already disconnected. Pending bytes go with the socket, since
// half an answer from the old connection must not be joined to data from a new one.
void Disconnect(Session &s) {
    if (s.fd >= 0)
        ::close(s.fd);
    s.fd = -1;
    s.pending.clear();
}

// Clamped at 0 because poll takes a negative time-out as waiting without limit.
long RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<long>(left);
}

// Waits for one event on the socket; false on time-out.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The remaining time is worked out again on each pass, so repeated signals cannot extend
        // the wait.
        int n = ::poll(&p, 1, static_cast<int>(RemainingMs(deadline)));
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno != EINTR)
            return true; // let the following call report the error
    }
}

// Tries the resolved addresses in turn until one connects. They share one deadline, set after the
// name lookup, so a slow first address leaves less time for the next. If none connects, a time-out
// on one of them is reported in preference to a plain connect failure.
int ConnectTo(const std::string &host, int port, long timeoutMs, int *fdOut) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0)
        return kInstrErrConnect;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int result = kInstrErrConnect;
    for (addrinfo *a = list; a && result != kInstrOk; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            // Preset so that a wait that runs out reads as a time-out; otherwise getsockopt
            // replaces it with the outcome of the connect, 0 for success.
            int err = ETIMEDOUT;
            socklen_t len = sizeof err;
            if (WaitFor(fd, POLLOUT, deadline))
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            rc = err == 0 ? 0 : -1;
            if (err == ETIMEDOUT)
                result = kInstrErrTimeout;
        }
        if (rc == 0) {
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            *fdOut = fd;
            result = kInstrOk;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(list);
    return result;
}

int EnsureConnected(Session &s) {
    if (s.fd >= 0)
        return kInstrOk;
    return ConnectTo(s.where.host, s.where.port, s.timeoutMs, &s.fd);
}

// Reads whatever has already arrived and drops it. False when the peer has gone.
bool DiscardPending(Session &s) {
    s.pending.clear();
    char buffer[4096];
    for (;;) {
        // Doubles as a test of the connection: a result of 0 means the peer has closed it, while
        // "would block" means it is still up and all old input is gone.
        ssize_t n = ::recv(s.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            continue;
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

int SendAll(Session &s, const std::string &line, Clock::time_point deadline) {
    size_t sent = 0;
    while (sent < line.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the program. A partial send moves the offset and the loop continues with
        // the rest.
        ssize_t n = ::send(s.fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(s.fd, POLLOUT, deadline)) {
                // Part of the line may already be out, and the next message must not be appended
                // to it.
                Disconnect(s);
                return kInstrErrTimeout;
            }
            continue;
        }
        Disconnect(s);
        return kInstrErrConnLost;
    }
    return kInstrOk;
}

int ReadLine(Session &s, std::string *line, Clock::time_point deadline) {
    for (;;) {
        if (TakeScpiLine(&s.pending, line))
            return kInstrOk;
        // Tested only when no whole line is pending, so it stops a peer that keeps sending without
        // a line feed.
        if (s.pending.size() > kMaxAnswer) {
            Disconnect(s);
            return kInstrErrResponse;
        }
        if (!WaitFor(s.fd, POLLIN, deadline)) {
            Disconnect(s); // the answer may still come: never let a later query read it
            return kInstrErrTimeout;
        }
        char buffer[4096];
        // Readiness can prove false, so a "would block" here just goes round to the wait again.
        ssize_t n = ::recv(s.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            s.pending.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            Disconnect(s);
            return kInstrErrConnLost;
        }
    }
}

// Connects when needed and sends one line; on a connection the peer has closed since the
// last message, connects once more before giving up.
int Send(Session &s, std::string_view text, Clock::time_point deadline) {
    // A line break inside the text would make two messages of it, and answers would no longer pair
    // with queries.
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return kInstrErrParameter;
    // The second attempt follows only a failed check before sending. Once SendAll has started its
    // result is final, so a command is not sent twice.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int status = EnsureConnected(s);
        if (status != kInstrOk)
            return status;
        if (DiscardPending(s))
            return SendAll(s, std::string(text) + "\n", deadline);
        Disconnect(s);
    }
    return kInstrErrConnLost;
}

} // namespace

int InstrOpen(std::string_view resource, int *session) {
    if (!session)
        return kInstrErrParameter;
    *session = 0;
    Session s;
    int status = ResolveResource(resource, &s.where);
    if (status != kInstrOk)
        return status;
    s.timeoutMs = settings::GetInt("instr.timeout_ms", kInstrDefaultTimeoutMs);
    if (s.timeoutMs <= 0)
        s.timeoutMs = kInstrDefaultTimeoutMs;
    status = EnsureConnected(s);
    // While opening, a time-out means that nothing answered at the address, so it is reported as a
    // connect error.
    if (status != kInstrOk)
        return status == kInstrErrTimeout ? kInstrErrConnect : status;
    int id = gNextSession++;
    // Entered only after a successful connect, so a failed open leaves no session behind. The
    // table's copy owns the socket from here.
    Sessions().emplace(id, std::move(s));
    *session = id;
    return kInstrOk;
}

int InstrClose(int session) {
    Session *s = Find(session);
    if (!s)
        return kInstrErrSession;
    Disconnect(*s);
    Sessions().erase(session);
    return kInstrOk;
}

bool InstrIsOpen(int session) {
    return Find(session) != nullptr;
}

int InstrWrite(int session, std::string_view text) {
    Session *s = Find(session);
    if (!s)
        return kInstrErrSession;
    return Send(*s, text, Clock::now() + std::chrono::milliseconds(s->timeoutMs));
}

int InstrQuery(int session, std::string_view query, std::string *answer, long timeoutMs) {
    Session *s = Find(session);
    if (!s || !answer)
        return s ? kInstrErrParameter : kInstrErrSession;
    // One deadline covers sending the query and reading its answer. A time-out of 0 accepts only
    // what is ready at once.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? s->timeoutMs : timeoutMs);
    int status = Send(*s, query, deadline);
    if (status != kInstrOk)
        return status;
    return ReadLine(*s, answer, deadline);
}

int InstrSetTimeout(int session, long timeoutMs) {
    Session *s = Find(session);
    if (!s)
        return kInstrErrSession;
    if (timeoutMs <= 0)
        return kInstrErrParameter;
    s->timeoutMs = timeoutMs;
    return kInstrOk;
}

int SendIFC(int board) {
    if (board < 0)
        return kInstrErrParameter;
    // Sessions stay in the table with their numbers valid; only their sockets and pending bytes
    // go.
    for (auto &[id, s] : Sessions())
        if (s.where.gpib && s.where.board == board)
            Disconnect(s);
    return kInstrOk;
}
