// Engine attributes 551 to 579: the shell's callbacks, flag addresses and settings for the engine.
#include "engine_attributes.h"
#include "util/utility.h"

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

// Stores the engine's settings in globals and gives access to them by attribute number. Lookup
// functions map a number to the address of its variable, and the kind of slot found also tells the
// value's type. TX_SetEngineAttribute uses that to fetch its variable argument and hands its
// address to TX_SetEngineAttributeFromParmInfo, which checks and stores it; the getters use the
// same lookups. Texts are copied and owned here, while callbacks, flag addresses and the user
// pointer are stored as given, so what they point to must outlive their use.
TXRunOptions gTXRunOptions = {};
TXRunState gTXRunState = {TX_BREAK_NONE, 0, -1, -1, -1};
int gTXErrorFlagIsError = 1;

// The starting value 2 means ask; 0 is no and 1 is yes.
int gTXFixSequencePaths = 2;
int gTXSaveAfterFixPaths = 2;
int gDBCreateTables = 2;
// This and the other char pointers own heap copies made by TX_StrDup. Null means not set and is
// read back as an empty text; TX_CloseEngine frees them.
char *gDBOperator = nullptr;
char *gDBUUTNum = nullptr;
char *gTXDefaultDirectory = nullptr;
int gDBEnableSaveResults = 1;
int gTXAutoLinkToSource = 0;
char *gTXEngineUIRDir = nullptr;
// Both paths are empty until SetPanelFolder fills them. EditDatabaseOptions loads its panel from
// the second, so the folder has to be set before the popup is first opened.
char gED_UIR_FILENAME[TX_MAX_PATHNAME_LEN] = "";
char gDB_UIR_FILENAME[TX_MAX_PATHNAME_LEN] = "";

