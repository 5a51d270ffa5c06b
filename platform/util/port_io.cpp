/*
 * Routes byte reads and writes either to an installed substitute device or to the real parallel
 * port. The real port maps an address to a ppdev request, opens and claims the device when needed,
 * and runs one ioctl per byte. Its failures return -1 and leave their text in gLastError, which
 * the next successful transfer clears.
 */
#include "util/port_io.h"

#include "settings/settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

std::string gLastError;

// The real port: the ppdev device, opened and claimed on first use and kept claimed.
class PpdevPort : public PortDevice {
  public:
    ~PpdevPort() override { Release(); }

    int In(int port) override {
        unsigned char value = 0;
        // Only the remainder by 4 counts: 0x378 is 888, remainder 0, so data; 0x379 is status and
        // 0x37A control. 0x37B leaves request 0, which Transfer rejects.
        int request = port % 4 == 0 ? PPRDATA : port % 4 == 1 ? PPRSTATUS : port % 4 == 2 ? PPRCONTROL : 0;
        return Transfer(port, request, &value) ? value : -1;
    }

    int Out(int port, int value) override {
        unsigned char byte = static_cast<unsigned char>(value & 0xFF);
        // Status has no write request, so writing to offset 1 fails like offset 3.
        int request = port % 4 == 0 ? PPWDATA : port % 4 == 2 ? PPWCONTROL : 0;
        return Transfer(port, request, &byte) ? byte : -1;
    }

  private:
    bool Transfer(int port, int request, unsigned char *value) {
        if (port < 0 || request == 0) {
            gLastError = "I/O address " + std::to_string(port) + " is no data, status or control register.";
            return false;
        }
        // Claim has already stored its own error text.
        if (!Claim())
            return false;
        if (::ioctl(fd_, request, value) != 0) {
            // The text is built before Release, whose system calls could change errno.
            gLastError = device_ + ": " + std::strerror(errno);
            Release(); // open again next time: the device may come back
            return false;
        }
        gLastError.clear();
        return true;
    }

    bool Claim() {
        // The setting is read on every transfer, so a changed device name takes effect at the next
        // one: the old device is released and the new one opened.
        std::string device = settings::GetString("parport.device", kParportDefaultDevice);
        if (fd_ >= 0 && device == device_)
            return true;
        Release();
        device_ = device;
        fd_ = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0) {
            gLastError = device_ + ": cannot open the parallel port: " + std::strerror(errno);
            return false;
        }
        if (::ioctl(fd_, PPCLAIM) != 0) {
            gLastError = device_ + ": cannot claim the parallel port: " + std::strerror(errno);
            ::close(fd_);
            // Marks the port as closed, so the next transfer tries to open it again.
            fd_ = -1;
            return false;
        }
        return true;
    }

    void Release() {
        if (fd_ < 0)
            return;
        ::ioctl(fd_, PPRELEASE);
        ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    std::string device_;
};

// A function-local static is constructed on first use, so a device can be installed even during
// static initialisation.
std::shared_ptr<PortDevice> &Installed() {
    static std::shared_ptr<PortDevice> device;
    return device;
}

PortDevice &Current() {
    // Constructing this opens nothing; its destructor releases the port at program exit.
    // Installing a substitute leaves an already claimed port claimed.
    static PpdevPort real;
    return Installed() ? *Installed() : real;
}

} // namespace

int inp(int port) {
    return Current().In(port);
}

int outp(int port, int value) {
    return Current().Out(port, value);
}

std::string PortIoLastError() {
    return gLastError;
}

std::shared_ptr<PortDevice> SetPortDevice(std::shared_ptr<PortDevice> device) {
    // Ownership of the earlier device passes to the caller, who can hand it back later to restore
    // it.
    std::shared_ptr<PortDevice> previous = std::move(Installed());
    Installed() = std::move(device);
    return previous;
}
