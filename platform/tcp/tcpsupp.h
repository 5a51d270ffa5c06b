#pragma once
// Client side of the station's TCP support: one conversation per connection,
// named by a handle that is never reused. Data and disconnect callbacks are
// delivered on the user-interface thread, and only while events are processed
// (ProcessSystemEvents, popups, RunUserInterface, GetUserEvent) - never inside
// Delay. A callback that is running for a connection is not entered again for
// that connection until it returns.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Event kinds passed to a callback.
enum {
    TCP_CONNECT = 1,    // not raised for client connections; kept for completeness
    TCP_DISCONNECT = 2, // the peer closed the connection (raised once)
    TCP_DATAREADY = 3,  // data can be read with ClientTCPRead
};

// Status codes: 0 or a byte count for success, negative for an error.
enum {
    kTCP_NoError = 0,
    kTCP_InvalidHandle = -1,
    kTCP_BadArgument = -2,
    kTCP_HostNotFound = -3,
    kTCP_ConnectFailed = -4,
    kTCP_TimedOut = -5,
    kTCP_ConnectionClosed = -6,
    kTCP_SocketError = -7,
    kTCP_NoEventLoop = -8,
};

// Callback for the events of one conversation; the return value is not used.
typedef int (*tcpFuncPtr)(unsigned int handle, int xType, int errCode, void *callbackData);

// Connects to host:port within timeOut milliseconds (0 waits as long as the
// system does). On success stores a fresh handle (never 0) and returns 0.
int ConnectToTCPServer(unsigned int *conversationHandle, unsigned int portNumber, const char *serverHostName,
                       tcpFuncPtr callbackFunction, void *callbackData, unsigned int timeOut);

// Closes the conversation; its callback is not called again. Returns 0, or
// kTCP_InvalidHandle for a handle that is not open.
int DisconnectFromTCPServer(unsigned int conversationHandle);

// Writes all bytes within timeOut milliseconds (0 = no limit). Returns the
// number of bytes written or a negative code.
int ClientTCPWrite(unsigned int conversationHandle, const void *dataPointer, size_t dataSize,
                   unsigned int timeOut);

// Reads what has arrived, at most dataSize bytes, waiting up to timeOut
// milliseconds (0 = no limit) for the first byte. Returns the number of bytes
// read (at least 1) or a negative code; kTCP_ConnectionClosed once the peer
// has closed and everything it sent has been read.
int ClientTCPRead(unsigned int conversationHandle, void *dataBuffer, size_t dataSize, unsigned int timeOut);

// Fixed text for a status code; never null.
const char *GetTCPErrorString(int errorCode);

#ifdef __cplusplus
}
#endif