namespace {

constexpr int kFirstAttr = 501; // ids 501 to 550 are reserved and refused
constexpr int kLastAttr = TX_ATTR_ENGINE_UIR_DIR;
// Leaves room for the terminating zero: 260 bytes hold 259 characters.
constexpr size_t kMaxPathChars = TX_MAX_PATHNAME_LEN - 1;
constexpr const char *kEditorPanelFile = "txedsequ.uir";
constexpr const char *kDbOptionsPanelFile = "txdbuir.uir";

// Passes on the reporter's result, so that a caller can report and return in one statement.
int Report(int code) {
    return TX_ReportEngineError(code);
}

// Callback slots of attributes 551 to 560 and flag addresses of 561 to 564, in attribute order.
constexpr TXRunCallback TXRunOptions::*kCallbackSlots[] = {
    &TXRunOptions::preTestCallback,   &TXRunOptions::postTestCallback, &TXRunOptions::preSeqCallback,
    &TXRunOptions::postSeqCallback,   &TXRunOptions::preLoopCallback,  &TXRunOptions::postLoopCallback,
    &TXRunOptions::openedCallback,    &TXRunOptions::savedCallback,    &TXRunOptions::closingCallback,
    &TXRunOptions::breakpointCallback};
constexpr int *TXRunOptions::*kFlagSlots[] = {&TXRunOptions::abortFlag, &TXRunOptions::abortLoopFlag,
                                              &TXRunOptions::stopLoopOnFailFlag,
                                              &TXRunOptions::stopOnFailFlag};

// The attribute's distance from the first callback attribute is the table index:
// TX_ATTR_PRE_TEST_CALLBACK + 2 gives preSeqCallback. The order of the table decides this, not the
// member order of TXRunOptions, so a new attribute must be added at the matching place.
TXRunCallback *CallbackSlot(int attr) {
    if (attr < TX_ATTR_PRE_TEST_CALLBACK || attr > TX_ATTR_BREAKPOINT_CALLBACK)
        return nullptr;
    return &(gTXRunOptions.*kCallbackSlots[attr - TX_ATTR_PRE_TEST_CALLBACK]);
}

// The slot holds the address of the shell's flag, not its value, hence the double pointer.
int **FlagSlot(int attr) {
    if (attr < TX_ATTR_ABORT_FLAG_PTR || attr > TX_ATTR_STOP_ON_FAIL_PTR)
        return nullptr;
    return &(gTXRunOptions.*kFlagSlots[attr - TX_ATTR_ABORT_FLAG_PTR]);
}

// Pairs an attribute with its variable. Unlike the two tables above, these are searched, so their
// numbers may have gaps and stand in any order.
template <typename T> struct Slot {
    int attr;
    T *where;
};

// Int attributes stored as they come (the ones with checks are handled on their own).
const Slot<int> kPlainIntSlots[] = {{TX_ATTR_BREAK_ON_START, &gTXRunState.breakOnStart},
                                    {TX_ATTR_DB_ENABLE_SAVE_RESULTS, &gDBEnableSaveResults},
                                    {TX_ATTR_ERROR_REPORT_OUTPUT, &gTXErrorReportOutput},
                                    {TX_ATTR_ERROR_FLAG_IS_ERROR, &gTXErrorFlagIsError},
                                    {TX_ATTR_TEST_USER_VALUE, &gTXRunOptions.userValue}};
// No, yes or ask settings.
const Slot<int> kChoiceSlots[] = {{TX_ATTR_FIX_SEQUENCE_PATHS, &gTXFixSequencePaths},
                                  {TX_ATTR_SAVE_AFTER_FIX_PATHS, &gTXSaveAfterFixPaths},
                                  {TX_ATTR_DB_CREATE_TABLES, &gDBCreateTables}};
const Slot<char *> kTextSlots[] = {{TX_ATTR_DB_OPERATOR, &gDBOperator},
                                   {TX_ATTR_DB_UUT_NUM, &gDBUUTNum},
                                   {TX_ATTR_DEFAULT_DIRECTORY, &gTXDefaultDirectory},
                                   {TX_ATTR_ENGINE_UIR_DIR, &gTXEngineUIRDir}};

// Null means that the attribute is not in this table; callers use that as their test of the
// value's type.
template <typename T, size_t N> T *Find(const Slot<T> (&slots)[N], int attr) {
    for (const Slot<T> &slot : slots)
        if (slot.attr == attr)
            return slot.where;
    return nullptr;
}

int *PlainIntSlot(int attr) {
    return Find(kPlainIntSlots, attr);
}
int *ChoiceSlot(int attr) {
    return Find(kChoiceSlots, attr);
}
char **TextSlot(int attr) {
    return Find(kTextSlots, attr);
}

// The copy is made before the old text is freed, so running out of memory keeps the old text, and
// text may even point to the string being replaced.
int ReplaceText(char **slot, const char *text) {
    char *copy = TX_StrDup(text);
    if (!copy)
        return TX_ERR_OUT_OF_MEMORY;
    TX_Free(*slot);
    *slot = copy;
    return 0;
}

// Gives -1 when no sequence is running or the id is unknown, the same mark the run state uses for
// none.
int ParentOf(int seqId) {
    const TXSequence *seq = seqId > 0 ? TX_FindSequence(seqId) : nullptr;
    return seq ? seq->parentSeq : -1;
}

// Besides the mode, records which sequence it refers to. With sequence 7 running under parent 3,
// step into stores 7 and -1, while step over and step out store 7 and 3.
int SetBreakMode(int mode) {
    if (mode < TX_BREAK_NONE || mode > TX_BREAK_TERMINATE)
        return Report(TX_ERR_INVALID_PARAM);
    gTXRunState.breakMode = mode;
    switch (mode) {
    case TX_BREAK_NONE:
        gTXRunState.breakpointSeqId = -1;
        gTXRunState.breakpointParentId = -1;
        break;
    case TX_BREAK_STEP_INTO:
        gTXRunState.breakpointSeqId = gTXRunState.runningSeqId;
        gTXRunState.breakpointParentId = -1;
        break;
    case TX_BREAK_STEP_OVER:
    case TX_BREAK_STEP_OUT:
        gTXRunState.breakpointSeqId = gTXRunState.runningSeqId;
        gTXRunState.breakpointParentId = ParentOf(gTXRunState.runningSeqId);
        break;
    default: // continue and terminate keep both
        break;
    }
    return 0;
}

// The engine's panel folder: both panel files must be in it.
bool PanelFileExists(const std::string &path) {
    std::error_code ec;
    // With an error code passed in, a path that cannot be examined gives false instead of an
    // exception, which must not leave the C functions above this call.
    return std::filesystem::is_regular_file(path, ec);
}

int SetPanelFolder(const char *folder) {
    const std::string dir = folder;
    if (dir.size() > kMaxPathChars)
        return Report(TX_ERR_INVALID_PARAM);
    const std::string editorPath = dir + "/" + kEditorPanelFile;
    const std::string dbPath = dir + "/" + kDbOptionsPanelFile;
    // The longer file name sets the limit: 12 characters and the slash leave 246 for the folder,
    // so one of 247 is refused.
    if (editorPath.size() > kMaxPathChars || dbPath.size() > kMaxPathChars)
        return Report(TX_ERR_INVALID_PARAM);
    if (!PanelFileExists(editorPath))
        return Report(TX_ERR_UIR_FILES);
    // The extra byte copies the terminating zero; the length check above guarantees that it fits.
    std::memcpy(gED_UIR_FILENAME, editorPath.c_str(), editorPath.size() + 1);
    if (!PanelFileExists(dbPath))
        return Report(TX_ERR_UIR_FILES);
    std::memcpy(gDB_UIR_FILENAME, dbPath.c_str(), dbPath.size() + 1);
    const int status = ReplaceText(&gTXEngineUIRDir, folder);
    return status ? Report(status) : 0;
}

// Expects an attribute that TextSlot knows, as its result is used unchecked. Null is refused, so a
// text is cleared by setting an empty one.
int SetTextAttr(int attr, const char *text) {
    if (!text)
        return Report(TX_ERR_ILLEGAL_POINTER);
    if (attr == TX_ATTR_ENGINE_UIR_DIR)
        return SetPanelFolder(text);
    const int status = ReplaceText(TextSlot(attr), text);
    return status ? Report(status) : 0;
}

int GetText(const char *text, char *buffer, size_t bufferSize) {
    const char *value = text ? text : "";
    const size_t length = std::strlen(value);
    // The zero needs a byte too: 259 characters fit a buffer of 260, 260 do not. A text that is
    // too long gives an empty result rather than a cut one, and a buffer of size 0 is not touched.
    if (length >= bufferSize) {
        if (bufferSize > 0)
            buffer[0] = '\0';
        return Report(TX_ERR_INVALID_PARAM);
    }
    std::memcpy(buffer, value, length + 1);
    return 0;
}

} // namespace

