// FTP sessions on libcurl: each handle owns one easy handle, which keeps the control connection
// open between calls, so a login is followed by folder changes and transfers on the same
// connection.
#include "inet_ftp.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

namespace {

// Limits connecting alone; the reply limit below applies once the connection stands.
constexpr long kConnectTimeoutMs = 5000;
constexpr long kReplyTimeoutS = 10; // a server reply or data must come within this time

struct CurlDeleter {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};

// Lives on the heap behind a unique_ptr and so keeps its address when the pointer moves into the
// map, which matters because libcurl holds a pointer to errorBuffer.
struct Session {
    std::unique_ptr<CURL, CurlDeleter> curl;
    std::string base;   // "ftp://host:port"
    std::string folder; // current folder on the server, '/' at both ends
    std::string user;
    std::string password;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string detail;
};

std::map<int, std::unique_ptr<Session>> &Sessions() {
    static std::map<int, std::unique_ptr<Session>> sessions;
    return sessions;
}

// Account of the last failed login (its session is gone by then).
std::string &LoginDetail() {
    static std::string detail;
    return detail;
}

Session *Find(int handle) {
    auto it = Sessions().find(handle);
    return it == Sessions().end() ? nullptr : it->second.get();
}

void InitLibrary() {
    // curl_global_init must run before the first easy handle is created, and once is enough for
    // the process; call_once also makes concurrent first logins wait until it has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The URL form of a folder path: each segment escaped; a leading '/' becomes "%2F" so the
// server takes the path from its root rather than from the login folder.
std::string UrlPath(CURL *curl, const std::string &path) {
    // "/pub/my docs/" gives "/%2Fpub/my%20docs/" and a relative "pub" gives "/pub/". Segments are
    // escaped one by one because escaping the whole path would also turn its separators into
    // "%2F".
    std::string url = "/";
    size_t start = 0;
    if (!path.empty() && path[0] == '/') {
        url += "%2F";
        start = 1;
    }
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start) {
            const std::string segment = path.substr(start, end - start);
            char *escaped = curl_easy_escape(curl, segment.c_str(), static_cast<int>(segment.size()));
            if (escaped) {
                url += escaped;
                curl_free(escaped);
            }
            url += '/';
        }
        start = end + 1;
    }
    return url;
}

// libcurl takes a return value other than the number of bytes offered as a write failure and ends
// the transfer, so a short fwrite, for example on a full disk, surfaces as an error from Perform.
size_t WriteToFile(char *data, size_t size, size_t count, void *file) {
    return std::fwrite(data, size, count, static_cast<std::FILE *>(file)) * size;
}

// Reports all bytes as taken, so that a request without a file neither fails nor reaches libcurl's
// default output, which is stdout.
size_t DropData(char *, size_t size, size_t count, void *) {
    return size * count;
}

// Runs one request of the session on url; 0 or the negated library code, with the detail kept.
int Perform(Session &s, const std::string &url, bool bodyless, std::FILE *sink, bool ascii) {
    CURL *curl = s.curl.get();
    // Cleared first, so that detail does not repeat an older error when libcurl writes nothing
    // into the buffer.
    s.errorBuffer[0] = '\0';
    // The easy handle keeps its options between requests, so those that vary are all set again
    // here; otherwise the no-body setting of a login or folder change would carry over to the next
    // download.
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, bodyless ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, ascii ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, sink ? &WriteToFile : &DropData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, sink);
    const CURLcode code = curl_easy_perform(curl);
    s.detail = s.errorBuffer;
    // A time-out, CURLE_OPERATION_TIMEDOUT or 28, is returned as -28, which InetGetErrorMessage
    // turns back into the library's text.
    return code == CURLE_OK ? 0 : -static_cast<int>(code);
}

} // namespace

