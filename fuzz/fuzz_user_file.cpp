// Reads arbitrary bytes as the user file, unscrambles each stored password and writes the
// records back: every field must stay terminated and every record 56 bytes.
#include "login.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A static local's initialiser runs on the first input only, so all rounds share one temporary
    // folder, and CALSTATION_HOME is set before the first call into login.
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/fuzz_user_file.XXXXXX";
        const char *made = mkdtemp(pattern);
        if (made == nullptr)
            std::abort();
        setenv("CALSTATION_HOME", made, 1);
        return std::filesystem::path(made);
    }();
    const std::filesystem::path file = folder / USER_FILE_NAME;
    {
        // Truncating drops what the previous round left here, its written-back records included.
        // The inner block closes the stream, so the bytes are in the file before ReadUserFile
        // opens it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    std::vector<UserRecord> records;
    if (!login::ReadUserFile(file, records))
        return 0;
    if (records.size() > USER_MAX_RECORDS)
        std::abort();
    for (const UserRecord &record : records) {
        if (strnlen(record.loginName, USER_NAME_SIZE) >= USER_NAME_SIZE ||
            strnlen(record.password, USER_PASSWORD_SIZE) >= USER_PASSWORD_SIZE)
            std::abort();
        char clear[USER_PASSWORD_SIZE];
        DecryptPassword(record.password, clear);
    }
    if (!login::WriteUserRecords(file, records))
        return 0;
    std::vector<UserRecord> again;
    if (!login::ReadUserFile(file, again) || again.size() != records.size())
        std::abort();
    // The comparison covers whole records, so the bytes behind a terminator must survive the write
    // and the read too, not just the names and passwords themselves.
    for (size_t i = 0; i < records.size(); ++i)
        if (std::memcmp(&records[i], &again[i], sizeof(UserRecord)) != 0)
            std::abort();
    return 0;
}
