// The bench simulator (sim/bench_sim.py) for tests of the bench instruments: starts it on
// loopback in a temporary station home and maps the bench's GPIB addresses to its ports.
// Header only; the test executable links calstation_settings.
#pragma once

#include "instr/session.h"
#include "settings/settings.h"
#include "sim_process.h"
#include "temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testsupport {

class BenchSim {
  public:
    // GPIB addresses of the station's defaults: meter 4, generator 9, counter 13 (board 0).
    static constexpr int kMeterAddress = 4;
    static constexpr int kGeneratorAddress = 9;
    static constexpr int kCounterAddress = 13;

    BenchSim() : sim_("bench_sim.py", {"--log", dir_.file("commands.log")}) {
        Map(kMeterAddress, sim_.port("meter"));
        Map(kGeneratorAddress, sim_.port("generator"));
        Map(kCounterAddress, sim_.port("counter"));
        settings::Set("instr.timeout_ms", 2000L);
    }

    bool running() const { return sim_.running(); }
    int port(const std::string &name) const { return sim_.port(name); }
    void stop() { sim_.stop(); }

    static void Map(int address, int port) {
        settings::Set("gpib.0." + std::to_string(address), "127.0.0.1:" + std::to_string(port));
    }

    // Sends a simulator control ("SIM:...") over an open session and waits until the
    // instrument has taken it, so that another connection sees its effect.
    static void Control(int session, const std::string &command) {
        std::string answer;
        ASSERT_EQ(InstrWrite(session, command), 0) << command;
        ASSERT_EQ(InstrQuery(session, "*OPC?", &answer), 0) << command;
    }

    // Commands an instrument executed, in order, without the error-queue and sync queries.
    std::vector<std::string> Commands(const std::string &instrument) const {
        std::vector<std::string> out;
        std::ifstream in(dir_.file("commands.log"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(instrument + " ", 0) != 0)
                continue;
            std::string command = line.substr(instrument.size() + 1);
            if (command != "SYST:ERR?" && command != "*CLS" && command != "*OPC?")
                out.push_back(command);
        }
        return out;
    }

  private:
    ScopedStationHome home_;
    TempDir dir_;
    SimProcess sim_;
};

} // namespace testsupport