extern "C" {

// The attribute alone decides how valuePtr is read, so it must point to a value of exactly that
// type. A refused value leaves callbacks, flag addresses and numbers as they were.
int TX_SetEngineAttributeFromParmInfo(int attr, void *valuePtr) {
    if (attr < kFirstAttr || attr > kLastAttr)
        return Report(TX_ERR_INVALID_PARAM);
    if (attr < TX_ATTR_PRE_TEST_CALLBACK)
        return Report(TX_ERR_INVALID_PARAM);
    if (!valuePtr)
        return Report(TX_ERR_ILLEGAL_POINTER);

    if (TXRunCallback *slot = CallbackSlot(attr)) {
        TXRunCallback callback = *static_cast<TXRunCallback *>(valuePtr);
        // Null is refused, so a callback can be replaced but not removed through this function;
        // the same holds for flag addresses and the user pointer.
        if (!callback)
            return Report(TX_ERR_ILLEGAL_POINTER);
        *slot = callback;
        return 0;
    }
    if (int **slot = FlagSlot(attr)) {
        int *flag = *static_cast<int **>(valuePtr);
        if (!flag)
            return Report(TX_ERR_ILLEGAL_POINTER);
        *slot = flag;
        return 0;
    }
    if (TextSlot(attr))
        return SetTextAttr(attr, *static_cast<const char **>(valuePtr));
    if (attr == TX_ATTR_TEST_USER_PTR) {
        void *userPtr = *static_cast<void **>(valuePtr);
        if (!userPtr)
            return Report(TX_ERR_ILLEGAL_POINTER);
        gTXRunOptions.userPtr = userPtr;
        return 0;
    }

    // Whatever is left is an int. The pointer types must be handled before this line, or a pointer
    // would be read as a number.
    const int value = *static_cast<int *>(valuePtr);
    if (attr == TX_ATTR_BREAKPOINT_MODE)
        return SetBreakMode(value);
    if (int *slot = ChoiceSlot(attr)) {
        if (value < 0 || value > 2)
            return Report(TX_ERR_INVALID_PARAM);
        *slot = value;
        return 0;
    }
    if (attr == TX_ATTR_AUTO_LINK_TO_SOURCE) {
        // Refused in a standalone executable whatever the value, even 0.
        if (InStandaloneExecutable())
            return Report(TX_ERR_INVALID_PARAM);
        gTXAutoLinkToSource = value;
        return 0;
    }
    if (int *slot = PlainIntSlot(attr)) {
        *slot = value;
        return 0;
    }
    return Report(TX_ERR_INVALID_PARAM);
}

// The argument must have the attribute's exact type, since va_arg cannot check it; a plain 0 in
// place of a null pointer is not valid here. The typed tx::SetEngineAttribute forms avoid this.
int TX_SetEngineAttribute(int attr, ...) {
    va_list ap;
    va_start(ap, attr);
    int intValue = 0;
    TXRunCallback callback = nullptr;
    int *flag = nullptr;
    void *pointer = nullptr;
    const char *text = nullptr;
    // Stays in place for a refused attribute, so the setter gets a valid address and reports the
    // bad number instead of a null pointer.
    void *valuePtr = &intValue;
    if (CallbackSlot(attr)) {
        callback = va_arg(ap, TXRunCallback);
        valuePtr = &callback;
    } else if (FlagSlot(attr)) {
        flag = va_arg(ap, int *);
        valuePtr = &flag;
    } else if (TextSlot(attr)) {
        text = va_arg(ap, const char *);
        valuePtr = &text;
    } else if (attr == TX_ATTR_TEST_USER_PTR) {
        pointer = va_arg(ap, void *);
        valuePtr = &pointer;
    } else if (attr >= TX_ATTR_PRE_TEST_CALLBACK && attr <= kLastAttr) {
        intValue = va_arg(ap, int);
    } // other attributes are refused without reading the value
    va_end(ap);
    return TX_SetEngineAttributeFromParmInfo(attr, valuePtr);
}

// bufferSize counts for texts only; for other attributes value must point to a variable of the
// attribute's type. A callback or flag address that was never set reads as null.
int TX_GetEngineAttributeSized(int attr, void *value, size_t bufferSize) {
    if (attr < TX_ATTR_PRE_TEST_CALLBACK || attr > kLastAttr)
        return Report(TX_ERR_INVALID_PARAM);
    if (!value)
        return Report(TX_ERR_ILLEGAL_POINTER);
    if (TXRunCallback *slot = CallbackSlot(attr)) {
        *static_cast<TXRunCallback *>(value) = *slot;
    } else if (int **slot = FlagSlot(attr)) {
        *static_cast<int **>(value) = *slot;
    } else if (char **slot = TextSlot(attr)) {
        return GetText(*slot, static_cast<char *>(value), bufferSize);
    } else if (attr == TX_ATTR_TEST_USER_PTR) {
        *static_cast<void **>(value) = gTXRunOptions.userPtr;
    } else if (attr == TX_ATTR_BREAKPOINT_MODE) {
        *static_cast<int *>(value) = gTXRunState.breakMode;
    } else if (attr == TX_ATTR_AUTO_LINK_TO_SOURCE) {
        *static_cast<int *>(value) = gTXAutoLinkToSource;
    } else if (int *slot = ChoiceSlot(attr)) {
        *static_cast<int *>(value) = *slot;
    } else if (int *plain = PlainIntSlot(attr)) {
        *static_cast<int *>(value) = *plain;
    }
    return 0;
}

int TX_GetEngineAttribute(int attr, void *value) {
    return TX_GetEngineAttributeSized(attr, value, TX_MAX_PATHNAME_LEN);
}

} // extern "C"

// Has no length limit, unlike the buffer forms. The null check is needed because a std::string
// cannot be assigned from a null pointer.
int tx::GetEngineText(int attr, std::string &out) {
    char **slot = TextSlot(attr);
    if (!slot)
        return Report(TX_ERR_INVALID_PARAM);
    out = *slot ? *slot : "";
    return 0;
}
