/*
 * Maps status codes to fixed English texts and copies them into the drivers' message buffers.
 * InstrStatusText returns string literals that callers must not free, and InstrCopyStatusText
 * builds on it, adding a numbered text for codes it does not know.
 */
#include "instr/status.h"

#include <cstdio>
#include <cstring>

const char *InstrStatusText(int status) {
    switch (status) {
    case kInstrOk:
        return "No error.";
    case kInstrErrSession:
        return "Invalid instrument session.";
    case kInstrErrResource:
        return "Invalid resource name.";
    case kInstrErrNoAddress:
        return "No host and port are set for this GPIB address.";
    case kInstrErrConnect:
        return "Instrument not found: no connection could be made.";
    case kInstrErrTimeout:
        return "Timeout expired before the operation completed.";
    case kInstrErrConnLost:
        return "The connection to the instrument was lost.";
    case kInstrErrResponse:
        return "The instrument returned a malformed answer.";
    case kInstrErrIdentity:
        return "Instrument identification query failed.";
    case kInstrErrParameter:
        return "Parameter out of range.";
    case kInstrErrInstrument:
        return "The instrument reported an error.";
    case kInstrErrOverrange:
        return "The instrument answered overrange (9.9E37): no valid reading.";
    case kInstrErrInvalid:
        return "The instrument answered not a number (9.91E37): the measurement is invalid.";
    // Null lets a caller tell an unknown code from a known one and word its own message.
    default:
        return nullptr;
    }
}

void InstrCopyStatusText(int status, char message[256]) {
    if (!message)
        return;
    // Either branch below writes at most 255 characters and a terminating zero. Status -13, for
    // example, has no text and gives "Unknown status code -13."
    const char *text = InstrStatusText(status);
    if (text)
        std::snprintf(message, 256, "%s", text);
    else
        std::snprintf(message, 256, "Unknown status code %d.", status);
}
