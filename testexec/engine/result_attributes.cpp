// Result attributes: reading and changing one field of a result record by attribute number,
// counting records and walking to the next one.
#include "result_record_tree.h"

#include <cstdarg>
#include <cstring>
#include <new>

namespace {

// Codes of the result-attribute functions; returned without a stored message.
constexpr int kInvalid = TX_ERR_INVALID_PARAM;
constexpr int kNoMemory = -12;

// A fresh copy for the caller (none for none); false when it cannot be allocated.
bool CopyOut(const char *text, char **out) {
    *out = nullptr;
    if (!text)
        return true;
    const size_t size = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(TX_Malloc(size));
    if (!copy)
        return false;
    std::memcpy(copy, text, size);
    *out = copy;
    return true;
}

// Replaces a text the engine frees with TX_Free by a copy of another (none stays none).
bool ReplaceText(char **slot, const char *text) {
    char *copy = nullptr;
    if (!CopyOut(text, &copy))
        return false;
    TX_Free(*slot);
    *slot = copy;
    return true;
}

enum class Kind { Int, Double, Text, Pointer };

Kind KindOf(int attr) {
    switch (attr) {
    case TX_RESULT_ATTR_MEASUREMENT:
        return Kind::Double;
    case TX_RESULT_ATTR_TIME:
    case TX_RESULT_ATTR_INPUT_BUFFER:
    case TX_RESULT_ATTR_OUTPUT_BUFFER:
    case TX_RESULT_ATTR_ERROR_MESSAGE:
        return Kind::Text;
    case TX_RESULT_ATTR_USER_PTR:
        return Kind::Pointer;
    default:
        return Kind::Int;
    }
}

// Address of the field an attribute names: an int, a double, a char * or a void * by its kind.
// Null when the field lies in a test data or test error record that the record does not have.
// The time (a text of the record) is handled by the callers.
void *FieldOf(SRTestRec *rec, int attr) {
    TXTestData *data = rec->testData.get();
    TXTestError *err = rec->testError.get();
    switch (attr) {
    case TX_RESULT_ATTR_TYPE:
        return &rec->type;
    case TX_RESULT_ATTR_SEQ_ID:
        return &rec->ownerSeqId;
    case TX_RESULT_ATTR_STEP_NUM:
        return &rec->stepNumber;
    case TX_RESULT_ATTR_ELAPSED:
        return &rec->elapsed;
    case TX_RESULT_ATTR_ITERATION:
        return &rec->iteration;
    case TX_RESULT_ATTR_RUN_NUMBER:
        return &rec->runNumber;
    case TX_RESULT_ATTR_RESULT:
        return data ? &data->result : nullptr;
    case TX_RESULT_ATTR_MEASUREMENT:
        return data ? &data->measurement : nullptr;
    case TX_RESULT_ATTR_INPUT_BUFFER:
        return data ? &data->inputBuffer : nullptr;
    case TX_RESULT_ATTR_OUTPUT_BUFFER:
        return data ? &data->outputBuffer : nullptr;
    case TX_RESULT_ATTR_USER_PTR:
        return data ? &data->userPtr : nullptr;
    case TX_RESULT_ATTR_ERROR_FLAG:
        return err ? &err->errorFlag : nullptr;
    case TX_RESULT_ATTR_ERROR_LOCATION:
        return err ? &err->errorLocation : nullptr;
    case TX_RESULT_ATTR_ERROR_CODE:
        return err ? &err->errorCode : nullptr;
    case TX_RESULT_ATTR_ERROR_MESSAGE:
        return err ? &err->errorMessage : nullptr;
    default:
        return nullptr;
    }
}

int CountFrom(const SRTestRec *start, bool withChildren) {
    int count = 0;
    std::vector<const SRTestRec *> pending;
    if (start)
        pending.push_back(start);
    while (!pending.empty()) {
        const SRTestRec *r = pending.back();
        pending.pop_back();
        ++count;
        if (r->next)
            pending.push_back(r->next.get());
        if (withChildren && r->firstChild)
            pending.push_back(r->firstChild.get());
    }
    return count;
}

} // namespace

