/*
 * Calls the bench functions by name and checks the traces they leave: global handles, the
 * simulator's command lists and the popups shown. Call hands back two things to keep apart, the
 * function's return value and the verdict in result; a failed Rack_INIT still returns nonzero and
 * only its verdict is 0. Popup answers are queued before the call that needs them. The handles,
 * ECPCal and the older-build switch are globals, and the tests count on the fixture's TearDown to
 * put them back.
 */
#include "bench_fixture.h"
#include "dwncnvrt.h"
#include "instr/session.h"
#include "simulated_converter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using ui_testing::PopupResponder;

TEST_F(BenchFunctions, RackInitOpensAllThreeAndSystemCloseLeavesTheCounter) {
    int result = -1;
    // Call gives -1, also nonzero, when the name can't be looked up, and then leaves result alone;
    // the preset -1 makes the verdict check fail in that case.
    EXPECT_NE(Call("Rack_INIT", &result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(InstrIsOpen(PMeter2_handle));
    EXPECT_TRUE(InstrIsOpen(gen_handle2));
    EXPECT_TRUE(InstrIsOpen(Freq_Ctr_Handle));
    EXPECT_EQ(sim.Commands("meter"), (std::vector<std::string>{"*RST", "*RST", "SENS1:AVER:COUN:AUTO ON"}));

    // The converter is opened here, into the global handle that SystemClose uses, so that its
    // closing can be seen as well.
    ScopedConverter port(0x378);
    ASSERT_EQ(DwnCnvrt_init(0x378, 0, &DWNCVT_handle), DWNCNVRT_SUCCESS);
    // SystemClose overwrites the globals, so the old numbers are kept to ask afterwards whether
    // those sessions are closed.
    int converter = DWNCVT_handle, meter = PMeter2_handle, gen = gen_handle2, counter = Freq_Ctr_Handle;

    EXPECT_NE(Call("SystemClose", &result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(InstrIsOpen(meter));
    EXPECT_FALSE(InstrIsOpen(gen));
    EXPECT_TRUE(InstrIsOpen(counter));
    EXPECT_EQ(DwnCnvrt_Write_Data(converter, 1), DWNCNVRT_ERR_HANDLE);
    EXPECT_EQ(PMeter2_handle, 0);
    EXPECT_EQ(gen_handle2, 0);
    EXPECT_EQ(DWNCVT_handle, -1);
    EXPECT_EQ(sim.Commands("meter").back(), "*RST"); // reset before closing
    EXPECT_EQ(sim.Commands("generator").back(), "*RST");
}

// Rack_INIT runs twice with no SystemClose between, and here the counter's old session is closed
// too. The checks need new sessions to get new numbers, since a reused number would count as open.
TEST_F(BenchFunctions, OpeningTheBenchAgainClosesTheEarlierSessions) {
    ASSERT_NE(Call("Rack_INIT"), 0);
    int meter = PMeter2_handle, gen = gen_handle2, counter = Freq_Ctr_Handle;
    int result = 0;
    ASSERT_NE(Call("Rack_INIT", &result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(InstrIsOpen(meter));
    EXPECT_FALSE(InstrIsOpen(gen));
    EXPECT_FALSE(InstrIsOpen(counter));
    EXPECT_TRUE(InstrIsOpen(PMeter2_handle));
}

// The opening order is meter, generator, counter, and it stops at the first failure. Each round
// sends one address to a dead port.
TEST_F(BenchFunctions, AMissingInstrumentStopsTheOpeningWithItsOwnText) {
    const struct {
        int address;
        const char *popup;
        bool generatorTried, counterTried;
    } cases[] = {
        {testsupport::BenchSim::kMeterAddress,
         "Error initializing the HP4418Power Meter. Error:\nInstrument not found: no connection could be "
         "made.\n",
         false, false},
        {testsupport::BenchSim::kGeneratorAddress,
         "Error initializing the HP E4432 Generator. Error:\nInstrument not found: no connection could be "
         "made.\n",
         true, false},
        {testsupport::BenchSim::kCounterAddress,
         "Error initializing the HP53131 Frequency Counter. Error:\nInstrument not found: no connection "
         "could "
         "be made.\n",
         true, true},
    };
    int deadPort = 0;
    {
        testsupport::BenchSim other; // a port where nothing listens once it has stopped
        deadPort = other.port("meter");
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        testsupport::BenchSim::Map(c.address, deadPort);
        PopupResponder popups;
        popups.Ok();
        int result = -1;
        EXPECT_NE(Call("Rack_INIT", &result), 0);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(popups.Count(), 1u);
        EXPECT_EQ(popups.Last().title, "Initialization Error");
        EXPECT_EQ(popups.Last().text, c.popup);
        EXPECT_STREQ(errBuffer, c.popup);
        // Tried is not opened: with the meter dead the generator isn't reached, with the generator
        // dead it is tried and fails, and only with the counter dead is it open at the end.
        EXPECT_EQ(InstrIsOpen(gen_handle2),
                  c.generatorTried && c.address != testsupport::BenchSim::kGeneratorAddress);
        EXPECT_EQ(Freq_Ctr_Handle, 0);
        // The address gets its live port back, so the next round fails at its own instrument
        // alone.
        testsupport::BenchSim::Map(
            c.address, sim.port(c.address == testsupport::BenchSim::kMeterAddress       ? "meter"
                                : c.address == testsupport::BenchSim::kGeneratorAddress ? "generator"
                                                                                        : "counter"));
    }
    settings::Set("gpib.0.13", "");
    PopupResponder popups;
    popups.Ok();
    Call("Rack_INIT");
    EXPECT_EQ(popups.Last().text,
              "Error initializing the HP53131 Frequency Counter. Error:\nNo host and port are "
              "set for this GPIB address.\n");
}

// Closing a bench that was never opened asks nothing of the operator, sends nothing to any
// instrument and leaves the converter's port alone. The counter, which a close leaves open
// (an earlier run may have left it), is opened here on its own and stays open and untouched.
TEST_F(BenchFunctions, ClosingWithoutOpeningCompletesQuietly) {
    ScopedConverter port(0x378);
    ASSERT_EQ(hp5313xa_init(kCounterResourceDefault, 0, 0, 0, &Freq_Ctr_Handle), 0);
    const int counter = Freq_Ctr_Handle;
    // Whatever the opening sent is already in this list, which must be unchanged after the three
    // calls.
    const std::vector<std::string> counterCommands = sim.Commands("counter");
    PopupResponder popups; // none is answered: a popup fails the test
    int result = 0;
    EXPECT_NE(Call("SystemClose", &result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_NE(Call("MasterReset"), 0);
    EXPECT_NE(Call("seq_unload", &result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(popups.Count(), 0u);
    std::string answer; // the counter has executed whatever it was sent before its answer
    ASSERT_EQ(InstrQuery(counter, "*OPC?", &answer), 0);
    EXPECT_TRUE(sim.Commands("meter").empty());
    EXPECT_TRUE(sim.Commands("generator").empty());
    EXPECT_EQ(sim.Commands("counter"), counterCommands);
    EXPECT_TRUE(InstrIsOpen(counter));
    EXPECT_EQ(port->accesses, 0);
}

// Modulation must go off first and then the RF output; the size check keeps end() - 2 inside the
// list.
TEST_F(BenchFunctions, SeqUnloadQuietsTheGenerator) {
    ASSERT_NE(Call("Rack_INIT"), 0);
    ASSERT_NE(Call("seq_unload"), 0);
    auto commands = sim.Commands("generator");
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(commands.end() - 2, commands.end()),
              (std::vector<std::string>{":OUTP:MOD:STAT OFF", ":OUTP:STAT OFF"}));
}

// Zeroing has to come before the calibration, and only the meter's last two commands are compared,
// so the traffic of Rack_INIT does not matter.
TEST_F(BenchFunctions, MeterCalibrationZeroesThenCalibratesTheSensor) {
    ASSERT_NE(Call("Rack_INIT"), 0);
    PopupResponder popups;
    popups.Ok();
    EXPECT_NE(Call("Meter_Calibration"), 0);
    ASSERT_EQ(popups.Count(), 1u);
    EXPECT_EQ(popups.Last().title, "Operator Action");
    EXPECT_EQ(popups.Last().text, "Connect the ECP-E18A Sensor Head to the EPM-441A Calibration port");
    auto commands = sim.Commands("meter");
    EXPECT_EQ(std::vector<std::string>(commands.end() - 2, commands.end()),
              (std::vector<std::string>{"CAL1:ZERO:AUTO ONCE", "CAL1:AUTO ONCE"}));
    EXPECT_EQ(ECPCal, 1);
}

// ECPCal starts at 0 because TearDown clears it after each test. Without an open meter the
// function returns 0, unlike a failed Rack_INIT, and the flag must not be set.
TEST_F(BenchFunctions, MeterCalibrationWithoutAMeterLeavesTheSensorFlag) {
    PopupResponder popups;
    popups.Ok();
    EXPECT_EQ(Call("Meter_Calibration"), 0);
    EXPECT_EQ(ECPCal, 0);
}

TEST_F(BenchFunctions, TheOlderBuildChecksTheMetersIdentity) {
    ASSERT_NE(Call("Rack_INIT"), 0);
    // The meter has to be open for this control command, hence the Rack_INIT first. The changed
    // identity outlives the session: the last opening below still meets it after the meter was
    // reopened.
    testsupport::BenchSim::Control(PMeter2_handle, "SIM:IDN BENCHSIM,N1913A,SIM1,A1");
    int result = 0;
    ASSERT_NE(Call("Rack_INIT", &result), 0); // this build asks no identity
    EXPECT_EQ(result, 1);

    SetBenchLegacyBuild(1);
    PopupResponder popups;
    popups.Ok();
    ASSERT_NE(Call("Rack_INIT", &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(popups.Last().text,
              "Error initializing the HP4418Power Meter. Error:\nInstrument identification query failed.\n");
    EXPECT_TRUE(Contains(sim.Commands("meter"), "*IDN?"));
}

} // namespace
