// Engine attributes (the shell's hooks, flags and settings for the engine) and the engine's lifecycle.
#pragma once

#include "testexec.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Longest path the engine keeps for its panel files, with its terminating zero.
#define TX_MAX_PATHNAME_LEN 260

typedef struct TXRunOptions {
    TXRunCallback preTestCallback;
    TXRunCallback postTestCallback;
    TXRunCallback preSeqCallback;
    TXRunCallback postSeqCallback;
    TXRunCallback preLoopCallback;
    TXRunCallback postLoopCallback;
    TXRunCallback openedCallback;
    TXRunCallback closingCallback;
    TXRunCallback savedCallback;
    TXRunCallback breakpointCallback;
    int *abortFlag;
    int *abortLoopFlag;
    int *stopLoopOnFailFlag;
    int *stopOnFailFlag;
    void *userPtr; // copied into every new test data record
    int userValue; // copied into every new test data record
} TXRunOptions;

// Breakpoint state of the run engine, changed through TX_ATTR_BREAKPOINT_MODE and by the runs themselves.
typedef struct TXRunState {
    int breakMode;          // TXBreakMode
    int breakOnStart;       // nonzero: every top-level run starts in TX_BREAK_STEP_INTO
    int breakpointSeqId;    // -1 none
    int breakpointParentId; // -1 none
    int runningSeqId;       // the sequence whose steps run now, -1 none
} TXRunState;

extern TXRunOptions gTXRunOptions;
extern TXRunState gTXRunState;
extern int
    gTXErrorFlagIsError; // nonzero: a test error flag set after a callback or step makes the item ERROR

extern int gTXFixSequencePaths;
extern int gTXSaveAfterFixPaths;
extern int gDBCreateTables;
extern char *gDBOperator;
extern char *gDBUUTNum;
extern char *gTXDefaultDirectory; // start folder of the engine's file dialogs
extern int gDBEnableSaveResults;
extern int gTXAutoLinkToSource;
extern char *gTXEngineUIRDir;
extern char gED_UIR_FILENAME[TX_MAX_PATHNAME_LEN]; // the sequence editor's panel file
extern char gDB_UIR_FILENAME[TX_MAX_PATHNAME_LEN]; // the database-options panel file

// Sets an engine attribute; the value's type is the one the attribute lists above.
int TX_SetEngineAttribute(int attr, ...);
// valuePtr points at the value (an int, a TXRunCallback, an int *, a void * or a const char *).
int TX_SetEngineAttributeFromParmInfo(int attr, void *valuePtr);
// Writes the value where value points. A text attribute is copied into the caller's buffer of
// bufferSize bytes; a text that does not fit gives -44 and an empty text.
int TX_GetEngineAttributeSized(int attr, void *value, size_t bufferSize);
// As TX_GetEngineAttributeSized with a text buffer of TX_MAX_PATHNAME_LEN bytes.
int TX_GetEngineAttribute(int attr, void *value);

// Starts the engine (error stores, default directory). Returns 0 or -1.
int TX_OpenEngine(void);
// Unloads every sequence, frees the engine's texts and error stores. Nothing happens when not open.
int TX_CloseEngine(void);
// 1 between TX_OpenEngine and TX_CloseEngine.
int TX_EngineIsOpen(void);

// The sequence editor's release of its retained texts; the engine calls it on close when the
// program contains the editor.
void SpecialFreeForStandAlone(void) __attribute__((weak));

#ifdef __cplusplus
}

#include <string>

// Typed forms for the project's own callers, so that no wrong type passes through the variable argument.
namespace tx {
inline int SetEngineAttribute(int attr, int value) {
    return TX_SetEngineAttributeFromParmInfo(attr, &value);
}
inline int SetEngineAttribute(int attr, TXRunCallback value) {
    return TX_SetEngineAttributeFromParmInfo(attr, &value);
}
inline int SetEngineAttribute(int attr, int *value) {
    return TX_SetEngineAttributeFromParmInfo(attr, &value);
}
inline int SetEngineAttribute(int attr, void *value) {
    return TX_SetEngineAttributeFromParmInfo(attr, &value);
}
inline int SetEngineAttribute(int attr, const char *value) {
    return TX_SetEngineAttributeFromParmInfo(attr, &value);
}
inline int SetEngineAttribute(int attr, const std::string &value) {
    return SetEngineAttribute(attr, value.c_str());
}
// Reads a text attribute whatever its length; "" when none is set.
int GetEngineText(int attr, std::string &out);
} // namespace tx
#endif
