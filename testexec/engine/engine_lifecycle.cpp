// Opening and closing the engine.
#include "engine_attributes.h"
#include "module_binding.h"

namespace {

short sEngineOpen = 0;

void FreeText(char **text) {
    TX_Free(*text);
    *text = nullptr;
}

// Frees every loaded sequence, newest first, without callbacks, cleanup functions or module releases;
// then takes whatever is left out of the registry.
void UnloadAllSequences() {
    for (int id = TX_GetNthSeqId(1); id > 0; id = TX_GetNthSeqId(1)) {
        if (TX_UnloadSequence(id) != 0)
            break;
    }
    while (TX_GetNumSeqIds() > 0) {
        if (TX_UnregisterSequence(TX_GetNthSeqId(1)) != 1)
            break;
    }
}

} // namespace

extern "C" {

int TX_OpenEngine(void) {
    const int status = TX_InitErrorReporting();
    if (status != 0) {
        TX_CleanupErrorReporting();
        TX_CloseEngine();
        return status;
    }
    char *empty = TX_StrDup("");
    if (!empty) {
        TX_CleanupErrorReporting();
        TX_CloseEngine();
        return TX_ERR_OUT_OF_MEMORY;
    }
    TX_Free(gTXDefaultDirectory);
    gTXDefaultDirectory = empty;
    sEngineOpen = 1;
    return 0;
}

int TX_CloseEngine(void) {
    if (!sEngineOpen)
        return 0;
    sEngineOpen = 0;
    UnloadAllSequences();
    const int status = TX_CleanupErrorReporting();
    if (status != 0)
        return status;
    TX_FreePreconditionText();
    FreeText(&gTXDefaultDirectory);
    FreeText(&gTXEngineUIRDir);
    FreeText(&gDBOperator);
    FreeText(&gDBUUTNum);
    if (SpecialFreeForStandAlone)
        SpecialFreeForStandAlone();
    return 0;
}

int TX_EngineIsOpen(void) {
    return sEngineOpen ? 1 : 0;
}

} // extern "C"
