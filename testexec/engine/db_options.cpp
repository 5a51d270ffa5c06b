// Database-logging options of a sequence: defaults, copies, comparison and the edit copy that
// the sequence editor works on between DBSetupEdit and DBEndEdits.
#include "db_options.h"
#include "db_options_edit.h"

#include <cstring>

// Carries database-logging options between a sequence and a single edit copy shared by the whole
// program. DBSetupEdit fills the copy, DBApplyEdits writes it back and DBEndEdits drops it, in
// that order; applying after the end does nothing. The copy does not remember its sequence, so the
// caller must pass the same id to setup and apply, and a second setup overwrites the first one's
// unsaved changes.
int gSeqEditsExist = 0;

namespace {

// Both arrays must have the same size N or the call does not compile. At most N - 1 characters are
// copied, which leaves room for the terminator.
template <size_t N> void CopyText(char (&dst)[N], const char (&src)[N]) {
    // The source may come from outside (a file, a caller's record): never trust its terminator.
    size_t len = strnlen(src, N - 1);
    std::memcpy(dst, src, len);
    dst[len] = '\0';
}

// Comparison ends at the terminator or after N characters. CopyText leaves old bytes behind the
// terminator, so comparing whole records with memcmp could report false differences.
template <size_t N> bool SameText(const char (&a)[N], const char (&b)[N]) {
    return std::strncmp(a, b, N) == 0;
}

} // namespace

namespace dbedit {

// Null means that no edit is going on.
std::unique_ptr<TXDBInfo> gEditCopy;

} // namespace dbedit

extern "C" {

int DBFreeOptions(TXSequence *seq) {
    if (seq != nullptr)
        seq->dbInfo.reset();
    return 0;
}

void DBCopyOptionFields(TXDBInfo *dst, const TXDBInfo *src) {
    // Copying a record onto itself would hand memcpy overlapping ranges, so it is skipped along
    // with null arguments.
    if (dst == nullptr || src == nullptr || dst == src)
        return;
    dst->active = src->active;
    CopyText(dst->dataSourceName, src->dataSourceName);
    CopyText(dst->separateDatabaseName, src->separateDatabaseName);
    CopyText(dst->sequenceTableName, src->sequenceTableName);
    dst->storeDate = src->storeDate;
    dst->storeOperator = src->storeOperator;
    dst->storeSeqRunOrder = src->storeSeqRunOrder;
    dst->storeSeqNameInSeqTable = src->storeSeqNameInSeqTable;
    dst->storeTestResults = src->storeTestResults;
    CopyText(dst->testTableName, src->testTableName);
    dst->storeFailed = src->storeFailed;
    dst->storePassed = src->storePassed;
    dst->storeSkipped = src->storeSkipped;
    dst->storeMeasurement = src->storeMeasurement;
    dst->storeLimitSpec = src->storeLimitSpec;
    dst->storeOutputBuffer = src->storeOutputBuffer;
    dst->storeErrorFlag = src->storeErrorFlag;
    dst->storeErrorCode = src->storeErrorCode;
    dst->storeErrorMessage = src->storeErrorMessage;
    dst->storeSeqNameInTestTable = src->storeSeqNameInTestTable;
}

int DBOptionsDiffer(const TXDBInfo *a, const TXDBInfo *b) {
    // Two null pointers count as equal (0), one null and one record as different (1).
    if (a == nullptr || b == nullptr)
        return a != b;
    // Lists the same fields as DBCopyOptionFields; a new option has to be added to both, or its
    // changes go unnoticed or uncopied.
    bool same = a->active == b->active && SameText(a->dataSourceName, b->dataSourceName) &&
                SameText(a->separateDatabaseName, b->separateDatabaseName) &&
                SameText(a->sequenceTableName, b->sequenceTableName) && a->storeDate == b->storeDate &&
                a->storeOperator == b->storeOperator && a->storeSeqRunOrder == b->storeSeqRunOrder &&
                a->storeSeqNameInSeqTable == b->storeSeqNameInSeqTable &&
                a->storeTestResults == b->storeTestResults && SameText(a->testTableName, b->testTableName) &&
                a->storeFailed == b->storeFailed && a->storePassed == b->storePassed &&
                a->storeSkipped == b->storeSkipped && a->storeMeasurement == b->storeMeasurement &&
                a->storeLimitSpec == b->storeLimitSpec && a->storeOutputBuffer == b->storeOutputBuffer &&
                a->storeErrorFlag == b->storeErrorFlag && a->storeErrorCode == b->storeErrorCode &&
                a->storeErrorMessage == b->storeErrorMessage &&
                a->storeSeqNameInTestTable == b->storeSeqNameInTestTable;
    return same ? 0 : 1;
}

int DBSetupEdit(int seqId) {
    TXSequence *seq = TX_FindSequence(seqId);
    // An unknown id returns before the edit copy is touched, so an edit already going on survives.
    if (seq == nullptr)
        return TX_ReportEngineError(TX_ERR_NO_SEQUENCE, seqId);
    // An existing copy is refilled in place, so pointers from DBGetEditCopy stay valid across
    // repeated setups.
    if (!dbedit::gEditCopy)
        dbedit::gEditCopy = std::make_unique<TXDBInfo>();
    // A sequence without options (only while it runs as a suppressed subsequence) edits the defaults.
    if (seq->dbInfo)
        DBCopyOptionFields(dbedit::gEditCopy.get(), seq->dbInfo.get());
    else
        DBInitOptions(dbedit::gEditCopy.get());
    return 0;
}

void DBApplyEdits(int seqId) {
    TXSequence *seq = TX_FindSequence(seqId);
    if (!dbedit::gEditCopy || seq == nullptr)
        return;
    // A sequence without options gets its own record here, at apply and not at setup, so a
    // cancelled edit adds none.
    if (!seq->dbInfo) {
        seq->dbInfo = std::make_unique<TXDBInfo>();
        DBInitOptions(seq->dbInfo.get());
    }
    // The edit copy stays alive, so edits can be applied again before DBEndEdits.
    DBCopyOptionFields(seq->dbInfo.get(), dbedit::gEditCopy.get());
}

// Pointers obtained from DBGetEditCopy are invalid afterwards; calling this without an edit does
// nothing.
void DBEndEdits(void) {
    dbedit::gEditCopy.reset();
}

const TXDBInfo *DBGetEditCopy(void) {
    return dbedit::gEditCopy.get();
}

int TX_DBCreateTables(int) {
    return 0;
}

int TX_DBSeqResultsBrowser(int) {
    return 0;
}

} // extern "C"
