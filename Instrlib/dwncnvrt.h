// Driver of the RF down-converter fixture, controlled through a PC parallel port with a
// nibble protocol. Registers from the port base B: B data (byte to the converter),
// B+1 status (answer nibble in bits 7 to 4), B+2 control (0 idle, 1 strobe the written
// byte, 2 present the answer's low nibble, 3 present its high nibble).
//
// One handle is open at a time; every function that takes a handle returns
// DWNCNVRT_ERR_HANDLE (texts set to "") for any other value, and then touches no port.
#pragma once

enum {
    DWNCNVRT_SUCCESS = 0,
    DWNCNVRT_ERR_HANDLE = -1,  // "Invalid instrument handle." (also a failed link check)
    DWNCNVRT_ERR_RANGE = -2,   // "Input value is out of range."
    DWNCNVRT_ERR_ADDRESS = -3, // "Parallel port adrress is out of range."
};

// Standard port bases accepted as the port selector.
enum { DWNCNVRT_LPT1 = 0x378, DWNCNVRT_LPT2 = 0x278, DWNCNVRT_LPT3 = 0x3BC };

// Opens the converter on a standard port (portSelector 0x378, 0x278 or 0x3BC) or, for any
// other selector, on customAddress; checks the link and initialises the controller.
int DwnCnvrt_init(int portSelector, int customAddress, int *handle);
// Sends the sum of the five fields as one byte (DWNCNVRT_ERR_RANGE when it is no byte).
int DwnCnvrt_Configure(int handle, int field1, int field2, int field3, int field4, int field5);
// Writes 1, 2, 4 ... 128 and reads each back. *result 0 "Selftest passed." or -1 "Selftest failed.".
int DwnCnvrt_Selftest(int handle, int *result, char message[256]);
int DwnCnvrt_Write_Data(int handle, int byte);
int DwnCnvrt_Read_Data(int handle, int *byte);
int DwnCnvrt_GetAddress(int handle, int *address);
int DwnCnvrt_reset(int handle);
// Text of a driver status; other statuses leave the message unchanged.
int DwnCnvrt_errorMessage(int handle, int status, char message[256]);
// The same texts without a handle (for a failed open), null for other statuses.
const char *DwnCnvrt_StatusText(int status);
int DwnCnvrt_instrNameQuery(int handle, char name[256]);
int DwnCnvrt_Close(int handle);
// DWNCNVRT_SUCCESS for an accepted custom port base, else DWNCNVRT_ERR_ADDRESS.
int DwnCnvrt_CheckAddress(int address);
// Sends the byte 8 (nothing while no port base is set).
void DwnCnvrt_Controller_Init(void);
// Link check: the converter must answer the command 8 with the byte 8.
int DwnCnvrt_Check_Com(void);
