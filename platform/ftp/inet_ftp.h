#pragma once
// FTP client: one session per handle, logged in to one server, with a current folder on the
// server. Every call blocks until the server answered or a time-out ended it (connect 5 s, no
// reply or no data for 10 s); no call processes user-interface events.
//
// Status codes: 0 success, negative an error; InetGetErrorMessage gives the text of a code.
// The password given to InetFTPLogin is kept only in the session and never appears in a
// message or a log.

#include <string>

enum {
    kInet_NoError = 0,
    kInet_InvalidHandle = -1000, // no open session with this handle
    kInet_BadArgument = -1001,   // an empty server, folder or file name
    kInet_OutOfMemory = -1002,
    kInet_LocalFile = -1003, // the local file could not be written
    // -1 to -999: the transfer library's own code, negated
};

// Transfer types of InetFTPRetrieveFile.
enum { INET_FTP_FILE_TYPE_ASCII = 1, INET_FTP_FILE_TYPE_BINARY = 2 };

// Logs in to server ("host" or "host:port"; port 21 when none is given). An empty user name
// logs in anonymously. On success stores a fresh handle (never 0) and returns 0.
int InetFTPLogin(const char *server, const char *user, const char *password, int *ftpHandle);
// Makes folder the session's current folder; fails when the server has no such folder.
// A folder without a leading '/' is taken relative to the current one.
int InetFTPChangeDir(int ftpHandle, const char *folder);
// Fetches the file of the current folder into localPath (replaced; nothing is left there when
// the transfer fails).
int InetFTPRetrieveFile(int ftpHandle, const char *remoteFile, const char *localPath, int transferType);
// Ends the session (sends QUIT); the handle is no longer valid.
int InetFTPClose(int ftpHandle);
// Text of a status code.
std::string InetGetErrorMessage(int status);
// The server's or the library's own account of the session's last failure (may be empty);
// handle 0 gives that of the last failed login.
std::string InetFTPLastDetail(int ftpHandle);