extern "C" {

int TX_GetResultAttribute(int resultId, int attr, void *value) {
    if (!value || attr < TX_RESULT_ATTR_TYPE || attr > TX_RESULT_ATTR_RUN_NUMBER)
        return kInvalid;
    SRTestRec *rec = SR_FindTestRec(resultId);
    if (!rec)
        return kInvalid;
    if (attr == TX_RESULT_ATTR_TIME) {
        try {
            return CopyOut(SR_RecordTime(*rec).c_str(), static_cast<char **>(value)) ? 0 : kNoMemory;
        } catch (const std::bad_alloc &) {
            return kNoMemory;
        }
    }
    // A field of a missing test data or test error record reads as 0 or none.
    void *field = FieldOf(rec, attr);
    switch (KindOf(attr)) {
    case Kind::Int:
        *static_cast<int *>(value) = field ? *static_cast<int *>(field) : 0;
        return 0;
    case Kind::Double:
        *static_cast<double *>(value) = field ? *static_cast<double *>(field) : 0.0;
        return 0;
    case Kind::Text:
        return CopyOut(field ? *static_cast<char **>(field) : nullptr, static_cast<char **>(value))
                   ? 0
                   : kNoMemory;
    case Kind::Pointer:
        *static_cast<void **>(value) = field ? *static_cast<void **>(field) : nullptr;
        return 0;
    }
    return kInvalid;
}

int TX_SetResultAttributeFromParmInfo(int resultId, int attr, void *valuePtr) {
    if (!valuePtr || attr < TX_RESULT_ATTR_TYPE || attr > TX_RESULT_ATTR_RUN_NUMBER)
        return kInvalid;
    SRTestRec *rec = SR_FindTestRec(resultId);
    if (!rec)
        return kInvalid;
    if (attr == TX_RESULT_ATTR_TIME) {
        const char *text = *static_cast<const char **>(valuePtr);
        try {
            rec->givenTime = text ? text : "";
        } catch (const std::bad_alloc &) {
            return kNoMemory;
        }
        return 0;
    }
    void *field = FieldOf(rec, attr);
    if (!field)
        return kInvalid; // the record has no test data or test error to hold it
    switch (KindOf(attr)) {
    case Kind::Int:
        *static_cast<int *>(field) = *static_cast<int *>(valuePtr);
        return 0;
    case Kind::Double:
        *static_cast<double *>(field) = *static_cast<double *>(valuePtr);
        return 0;
    case Kind::Text:
        return ReplaceText(static_cast<char **>(field), *static_cast<const char **>(valuePtr)) ? 0
                                                                                               : kNoMemory;
    case Kind::Pointer:
        *static_cast<void **>(field) = *static_cast<void **>(valuePtr);
        return 0;
    }
    return kInvalid;
}

int TX_SetResultAttribute(int resultId, int attr, ...) {
    va_list ap;
    va_start(ap, attr);
    int intValue = 0;
    double doubleValue = 0.0;
    const char *textValue = nullptr;
    void *pointerValue = nullptr;
    void *valuePtr = &intValue;
    if (attr >= TX_RESULT_ATTR_TYPE && attr <= TX_RESULT_ATTR_RUN_NUMBER) {
        switch (KindOf(attr)) {
        case Kind::Int:
            intValue = va_arg(ap, int);
            break;
        case Kind::Double:
            doubleValue = va_arg(ap, double);
            valuePtr = &doubleValue;
            break;
        case Kind::Text:
            textValue = va_arg(ap, const char *);
            valuePtr = &textValue;
            break;
        case Kind::Pointer:
            pointerValue = va_arg(ap, void *);
            valuePtr = &pointerValue;
            break;
        }
    } // other attributes are refused without reading the value
    va_end(ap);
    return TX_SetResultAttributeFromParmInfo(resultId, attr, valuePtr);
}

int TX_GetNumResults(int resultId, int withChildren, int *count) {
    if (!count)
        return kInvalid;
    const SRTestRec *start = resultId < 0 ? SR_RootTestRec() : SR_FindTestRec(resultId);
    *count = CountFrom(start, withChildren != 0);
    return 1;
}

int TX_GetNextResultId(int resultId, int firstChild, int *nextId) {
    if (!nextId)
        return kInvalid;
    const SRTestRec *rec = resultId < 0 ? SR_CurrentTestRec() : SR_FindTestRec(resultId);
    if (!rec) {
        *nextId = -1;
        return 0;
    }
    *nextId = firstChild && rec->firstChild ? rec->firstChild->id : rec->id;
    return 1;
}

} // extern "C"
