/*
 * Moves bytes to and from the converter by timed writes to the port's control register, on one
 * port at a time. DwnCnvrt_init picks the port base, checks the link and only then issues a
 * handle; the calls that take a handle compare it with that one before they touch the port. The
 * port base and the handle are shared by the whole file, and closing clears only the handle.
 */
#include "dwncnvrt.h"

#include "util/port_io.h"

#include <cstdio>
#include <random>

namespace {

// Stays set after a close or a failed link check, so DwnCnvrt_Controller_Init and
// DwnCnvrt_Check_Com, which test only this base, still write to that port.
int sPortBase = 0;       // I/O base of the port in use, 0 until opened
int sLastStatus = 0;     // status of the last open or reset
int sCurrentHandle = -1; // the open handle, -1 while closed

enum { kControlIdle = 0, kControlStrobe = 1, kControlLowNibble = 2, kControlHighNibble = 3 };

void SetText(char *text, const char *value) {
    if (text)
        std::snprintf(text, 256, "%s", value);
}

bool Valid(int handle) {
    return sCurrentHandle >= 0 && handle == sCurrentHandle;
}

// The byte must be on the data register before the strobe, and the return to idle lets the next
// byte make a new pulse.
void WriteByte(int byte) {
    outp(sPortBase, byte);
    outp(sPortBase + 2, kControlStrobe);
    outp(sPortBase + 2, kControlIdle);
}

int StatusBits(int status) {
    // A negative read counts as 0xFF and gives 0xF0; otherwise the low four bits are dropped, so
    // 0x8F gives 0x80.
    return (status < 0 ? 0xFF : status) & 0xF0;
}

// Bits 7 to 4 of the status register while the control register presents a nibble.
// A port that cannot be read answers like an absent one (all ones).
int StatusNibble(int control) {
    outp(sPortBase + 2, control);
    int status = inp(sPortBase + 1);
    outp(sPortBase + 2, kControlIdle);
    return StatusBits(status);
}

// The answer read: low nibble, then high nibble, then idle.
int ReadAnswer() {
    // The control value selects the nibble, so it is written before each status read. Status 0x5F
    // and then 0xA0 give 5 + 0xA0 = 0xA5; the two parts share no bits, so the sum never exceeds
    // 255.
    outp(sPortBase + 2, kControlLowNibble);
    int low = StatusBits(inp(sPortBase + 1)) >> 4;
    outp(sPortBase + 2, kControlHighNibble);
    int high = StatusBits(inp(sPortBase + 1));
    outp(sPortBase + 2, kControlIdle);
    return high + low;
}

// Handles run from 0 to 0x7FFFFFFF, so none can equal the -1 that marks a closed driver. The
// generator is seeded once, on the first call.
int NewHandle() {
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> handles(0, 0x7FFFFFFF);
    int handle = handles(generator);
    while (handle == sCurrentHandle)
        handle = handles(generator);
    return handle;
}

} // namespace

int DwnCnvrt_CheckAddress(int address) {
    // Both ends of each range are accepted: 0x2F5 and 0x300 pass, while 0x2F6 to 0x2FF and 0x3B2
    // to 0x3BA are refused.
    bool ok = address == 0x1000 || address == 0x1010 || address == 0xECD8 ||
              (address >= 0x1F8 && address <= 0x2F5) || (address >= 0x300 && address <= 0x3B1) ||
              (address >= 0x3BB && address <= 0x3BD);
    return ok ? DWNCNVRT_SUCCESS : DWNCNVRT_ERR_ADDRESS;
}

void DwnCnvrt_Controller_Init(void) {
    if (sPortBase != 0)
        WriteByte(8);
}

int DwnCnvrt_Check_Com(void) {
    if (sPortBase == 0)
        return DWNCNVRT_ERR_HANDLE;
    WriteByte(8);
    // The low nibble of 8 arrives in bits 7 to 4 as 0x80 and its high nibble as 0. An absent port
    // gives 0xF0 and fails here.
    if (StatusNibble(kControlLowNibble) != 0x80)
        return DWNCNVRT_ERR_HANDLE;
    if (StatusNibble(kControlHighNibble) != 0x00)
        return DWNCNVRT_ERR_HANDLE;
    return DWNCNVRT_SUCCESS;
}

int DwnCnvrt_init(int portSelector, int customAddress, int *handle) {
    sLastStatus = 0;
    sCurrentHandle = -1; // a failed open must not leave the old handle on a new port
    if (handle)
        *handle = -1;
    int base = portSelector;
    if (base != DWNCNVRT_LPT1 && base != DWNCNVRT_LPT2 && base != DWNCNVRT_LPT3) {
        // A refused address returns before sPortBase changes, so the earlier base is kept, though
        // the old handle is already gone.
        if (DwnCnvrt_CheckAddress(customAddress) != DWNCNVRT_SUCCESS)
            return sLastStatus = DWNCNVRT_ERR_ADDRESS;
        base = customAddress;
    }
    // Must be set before the link check, which reads and writes through this base.
    sPortBase = base;
    if (DwnCnvrt_Check_Com() != DWNCNVRT_SUCCESS)
        return sLastStatus = DWNCNVRT_ERR_HANDLE;
    DwnCnvrt_Controller_Init();
    sCurrentHandle = NewHandle();
    if (handle)
        *handle = sCurrentHandle;
    return DWNCNVRT_SUCCESS;
}

