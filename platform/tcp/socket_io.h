#pragma once
// Blocking-with-deadline helpers over non-blocking POSIX sockets, used by the
// client connections. Each returns a byte count, a file descriptor or a
// negative kTCP_ code.

#include <cstddef>

namespace tcpsupp {

int ConnectSocket(const char *host, unsigned int port, unsigned int timeoutMs);
int WriteAll(int fd, const void *data, size_t size, unsigned int timeoutMs);
int ReadSome(int fd, void *buffer, size_t size, unsigned int timeoutMs);

// What a read notification means: data to read, the peer gone, or nothing.
enum class Readiness { Data, Closed, Reset, Nothing };
Readiness PeekReadiness(int fd);

} // namespace tcpsupp
