// Database-logging options of a sequence: defaults and copies.
#include "db_options.h"
#include "testexec.h"

#include <cstring>

extern "C" void DBInitOptions(TXDBInfo *info) {
    if (!info)
        return;
    std::memset(info, 0, sizeof *info);
    std::strcpy(info->dataSourceName, "DSN=Station_Samples");
    info->storeDate = 1;
    info->storeOperator = 1;
    info->storeTestResults = 1;
    info->storeFailed = 1;
    info->storePassed = 1;
    info->storeSkipped = 1;
    info->storeErrorFlag = 1;
    info->storeErrorCode = 1;
}

extern "C" TXDBInfo *DBDupOptions(const TXDBInfo *src) {
    if (!src)
        return nullptr;
    auto *copy = static_cast<TXDBInfo *>(TX_Malloc(sizeof(TXDBInfo)));
    if (copy) {
        // A caller's record may hold unterminated texts: copy field by field, terminated.
        DBInitOptions(copy);
        DBCopyOptionFields(copy, src);
    }
    return copy;
}

extern "C" TXDBInfo *TX_DBGetInfo(int seqId) {
    TXSequence *seq = TX_FindSequence(seqId);
    return seq ? seq->dbInfo.get() : nullptr;
}
