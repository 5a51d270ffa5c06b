#pragma once

// Status codes shared by the instrument sessions and the bench-instrument drivers.
// 0 is success; every failure is a small negative code with a fixed text.
enum InstrStatus {
    kInstrOk = 0,
    kInstrErrSession = -1,     // not an open session (or not one of this driver's)
    kInstrErrResource = -2,    // resource text not understood
    kInstrErrNoAddress = -3,   // GPIB address without a host:port setting
    kInstrErrConnect = -4,     // nothing answers at the host and port
    kInstrErrTimeout = -5,     // no complete answer within the time-out
    kInstrErrConnLost = -6,    // the instrument closed the connection
    kInstrErrResponse = -7,    // answer is not what the command returns
    kInstrErrIdentity = -8,    // identity query names another instrument
    kInstrErrParameter = -9,   // argument outside the driver's range
    kInstrErrInstrument = -10, // the instrument's error queue reports an error
    kInstrErrOverrange = -11,  // the answer is SCPI's overrange value (+/-9.9E37): no reading
    kInstrErrInvalid = -12     // the answer is SCPI's not-a-number value (9.91E37): no reading
};

// Fixed text of a status, or null for a code that is not one of these.
const char *InstrStatusText(int status);

// Copies the text of a status into a driver's 256-character message buffer
// ("Unknown status code <n>." for other codes).
void InstrCopyStatusText(int status, char message[256]);
