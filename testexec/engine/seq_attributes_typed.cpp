// Typed access to sequence and step attributes for the station's C++ code.
#include "testexec.h"

namespace {

// -44 (reported) unless the attribute holds values of the expected type.
int checkType(int attr, TXAttrType expected) {
    return TXGetAttrType(attr) == expected ? 0 : TX_ReportEngineError(TX_ERR_INVALID_PARAM);
}

// Deleter for std::unique_ptr, so that text handed out by the engine goes back through TX_Free and
// not through delete, also when copying it into a std::string throws.
struct FreeText {
    void operator()(char *p) const { TX_Free(p); }
};

// Answers 4 for every type but Texts8, so the count means something only once the caller has made
// sure that the attribute is Texts4 or Texts8.
size_t textCount(int attr) {
    return TXGetAttrType(attr) == TXAttrType::Texts8 ? 8 : 4;
}

} // namespace

// The same attribute call serves int, short, double and text pointers, so the compiler cannot
// match &value to the attribute. checkType does that first; on a mismatch the engine is not called
// and value stays as it was.
int TXGetSeqInt(int seqId, int stepNum, int attr, int &value) {
    if (int status = checkType(attr, TXAttrType::Int))
        return status;
    return TX_GetSeqAttribute(seqId, stepNum, attr, &value);
}

int TXSetSeqInt(int seqId, int stepNum, int attr, int value) {
    if (int status = checkType(attr, TXAttrType::Int))
        return status;
    return TX_SetSeqAttributeFromParmInfo(seqId, stepNum, attr, &value);
}

int TXGetSeqShort(int seqId, int stepNum, int attr, short &value) {
    if (int status = checkType(attr, TXAttrType::Short))
        return status;
    return TX_GetSeqAttribute(seqId, stepNum, attr, &value);
}

int TXSetSeqShort(int seqId, int stepNum, int attr, short value) {
    if (int status = checkType(attr, TXAttrType::Short))
        return status;
    // The set call gets the address of an int here, unlike the get call above, which gets the
    // address of the short itself. Passing &value would offer only the bytes of a short.
    int widened = value;
    return TX_SetSeqAttributeFromParmInfo(seqId, stepNum, attr, &widened);
}

int TXGetSeqDouble(int seqId, int stepNum, int attr, double &value) {
    if (int status = checkType(attr, TXAttrType::Double))
        return status;
    return TX_GetSeqAttribute(seqId, stepNum, attr, &value);
}

int TXSetSeqDouble(int seqId, int stepNum, int attr, double value) {
    if (int status = checkType(attr, TXAttrType::Double))
        return status;
    return TX_SetSeqAttributeFromParmInfo(seqId, stepNum, attr, &value);
}

int TXGetSeqText(int seqId, int stepNum, int attr, std::string &value, bool *present) {
    if (int status = checkType(attr, TXAttrType::Text))
        return status;
    char *raw = nullptr;
    if (int status = TX_GetSeqAttribute(seqId, stepNum, attr, &raw))
        return status;
    std::unique_ptr<char, FreeText> text(raw);
    // A null text and an empty one both give an empty string; only present, which may be null when
    // the caller does not care, tells them apart.
    value = text ? text.get() : "";
    if (present)
        *present = text != nullptr;
    return 0;
}

int TXSetSeqText(int seqId, int stepNum, int attr, const std::string &value) {
    if (int status = checkType(attr, TXAttrType::Text))
        return status;
    // Text goes in as the address of a pointer variable, one level more than for numbers. The
    // characters still belong to value, which outlives the call.
    const char *text = value.c_str();
    return TX_SetSeqAttributeFromParmInfo(seqId, stepNum, attr, &text);
}

int TXGetSeqTexts(int seqId, int stepNum, int attr, std::vector<std::string> &values) {
    const TXAttrType type = TXGetAttrType(attr);
    if (type != TXAttrType::Texts4 && type != TXAttrType::Texts8)
        return TX_ReportEngineError(TX_ERR_INVALID_PARAM);
    // The engine fills one pointer per text, so the array must have the attribute's full 4 or 8
    // slots; slots start as null and a null one becomes an empty string below.
    std::vector<char *> raw(textCount(attr), nullptr);
    if (int status = TX_GetSeqAttribute(seqId, stepNum, attr, raw.data()))
        return status;
    // Cleared only after the get succeeded, so a failed call leaves the caller's old list intact.
    values.clear();
    for (char *p : raw) {
        std::unique_ptr<char, FreeText> text(p);
        values.emplace_back(text ? text.get() : "");
    }
    return 0;
}

int TXSetSeqTexts(int seqId, int stepNum, int attr, const std::vector<std::string> &values) {
    const TXAttrType type = TXGetAttrType(attr);
    // The number of strings must match exactly: 5 strings for a Texts4 attribute are refused,
    // neither cut nor padded. The type test stands first because textCount relies on it.
    if ((type != TXAttrType::Texts4 && type != TXAttrType::Texts8) || values.size() != textCount(attr))
        return TX_ReportEngineError(TX_ERR_INVALID_PARAM);
    std::vector<const char *> raw;
    for (const std::string &v : values)
        raw.push_back(v.c_str());
    const char **array = raw.data();
    return TX_SetSeqAttributeFromParmInfo(seqId, stepNum, attr, &array);
}

int TXGetSeqDBInfo(int seqId, TXDBInfo &value) {
    TXDBInfo *copy = nullptr;
    if (int status = TX_GetSeqAttribute(seqId, -1, TX_SEQ_ATTR_DB_INFO, &copy))
        return status;
    // The struct is copied by value before the engine's block is freed, so the caller has nothing
    // to release.
    value = *copy;
    TX_Free(copy);
    return 0;
}

int TXSetSeqDBInfo(int seqId, const TXDBInfo &value) {
    const TXDBInfo *info = &value;
    return TX_SetSeqAttributeFromParmInfo(seqId, -1, TX_SEQ_ATTR_DB_INFO, &info);
}
