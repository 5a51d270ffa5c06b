/* Login and the user file: the operator levels, the records of "user.dat", the password
 * scrambling, the login panel of "txloginu.uir", the login log and the user editor.
 * GetLoginInformation, SetLoginInformation and LoginCallback are declared in shell.h. */
#ifndef SHELL_LOGIN_H
#define SHELL_LOGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define USER_FILE_NAME "user.dat"
#define LOGIN_LOG_NAME "loginlog.dat"
#define USER_NAME_SIZE 30     /* login name field: at most 29 characters */
#define USER_PASSWORD_SIZE 22 /* scrambled password field */
#define USER_PASSWORD_MAX 19  /* characters of a password */
#define USER_MAX_RECORDS 25   /* records a reader takes from the user file */
#define LOGIN_NAME_MAX 31     /* characters of the last login name (gCurrOperator's width) */

/* One record of the user file: 56 bytes, little-endian, records back to back, no header.
 * An empty login name marks an empty slot. */
typedef struct UserRecord {
    char loginName[USER_NAME_SIZE];
    char password[USER_PASSWORD_SIZE]; /* scrambled, as long as the password */
    int32_t level;                     /* UserLevel */
} UserRecord;

/* Scrambles (Encrypt) or unscrambles (Decrypt) a zero-terminated text with the station's
 * key; dest receives as many characters as source has, then a zero. source and dest may be
 * the same buffer. */
void EncryptPassword(const char *source, char *dest);
void DecryptPassword(const char *source, char *dest);

/* Runs the login panel: load 1 loads, shows it as a popup, runs it and discards it; load 0
 * runs the nested loop on a panel already shown. 0 after a login, -1 after Cancel, or a
 * negative user-interface status when the panel could not be loaded or shown. */
int RunLoginPanel(int load);
int LoadLoginPanel(void);
int DisplayLoginPanel(int popup);
int DiscardLoginPanel(void);
/* The level found by the last check and the last login name (name may be null; otherwise
 * it takes LOGIN_NAME_MAX characters and a zero). Returns 0. */
int GetUserLogin(int *level, char *name);

/* The user editor (the users item of the main menu). Returns 0. */
int EditUsers(void);

/* The word shown for a level ("Root" .. "Operator"), or null outside 0 to 3. */
const char *UserLevelWord(int level);

#ifdef __cplusplus
}

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace login {

/* Station settings: the folder of the user file and the login log, and the key text of the
 * password scrambling. */
inline constexpr const char *kUserFolderKey = "login.folder";
inline constexpr const char *kPasswordKeyKey = "login.password_key";

/* The folder of the user file and the login log: the setting (relative: under the station root),
 * else the station root. */
std::filesystem::path UserFolder();
std::filesystem::path UserFilePath();
std::filesystem::path LoginLogPath();

/* The scrambling with an explicit key (a key of at least one character). */
std::string Scramble(const std::string &text, const std::string &key);
std::string Unscramble(const std::string &text, const std::string &key);
/* The station's key: the setting, or the build's default when it is missing or empty. */
std::string PasswordKey();

/* Reads at most USER_MAX_RECORDS whole records; false when the file cannot be opened. Fields
 * that fill their whole width are cut so that each stays terminated. */
bool ReadUserFile(const std::filesystem::path &path, std::vector<UserRecord> &records);
/* Writes the records over the start of the file (created when missing), leaving what follows
 * them as it was, and keeps the file readable by its owner only. False when the file cannot be
 * written, the reason in *why when given; a symbolic link in place of the file is refused, never
 * followed. */
bool WriteUserRecords(const std::filesystem::path &path, const std::vector<UserRecord> &records,
                      std::string *why = nullptr);
/* Opens one of the station's files for writing (created with the mode when missing, the flags
 * added to the open), refusing a symbolic link or anything but a regular file in its place; the
 * descriptor, or -1 with the reason in *why when given. */
int OpenStationFileForWriting(const std::filesystem::path &path, int flags, unsigned mode,
                              std::string *why = nullptr);
/* The users among the records: those with a name, in file order. */
std::vector<UserRecord> ListedUsers(const std::vector<UserRecord> &records);
/* What ChangeUserFile did. */
enum class UserFileChange { kWritten, kUnchanged, kLocked, kNotWritten };
/* Changes the user file under its lock (toolbox/file_lock.h), which every program writing the
 * file holds from reading it to writing it back, so that no program's change is lost: reads the
 * file as it is now (a missing file has no users), hands change the users (the records with a
 * name, in file order) and, when change returns true, writes them over the start of the file,
 * followed by empty records up to the number of records read. kUnchanged when change returned
 * false; kLocked when another program kept the lock (said on standard error); kNotWritten when
 * the write failed. Nothing is written but on kWritten; the reason of a failure in *why. */
UserFileChange ChangeUserFile(const std::function<bool(std::vector<UserRecord> &users)> &change,
                              std::string *why = nullptr);
/* A record with zero-filled fields, the name and the already scrambled password cut to fit. */
UserRecord MakeUserRecord(const std::string &name, const std::string &scrambledPassword, int level);

} // namespace login
#endif

#endif
