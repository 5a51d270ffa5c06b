// Byte input and output on the PC parallel port, by I/O address.
//
// The station reaches the port through the Linux parallel-port device (ppdev) named by the
// station setting "parport.device" (default "/dev/parport0"). An address selects the
// register by its offset from a base on a four-byte boundary: +0 data, +1 status,
// +2 control, so 0x378, 0x379 and 0x37A are the data, status and control registers of the
// port at 0x378. Tests install a simulated device in place of the real one.
#pragma once

#include <memory>
#include <string>

// Default of the setting "parport.device".
inline constexpr const char *kParportDefaultDevice = "/dev/parport0";

// Reads a register: the byte (0 to 255), or -1 when the port cannot be read (see PortIoLastError).
int inp(int port);
// Writes the low byte of value to a register: the byte written, or -1 when it cannot be written.
int outp(int port, int value);

// Text of the last failed inp/outp (empty after a success).
std::string PortIoLastError();

// A device behind inp and outp: the real port or a test's simulation.
class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual int In(int port) = 0;
    virtual int Out(int port, int value) = 0;
};

// Installs a device in place of the real port (null: back to the real port); returns the
// device installed before.
std::shared_ptr<PortDevice> SetPortDevice(std::shared_ptr<PortDevice> device);
