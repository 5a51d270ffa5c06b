// Bench functions as a sequence reaches them: registered, looked up by module and function
// name through the module loader, and called in the set-up form against the simulator.
#pragma once

#include "bench_sim_fixture.h"
#include "calibration_modules.h"
#include "calibration_station_init2.h"
#include "instr/hp5313xa.h"
#include "settings/settings.h"
#include "testexec.h"
#include "ui/ui_testing.h"
#include "util/module_loader.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

inline bool Contains(const std::vector<std::string> &commands, const std::string &command) {
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

class BenchFunctions : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sim.running());
        settings::Set("time.scale", 0.001);
        RegisterCalibrationModules();
        module = LoadExternalModuleEx("Calibration Station Init2", nullptr);
        ASSERT_GE(module, 0);
    }

    void TearDown() override {
        SetBenchLegacyBuild(0);
        Call("SystemClose");
        hp5313xa_close(Freq_Ctr_Handle);
        Freq_Ctr_Handle = 0;
        meter_status = gen_status = 0;
        ECPCal = 0;
        Cal_Path[0] = '\0';
        ReleaseExternalModule(module);
    }

    // Calls a function of the module by name; returns what it returned, the verdict in *result.
    int Call(const char *name, int *result = nullptr) {
        int status = -1;
        void *address = GetExternalModuleAddr(module, name, &status);
        EXPECT_EQ(status, 0) << name;
        EXPECT_EQ(GetExternalModuleFunctionForm(module, name), kModuleFormPrePost) << name;
        if (!address)
            return -1;
        auto function = reinterpret_cast<TXPrePostFunction>(address);
        TXTestData data;
        TXTestError err;
        TX_InitTestData(&data);
        TX_InitTestError(&err);
        char params[] = "";
        int returned = function(params, &data, &err);
        if (result)
            *result = data.result;
        TX_FreeTestDataTexts(&data);
        TX_FreeTestErrorTexts(&err);
        return returned;
    }

    testsupport::BenchSim sim;
    int module = -1;
};
