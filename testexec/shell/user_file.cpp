// The user file "user.dat" (records of 56 bytes) and the scrambling of the stored passwords.
#include "login.h"

#include "login_key_default.h" // the key's default comes from the build configuration
#include "settings/settings.h"
#include "toolbox/file_lock.h"
#include "toolbox/toolbox.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

static_assert(sizeof(UserRecord) == 56, "a user record is 56 bytes on disk");

namespace login {
namespace {

constexpr std::size_t kRecordSize = 56;
constexpr std::size_t kPasswordOffset = USER_NAME_SIZE;
constexpr std::size_t kLevelOffset = USER_NAME_SIZE + USER_PASSWORD_SIZE;
// The span of characters the scrambling keeps: blank (32) to 'z' (122).
constexpr int kSpan = 91;

template <std::size_t N> void CopyField(char (&field)[N], const char *text, std::size_t length) {
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(length, N - 1));
}

// Both characters as signed 8-bit values; '%' truncates like the remainder the format names.
char ShiftChar(char s, char k, bool scramble) {
    int sv = static_cast<signed char>(s);
    int kv = static_cast<signed char>(k);
    int r = scramble ? (sv + kv + 27) % kSpan : (sv - kv + kSpan) % kSpan;
    return static_cast<char>(r + 32);
}

std::string Shift(const std::string &text, const std::string &key, bool scramble) {
    std::string out(text.size(), '\0');
    if (key.empty())
        return text;
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = ShiftChar(text[i], key[i % key.size()], scramble);
    return out;
}

void ShiftInto(const char *source, char *dest, bool scramble) {
    if (source == nullptr || dest == nullptr)
        return;
    std::string result = Shift(source, PasswordKey(), scramble);
    std::memmove(dest, result.data(), result.size()); // source and dest may overlap
    dest[result.size()] = '\0';
}

} // namespace

std::filesystem::path UserFolder() {
    std::filesystem::path root = settings::StationRoot();
    std::filesystem::path folder = settings::GetString(kUserFolderKey, "");
    // A relative folder stands under the station root, not under whatever folder is current.
    return folder.empty() ? root : root / folder;
}

std::filesystem::path UserFilePath() {
    return UserFolder() / USER_FILE_NAME;
}

std::filesystem::path LoginLogPath() {
    return UserFolder() / LOGIN_LOG_NAME;
}

std::string PasswordKey() {
    std::string key = settings::GetString(kPasswordKeyKey, CALSTATION_PASSWORD_KEY_DEFAULT);
    return key.empty() ? std::string(CALSTATION_PASSWORD_KEY_DEFAULT) : key;
}

std::string Scramble(const std::string &text, const std::string &key) {
    return Shift(text, key, true);
}

std::string Unscramble(const std::string &text, const std::string &key) {
    return Shift(text, key, false);
}

UserRecord MakeUserRecord(const std::string &name, const std::string &scrambledPassword, int level) {
    UserRecord record{};
    CopyField(record.loginName, name.data(), name.size());
    // A scrambled character may be zero (from a source character above 127): the stored text
    // ends there, as the reader and the login compare it.
    CopyField(record.password, scrambledPassword.data(), std::strlen(scrambledPassword.c_str()));
    record.level = level;
    return record;
}

bool ReadUserFile(const std::filesystem::path &path, std::vector<UserRecord> &records) {
    records.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::array<unsigned char, kRecordSize> raw{};
    while (records.size() < USER_MAX_RECORDS &&
           in.read(reinterpret_cast<char *>(raw.data()), static_cast<std::streamsize>(raw.size()))) {
        UserRecord record{};
        const char *bytes = reinterpret_cast<const char *>(raw.data());
        CopyField(record.loginName, bytes, strnlen(bytes, USER_NAME_SIZE));
        CopyField(record.password, bytes + kPasswordOffset,
                  strnlen(bytes + kPasswordOffset, USER_PASSWORD_SIZE));
        uint32_t level = 0;
        for (int i = 3; i >= 0; --i)
            level = (level << 8) | raw[kLevelOffset + i];
        record.level = static_cast<int32_t>(level);
        records.push_back(record);
    }
    return true;
}

namespace {

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool Refuse(std::string *why, std::string reason) {
    if (why != nullptr)
        *why = std::move(reason);
    return false;
}

} // namespace

int OpenStationFileForWriting(const std::filesystem::path &path, int flags, unsigned mode, std::string *why) {
    // A link in place of the file is never followed: writing through it would change (and
    // take the mode of) whatever file it points at.
    FileDescriptor file{
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags, mode)};
    if (file.fd < 0) {
        Refuse(why, errno == ELOOP ? "it is a symbolic link, which the station does not follow"
                                   : std::strerror(errno));
        return -1;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        Refuse(why, "it is not a regular file");
        return -1;
    }
    return std::exchange(file.fd, -1);
}

bool WriteUserRecords(const std::filesystem::path &path, const std::vector<UserRecord> &records,
                      std::string *why) {
    std::string bytes;
    for (const UserRecord &record : records) {
        std::array<char, kRecordSize> raw{};
        std::memcpy(raw.data(), record.loginName, USER_NAME_SIZE);
        std::memcpy(raw.data() + kPasswordOffset, record.password, USER_PASSWORD_SIZE);
        uint32_t level = static_cast<uint32_t>(record.level);
        for (int i = 0; i < 4; ++i)
            raw[kLevelOffset + i] = static_cast<char>((level >> (8 * i)) & 0xFF);
        bytes.append(raw.data(), raw.size());
    }
    FileDescriptor file{OpenStationFileForWriting(path, 0, S_IRUSR | S_IWUSR, why)};
    if (file.fd < 0)
        return false;
    // The file holds the scrambled passwords, which the key in the program unscrambles: only
    // the station's own account may read it.
    if (::fchmod(file.fd, S_IRUSR | S_IWUSR) != 0)
        return Refuse(why, std::strerror(errno));
    // Over the start of the file; what follows the records stays.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written =
            ::pwrite(file.fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Refuse(why, std::strerror(written < 0 ? errno : EIO));
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::vector<UserRecord> ListedUsers(const std::vector<UserRecord> &records) {
    std::vector<UserRecord> users;
    for (const UserRecord &record : records)
        if (record.loginName[0] != '\0')
            users.push_back(record);
    return users;
}

UserFileChange ChangeUserFile(const std::function<bool(std::vector<UserRecord> &users)> &change,
                              std::string *why) {
    const std::filesystem::path path = UserFilePath();
    FileLock lock;
    if (const int status = LockForChange(lock, path.string()); status != 0) {
        Refuse(why, GetGeneralErrorString(status));
        return UserFileChange::kLocked;
    }
    std::vector<UserRecord> records;
    ReadUserFile(path, records); // a missing file has no users yet
    std::vector<UserRecord> users = ListedUsers(records);
    if (!change(users))
        return UserFileChange::kUnchanged;
    // Empty records over the slots that users left: the file keeps its length.
    while (users.size() < records.size())
        users.push_back(UserRecord{});
    return WriteUserRecords(path, users, why) ? UserFileChange::kWritten : UserFileChange::kNotWritten;
}

} // namespace login

extern "C" {

void EncryptPassword(const char *source, char *dest) {
    login::ShiftInto(source, dest, true);
}

void DecryptPassword(const char *source, char *dest) {
    login::ShiftInto(source, dest, false);
}

const char *UserLevelWord(int level) {
    static const char *const kWords[] = {"Root", "Developer", "Technician", "Operator"};
    return level >= 0 && level <= 3 ? kWords[level] : nullptr;
}

} // extern "C"
