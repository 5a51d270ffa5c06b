// The down-converter's answers as its driver reads them: every read of the status register
// takes the next input byte (a byte of -1 for a port that cannot be read once the input
// ends), through the open with its link check, the self-test and data reads. An answer is
// always one byte and a self-test result passed or failed.
#include "dwncnvrt.h"

#include "util/port_io.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class FuzzPort : public PortDevice {
  public:
    FuzzPort(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    int In(int) override { return at_ < size_ ? data_[at_++] : -1; }
    int Out(int, int value) override { return value & 0xFF; }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    auto previous = SetPortDevice(std::make_shared<FuzzPort>(data, size));
    int handle = -1;
    if (DwnCnvrt_init(DWNCNVRT_LPT1, 0, &handle) == DWNCNVRT_SUCCESS) {
        int result = 7;
        char message[256];
        if (DwnCnvrt_Selftest(handle, &result, message) != DWNCNVRT_SUCCESS || (result != 0 && result != -1))
            std::abort();
        for (int i = 0; i < 4; ++i) {
            int byte = -1;
            if (DwnCnvrt_Read_Data(handle, &byte) != DWNCNVRT_SUCCESS || byte < 0 || byte > 255)
                std::abort();
        }
        DwnCnvrt_Close(handle);
    } else if (handle != -1) {
        std::abort();
    }
    SetPortDevice(previous);
    return 0;
}