int InetFTPLogin(const char *server, const char *user, const char *password, int *ftpHandle) {
    if (ftpHandle)
        *ftpHandle = 0;
    if (!server || !*server || !ftpHandle)
        return kInet_BadArgument;
    InitLibrary();
    auto session = std::make_unique<Session>();
    session->curl.reset(curl_easy_init());
    if (!session->curl)
        return kInet_OutOfMemory;
    std::string host = server;
    if (host.find(':') == std::string::npos)
        host += ":21";
    session->base = "ftp://" + host;
    session->folder = "/";
    CURL *curl = session->curl.get();
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, session->errorBuffer);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplyTimeoutS);
    // Less than 1 byte per second over 10 seconds ends a transfer, so stalled data cannot block
    // the caller indefinitely.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kReplyTimeoutS);
    if (user && *user) { // otherwise the library logs in anonymously
        session->user = user;
        session->password = password ? password : "";
        curl_easy_setopt(curl, CURLOPT_USERNAME, session->user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, session->password.c_str());
    }
    // A no-body request for the base URL connects and logs in but transfers no file, so a wrong
    // server or password shows here rather than at the first download.
    const int status = Perform(*session, session->base + "/", true, nullptr, false);
    if (status != 0) {
        LoginDetail() = session->detail;
        return status;
    }
    // Counts up with each successful login, so a new session does not take over the number of a
    // closed one, and 0 stays free for the failed-login detail.
    static int lastHandle = 0;
    *ftpHandle = ++lastHandle;
    Sessions()[*ftpHandle] = std::move(session);
    return 0;
}

int InetFTPChangeDir(int ftpHandle, const char *folder) {
    Session *s = Find(ftpHandle);
    if (!s)
        return kInet_InvalidHandle;
    if (!folder || !*folder)
        return kInet_BadArgument;
    std::string target = folder[0] == '/' ? folder : s->folder + folder;
    if (target.back() != '/')
        target += '/';
    // The no-body request makes the server change into the folder, so a missing folder fails here
    // and the session keeps its old one.
    const int status = Perform(*s, s->base + UrlPath(s->curl.get(), target), true, nullptr, false);
    if (status == 0)
        s->folder = target;
    return status;
}

int InetFTPRetrieveFile(int ftpHandle, const char *remoteFile, const char *localPath, int transferType) {
    Session *s = Find(ftpHandle);
    if (!s)
        return kInet_InvalidHandle;
    if (!remoteFile || !*remoteFile || !localPath || !*localPath)
        return kInet_BadArgument;
    // The download goes to a neighbouring ".part" file, so a file already at localPath stays as it
    // was until the transfer is complete.
    const std::string partial = std::string(localPath) + ".part";
    std::FILE *file = std::fopen(partial.c_str(), "wb");
    if (!file) {
        s->detail = partial + ": " + std::generic_category().message(errno);
        return kInet_LocalFile;
    }
    char *escaped = curl_easy_escape(s->curl.get(), remoteFile, 0);
    const std::string url = s->base + UrlPath(s->curl.get(), s->folder) + (escaped ? escaped : "");
    curl_free(escaped);
    int status = Perform(*s, url, false, file, transferType == INET_FTP_FILE_TYPE_ASCII);
    // fclose writes out what is still buffered, so a full disk may show only now. It stands first
    // in the condition because the file must be closed whatever the status; an earlier transfer
    // error keeps its own code and detail.
    if (std::fclose(file) != 0 && status == 0) {
        s->detail = partial + ": " + std::generic_category().message(errno);
        status = kInet_LocalFile;
    }
    std::error_code ec;
    if (status == 0) {
        std::filesystem::rename(partial, localPath, ec);
        if (ec) {
            s->detail = std::string(localPath) + ": " + ec.message();
            status = kInet_LocalFile;
        }
    }
    if (status != 0)
        std::filesystem::remove(partial, ec);
    return status;
}

int InetFTPClose(int ftpHandle) {
    auto &sessions = Sessions();
    auto it = sessions.find(ftpHandle);
    if (it == sessions.end())
        return kInet_InvalidHandle;
    sessions.erase(it); // the easy handle's clean-up says QUIT on the open connection
    return 0;
}

std::string InetGetErrorMessage(int status) {
    switch (status) {
    case kInet_NoError:
        return "No error";
    case kInet_InvalidHandle:
        return "Invalid FTP session handle";
    case kInet_BadArgument:
        return "Invalid argument";
    case kInet_OutOfMemory:
        return "Out of memory";
    case kInet_LocalFile:
        return "The local file could not be written";
    default:
        break;
    }
    if (status < 0 && status > -1000)
        return curl_easy_strerror(static_cast<CURLcode>(-status));
    return "Unknown FTP error " + std::to_string(status);
}

std::string InetFTPLastDetail(int ftpHandle) {
    if (ftpHandle == 0)
        return LoginDetail();
    Session *s = Find(ftpHandle);
    return s ? s->detail : std::string();
}