int DwnCnvrt_Configure(int handle, int field1, int field2, int field3, int field4, int field5) {
    if (!Valid(handle))
        return DWNCNVRT_ERR_HANDLE;
    // Only the sum is limited, not each field: 300, -100, 0, 0 and 0 send the byte 200.
    long sum = static_cast<long>(field1) + field2 + field3 + field4 + field5;
    if (sum < 0 || sum > 255)
        return DWNCNVRT_ERR_RANGE;
    WriteByte(static_cast<int>(sum));
    return DWNCNVRT_SUCCESS;
}

int DwnCnvrt_Selftest(int handle, int *result, char message[256]) {
    if (!Valid(handle)) {
        if (result)
            *result = -1;
        SetText(message, "Invalid Instrument Handle!");
        return DWNCNVRT_ERR_HANDLE;
    }
    bool passed = true;
    // Stops at the first bit that does not come back. For bit 5 the byte is 0x20: the low nibble
    // gives 0, the high one 0x20, and the sum matches.
    for (int bit = 0; bit < 8 && passed; ++bit) {
        WriteByte(1 << bit);
        int answer = (StatusNibble(kControlLowNibble) >> 4) + StatusNibble(kControlHighNibble);
        passed = answer == (1 << bit);
    }
    outp(sPortBase + 2, kControlIdle);
    if (result)
        *result = passed ? 0 : -1;
    SetText(message, passed ? "Selftest passed." : "Selftest failed.");
    // A failed test also returns success: the return value says that the test ran, *result how it
    // ended. After a pass the last byte written is 128, and DwnCnvrt_reset sends 8 again.
    return DWNCNVRT_SUCCESS;
}

int DwnCnvrt_Write_Data(int handle, int byte) {
    if (!Valid(handle))
        return DWNCNVRT_ERR_HANDLE;
    if (byte < 0 || byte > 255)
        return DWNCNVRT_ERR_RANGE;
    WriteByte(byte);
    return DWNCNVRT_SUCCESS;
}

int DwnCnvrt_Read_Data(int handle, int *byte) {
    if (!Valid(handle))
        return DWNCNVRT_ERR_HANDLE;
    // The port is read even when the caller passes no place for the byte.
    int answer = ReadAnswer();
    if (byte)
        *byte = answer;
    return DWNCNVRT_SUCCESS;
}

int DwnCnvrt_GetAddress(int handle, int *address) {
    if (!Valid(handle))
        return DWNCNVRT_ERR_HANDLE;
    if (address)
        *address = sPortBase;
    return DWNCNVRT_SUCCESS;
}

int DwnCnvrt_reset(int handle) {
    if (!Valid(handle))
        return DWNCNVRT_ERR_HANDLE;
    sLastStatus = 0;
    // Sends the byte without reading an answer, so success here does not show that the link works.
    DwnCnvrt_Controller_Init();
    return DWNCNVRT_SUCCESS;
}

const char *DwnCnvrt_StatusText(int status) {
    switch (status) {
    case DWNCNVRT_SUCCESS:
        return "";
    case DWNCNVRT_ERR_HANDLE:
        return "Invalid instrument handle.";
    case DWNCNVRT_ERR_RANGE:
        return "Input value is out of range.";
    case DWNCNVRT_ERR_ADDRESS:
        return "Parallel port adrress is out of range.";
    default:
        // Null differs from the empty text of success: DwnCnvrt_errorMessage clears the message
        // for success but leaves it alone for an unknown status.
        return nullptr;
    }
}

int DwnCnvrt_errorMessage(int handle, int status, char message[256]) {
    if (!Valid(handle)) {
        SetText(message, "");
        return DWNCNVRT_ERR_HANDLE;
    }
    if (const char *text = DwnCnvrt_StatusText(status))
        SetText(message, text);
    return DWNCNVRT_SUCCESS;
}

int DwnCnvrt_instrNameQuery(int handle, char name[256]) {
    if (!Valid(handle)) {
        SetText(name, "");
        return DWNCNVRT_ERR_HANDLE;
    }
    SetText(name, "RF Down Converter");
    return DWNCNVRT_SUCCESS;
}

int DwnCnvrt_Close(int handle) {
    if (!Valid(handle))
        return DWNCNVRT_ERR_HANDLE;
    // Nothing is written to the port, so the converter keeps the last byte it was sent.
    sCurrentHandle = -1;
    return DWNCNVRT_SUCCESS;
}
