// Texts of the TCP support's status codes.
#include "tcp/tcpsupp.h"

// Returns string literals, so the caller must not free or change them.
extern "C" const char *GetTCPErrorString(int errorCode) {
    switch (errorCode) {
    case kTCP_NoError:
        return "No error";
    case kTCP_InvalidHandle:
        return "Invalid or closed connection handle";
    case kTCP_BadArgument:
        return "Invalid argument";
    case kTCP_HostNotFound:
        return "Unable to resolve the server's host name";
    case kTCP_ConnectFailed:
        return "Unable to connect to the server";
    case kTCP_TimedOut:
        return "Operation timed out";
    case kTCP_ConnectionClosed:
        return "Connection closed by the peer";
    case kTCP_SocketError:
        return "Network error on the connection";
    case kTCP_NoEventLoop:
        return "No application event loop";
    default:
        // Write and read calls return byte counts through the same int, so a positive value means
        // success: 512 gives "No error", while an unlisted -20 gives "Unknown TCP error".
        return errorCode > 0 ? "No error" : "Unknown TCP error";
    }
}
