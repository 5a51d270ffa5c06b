#pragma once

#include <string>
#include <string_view>

// Where a resource text leads.
//   "TCPIP[n]::host::port::SOCKET"       the host and port as given
//   "GPIB[n]::addr[::INSTR]"             board n (0 when left out), primary address addr;
//                                        the station setting "gpib.<n>.<addr>" holds "host:port"
struct InstrResource {
    bool gpib = false;
    int board = 0;    // GPIB board, -1 for TCPIP resources
    int address = -1; // GPIB primary address 0..30
    std::string host;
    int port = 0;
};

// Parses a resource text (case of the keywords ignored). Returns kInstrOk or kInstrErrResource.
// A GPIB resource leaves host and port empty; ResolveResource fills them from the settings.
int ParseResource(std::string_view text, InstrResource *out);

// Splits "host:port" (port 1..65535). Returns false when it is not that shape.
bool ParseHostPort(std::string_view text, std::string *host, int *port);

// Settings key that maps a GPIB address to a host and port, e.g. "gpib.0.19".
std::string GpibSettingKey(int board, int address);

// Parses and, for GPIB, looks the mapping up. kInstrOk, kInstrErrResource or kInstrErrNoAddress.
int ResolveResource(std::string_view text, InstrResource *out);
