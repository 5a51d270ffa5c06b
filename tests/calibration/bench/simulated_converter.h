// The down-converter fixture on a simulated parallel port: latches the data register on
// the strobe (control 1) and presents its answer's low nibble (control 2) or high nibble
// (control 3) in bits 7 to 4 of the status register. A working converter answers every
// byte with that byte; tests replace the answer to model a faulty or missing fixture.
#pragma once

#include "util/port_io.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class SimulatedConverter : public PortDevice {
  public:
    explicit SimulatedConverter(int base) : base_(base) {}

    int In(int port) override {
        ++accesses;
        if (port == base_)
            return data_;
        if (port == base_ + 2)
            return control_;
        if (port != base_ + 1)
            return -1;
        int a = answer(latched_) & 0xFF;
        if (control_ == 2)
            return (a & 0x0F) << 4;
        if (control_ == 3)
            return a & 0xF0;
        return 0x07; // idle: nothing presented
    }

    int Out(int port, int value) override {
        ++accesses;
        if (port == base_)
            data_ = value & 0xFF;
        else if (port == base_ + 2) {
            if (value == 1 && control_ != 1) {
                latched_ = data_;
                received.push_back(data_);
            }
            control_ = value & 0xFF;
            controls.push_back(control_);
        } else
            return -1;
        return value & 0xFF;
    }

    std::function<int(int)> answer = [](int byte) { return byte; };
    std::vector<int> received; // bytes strobed into the converter
    std::vector<int> controls; // every value written to the control register
    int accesses = 0;          // reads and writes at any address
    int control() const { return control_; }

  private:
    int base_;
    int data_ = 0, control_ = 0, latched_ = 0;
};

// Installs a simulated converter for the scope of a test.
class ScopedConverter {
  public:
    explicit ScopedConverter(int base) : device_(std::make_shared<SimulatedConverter>(base)) {
        previous_ = SetPortDevice(device_);
    }
    ~ScopedConverter() { SetPortDevice(std::move(previous_)); }
    SimulatedConverter &operator*() { return *device_; }
    SimulatedConverter *operator->() { return device_.get(); }

  private:
    std::shared_ptr<SimulatedConverter> device_;
    std::shared_ptr<PortDevice> previous_;
};
