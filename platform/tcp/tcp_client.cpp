// Client conversations: a table of open connections by handle, and the
// delivery of their data and disconnect events on the Qt event loop.
#include "socket_io.h"
#include "tcp/tcpsupp.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <climits>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

// Held by shared_ptr: the table has one reference and Dispatch takes another, so a callback may
// disconnect its own conversation without destroying the record still in use.
struct Connection {
    int fd = -1;
    tcpFuncPtr callback = nullptr;
    void *callbackData = nullptr;
    QSocketNotifier *notifier = nullptr; // owned; see Release()
    // Blocks re-entry in Dispatch and tells Release that the notifier may be in the middle of its
    // signal.
    bool inCallback = false;
    // Set before the callback runs, so the disconnect event is raised once. The table entry stays
    // until DisconnectFromTCPServer removes it.
    bool peerGone = false;

    ~Connection() {
        // The notifier goes before the descriptor is closed, so it never watches a number the
        // system may have given to another file.
        delete notifier;
        if (fd >= 0)
            close(fd);
    }
    // Stops notifications and closes the socket. A notifier whose signal is
    // being delivered right now is deleted later, once the delivery is over.
    void Release() {
        if (notifier != nullptr) {
            notifier->setEnabled(false);
            if (inCallback) {
                notifier->deleteLater();
                notifier = nullptr;
            }
        }
        if (fd >= 0) {
            close(fd);
            // Marks the socket as closed: the destructor will not close it twice, and Dispatch
            // sees that the callback disconnected.
            fd = -1;
        }
    }
};

std::map<unsigned int, std::shared_ptr<Connection>> sConnections;
// Incremented before use and not lowered on disconnect: the first connection gets 1 and the next
// gets 2 even if 1 has been closed, so an old handle does not name a newer connection.
unsigned int sLastHandle = 0;

std::shared_ptr<Connection> Find(unsigned int handle) {
    auto it = sConnections.find(handle);
    return it == sConnections.end() ? nullptr : it->second;
}

// One read notification: raise the data or disconnect event, never re-entering
// a callback that is still running for this connection.
void Dispatch(unsigned int handle) {
    std::shared_ptr<Connection> conn = Find(handle);
    if (!conn || conn->inCallback || conn->peerGone || conn->fd < 0)
        return;
    int event = TCP_DATAREADY;
    int errorCode = 0;
    switch (tcpsupp::PeekReadiness(conn->fd)) {
    // No event is raised for a wake-up without data, and the notifier stays enabled for the next
    // one.
    case tcpsupp::Readiness::Nothing:
        return;
    case tcpsupp::Readiness::Data:
        break;
    case tcpsupp::Readiness::Reset:
        // A reset reaches the callback as a disconnect with this error code, whereas an orderly
        // close passes 0.
        errorCode = kTCP_SocketError;
        [[fallthrough]];
    case tcpsupp::Readiness::Closed:
        event = TCP_DISCONNECT;
        conn->peerGone = true;
        break;
    }
    // The notifier fires for as long as unread data remains, so it is switched off in case the
    // callback processes events itself.
    conn->notifier->setEnabled(false);
    conn->inCallback = true;
    if (conn->callback != nullptr)
        conn->callback(handle, event, errorCode, conn->callbackData);
    conn->inCallback = false;
    if (conn->fd < 0) {
        // Disconnected inside the callback: the notifier could not go then.
        if (conn->notifier != nullptr)
            conn->notifier->deleteLater();
        conn->notifier = nullptr;
        return;
    }
    // Bytes left unread raise a further event: if 100 arrived and the callback read 40, the other
    // 60 cause another TCP_DATAREADY. After a close it stays off, since a closed socket remains
    // readable and would signal endlessly.
    if (!conn->peerGone)
        conn->notifier->setEnabled(true);
}

} // namespace

extern "C" int ConnectToTCPServer(unsigned int *conversationHandle, unsigned int portNumber,
                                  const char *serverHostName, tcpFuncPtr callbackFunction, void *callbackData,
                                  unsigned int timeOut) {
    if (conversationHandle == nullptr)
        return kTCP_BadArgument;
    if (QCoreApplication::instance() == nullptr)
        return kTCP_NoEventLoop;
    int fd = tcpsupp::ConnectSocket(serverHostName, portNumber, timeOut);
    if (fd < 0)
        return fd;
    auto conn = std::make_shared<Connection>();
    conn->fd = fd;
    conn->callback = callbackFunction;
    conn->callbackData = callbackData;
    unsigned int handle = ++sLastHandle;
    conn->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    // Captures the number, not the shared_ptr, so the notifier does not keep its own connection
    // alive; a signal after removal finds no entry and does nothing.
    QObject::connect(conn->notifier, &QSocketNotifier::activated, [handle] { Dispatch(handle); });
    sConnections[handle] = conn;
    *conversationHandle = handle;
    return kTCP_NoError;
}

extern "C" int DisconnectFromTCPServer(unsigned int conversationHandle) {
    auto it = sConnections.find(conversationHandle);
    if (it == sConnections.end())
        return kTCP_InvalidHandle;
    std::shared_ptr<Connection> conn = it->second;
    // Erased before Release, so entries found in the table have an open descriptor; the local
    // reference keeps the record alive meanwhile.
    sConnections.erase(it);
    conn->Release();
    return kTCP_NoError;
}

extern "C" int ClientTCPWrite(unsigned int conversationHandle, const void *dataPointer, size_t dataSize,
                              unsigned int timeOut) {
    std::shared_ptr<Connection> conn = Find(conversationHandle);
    if (!conn)
        return kTCP_InvalidHandle;
    if (dataPointer == nullptr && dataSize > 0)
        return kTCP_BadArgument;
    // The byte count is returned as an int, so a larger size could not be reported.
    if (dataSize > INT_MAX)
        return kTCP_BadArgument;
    return tcpsupp::WriteAll(conn->fd, dataPointer, dataSize, timeOut);
}

extern "C" int ClientTCPRead(unsigned int conversationHandle, void *dataBuffer, size_t dataSize,
                             unsigned int timeOut) {
    std::shared_ptr<Connection> conn = Find(conversationHandle);
    if (!conn)
        return kTCP_InvalidHandle;
    if (dataBuffer == nullptr || dataSize == 0)
        return kTCP_BadArgument;
    // Clamped where a write is refused, because a read may return fewer bytes than asked for.
    if (dataSize > INT_MAX)
        dataSize = INT_MAX;
    return tcpsupp::ReadSome(conn->fd, dataBuffer, dataSize, timeOut);
}
