/*
 * Runs the generator, meter and counter drivers against one simulated bench and checks the
 * returned statuses, the readings and the exact command text that arrived. The fixture opens one
 * session per instrument before a test and closes them afterwards, while the two tests at the end
 * open their own to examine the init calls. The instruments share the bench: the meter reads the
 * generator's level less 10 dB, so a test sets the generator first and then measures. Commands
 * starting with "SIM:" steer the simulator itself, to garble, delay, refuse or replace its
 * answers.
 */
#include "bench_sim_fixture.h"
#include "instr/hp5313xa.h"
#include "instr/hpe4418.h"
#include "instr/hpesg.h"
#include "instr/session.h"
#include "instr/status.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testsupport::BenchSim;

// The handles start at 0 because the test framework runs TearDown even when an assertion stops
// SetUp halfway. An instrument not yet opened is then closed with 0, which names no session.
class BenchDrivers : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sim.running());
        // The first number leaves out the identity query, so no init here depends on the model
        // name. The reset that follows is why the expected command lists begin with "*RST".
        ASSERT_EQ(hpESG_init("GPIB0::9::INSTR", 0, 1, &gen), kInstrOk);
        ASSERT_EQ(hpe4418_init("GPIB::4::INSTR", 0, 1, &meter), kInstrOk);
        ASSERT_EQ(hp5313xa_init("GPIB::13", 0, 1, 1, &counter), kInstrOk);
    }
    // The close results are not checked, since a test may already have closed a handle or stopped
    // the simulator by the time this runs.
    void TearDown() override {
        hpESG_close(gen);
        hpe4418_close(meter);
        hp5313xa_close(counter);
    }
    BenchSim sim;
    int gen = 0, meter = 0, counter = 0;
};

TEST_F(BenchDrivers, MeterReadsTheGeneratorThroughTheBenchLoss) {
    double reading = 0;
    ASSERT_EQ(hpESG_SetFrequencyCW(gen, 1801e6), kInstrOk);
    ASSERT_EQ(hpESG_SetPower(gen, -7.5, hpESG_UNIT_DBM), kInstrOk);
    ASSERT_EQ(hpESG_SetPowerOn(gen, 1), kInstrOk);
    ASSERT_EQ(hpESG_ModulationSetOn(gen, 0), kInstrOk);
    ASSERT_EQ(hpe4418_configure(meter, 0, 0, 2), kInstrOk);
    ASSERT_EQ(hpe4418_senseFrequency(meter, 1801e6), kInstrOk);
    ASSERT_EQ(hpe4418_measure_Q(meter, 0, 0, 2, &reading), kInstrOk);
    EXPECT_DOUBLE_EQ(reading, -17.5); // the simulator's path loss is 10 dB

    // Turning the output off has to pull the next reading far below the -17.5 just taken, which
    // proves that the second call measures again and does not repeat the old value.
    ASSERT_EQ(hpESG_SetPowerOn(gen, 0), kInstrOk);
    ASSERT_EQ(hpe4418_measure_Q(meter, 0, 0, 2, &reading), kInstrOk);
    EXPECT_LT(reading, -60.0);

    EXPECT_EQ(sim.Commands("generator"),
              (std::vector<std::string>{"*RST", ":FREQ:CW 1801000000.000 HZ", ":POW:AMPL -7.5 DBM",
                                        ":OUTP:STAT ON", ":OUTP:MOD:STAT OFF", ":OUTP:STAT OFF"}));
    // The driver counts from 0 and the instrument from 1, so the last argument 2 is sent as 3 and
    // channel 0 as CONF1 or MEAS1. One configure call sends the three commands from CONF1 to
    // CALC1. The drivers' reads of the error queue are not part of these lists.
    EXPECT_EQ(
        sim.Commands("meter"),
        (std::vector<std::string>{"*RST", "CONF1 DEF,3,(@1)", "UNIT1:POW DBM", "CALC1:REL:STAT OFF",
                                  "SENS1:FREQ 1801000000HZ", "MEAS1? DEF,3,(@1)", "MEAS1? DEF,3,(@1)"}));
}

TEST_F(BenchDrivers, CounterMeasuresItsInputFrequency) {
    // A raw command to the meter must not turn up in the counter's list below, because the
    // simulator keeps a separate list for each instrument.
    ASSERT_EQ(hpe4418_cmd(meter, "SENS1:AVER:COUN:AUTO ON"), kInstrOk);
    // The order matters: set up the measurement, start it, then fetch the result. Continuous
    // measuring is switched off, so ":INIT" starts one measurement and ":FETC?" collects that one.
    // The 11.0 digits are sent as the whole number 11.
    ASSERT_EQ(hp5313xa_freqPeriodRatio(counter, 3, 1, 11.0, 1, 3), kInstrOk);
    ASSERT_EQ(hp5313xa_strStpMeas(counter, 0), kInstrOk);
    double f = 0;
    ASSERT_EQ(hp5313xa_queryMeas(counter, 5, 2, &f), kInstrOk);
    EXPECT_DOUBLE_EQ(f, 2.0e9);
    EXPECT_EQ(
        sim.Commands("counter"),
        (std::vector<std::string>{"*RST", ":INIT:CONT OFF", ":FUNC \"FREQ 3\"", ":FREQ:ARM:STAR:SOUR IMM",
                                  ":FREQ:ARM:STOP:SOUR DIG", ":FREQ:ARM:STOP:DIG 11", ":INIT", ":FETC?"}));
}

TEST_F(BenchDrivers, FilterLengthAndCalibrationSendTheMeterCommands) {
    // With 0 as second argument the meter chooses the length itself and the 16 is not sent. With 1
    // the automatic choice is turned off first and then 16 is set, which gives two commands for
    // one call.
    ASSERT_EQ(hpe4418_filterLength(meter, 0, 16), kInstrOk);
    ASSERT_EQ(hpe4418_filterLength(meter, 1, 16), kInstrOk);
    // The second argument picks the action: 0 zeroes the sensor and 1 calibrates.
    ASSERT_EQ(hpe4418_calibration(meter, 0), kInstrOk);
    ASSERT_EQ(hpe4418_calibration(meter, 1), kInstrOk);
    EXPECT_EQ(sim.Commands("meter"),
              (std::vector<std::string>{"*RST", "SENS1:AVER:COUN:AUTO ON", "SENS1:AVER:COUN:AUTO OFF",
                                        "SENS1:AVER:COUN 16", "CAL1:ZERO:AUTO ONCE", "CAL1:AUTO ONCE"}));
}

TEST_F(BenchDrivers, RefusesHandlesThatAreNotTheDriversOwn) {
    char message[256];
    // Zero was never opened, while the other two handles are open but belong to other drivers.
    // Accepting them would send generator commands to the wrong instrument. The refused
    // hpESG_close must also leave those sessions open.
    for (int vi : {0, meter, counter}) {
        SCOPED_TRACE(vi);
        EXPECT_EQ(hpESG_reset(vi), kInstrErrSession);
        EXPECT_EQ(hpESG_SetPowerOn(vi, 0), kInstrErrSession);
        EXPECT_EQ(hpESG_close(vi), kInstrErrSession);
    }
    EXPECT_EQ(hpe4418_reset(gen), kInstrErrSession);
    EXPECT_EQ(hp5313xa_strStpMeas(gen, 0), kInstrErrSession);
    ASSERT_EQ(hpESG_close(gen), kInstrOk);
    EXPECT_EQ(hpESG_SetFrequencyCW(gen, 1e9), kInstrErrSession); // closed handles stay refused
    EXPECT_FALSE(InstrIsOpen(gen));
    // The text is looked up with handle 0, so a caller can still explain a status when it has no
    // session.
    hpESG_error_message(0, kInstrErrSession, message);
    EXPECT_STREQ(message, "Invalid instrument session.");
}

TEST_F(BenchDrivers, RefusesArgumentsOutsideTheRanges) {
    double v = 0;
    // The calls run while the array is being filled, and the index in a failure message tells
    // which one was accepted: case 4, for example, is the power call with unit 3. A row breaks one
    // argument, so a wrong result points to a single range check.
    const int statuses[] = {
        hpESG_SetFrequencyCW(gen, 100e3),
        hpESG_SetFrequencyCW(gen, 5e9),
        hpESG_SetPower(gen, 21.0, 0),
        hpESG_SetPower(gen, -140.0, 0),
        hpESG_SetPower(gen, 0.0, 3),
        hpESG_SetPowerOn(gen, 2),
        hpe4418_filterLength(meter, 1, 0),
        hpe4418_filterLength(meter, 2, 16),
        hpe4418_configure(meter, 2, 0, 2),
        hpe4418_configure(meter, 0, 0, 4),
        hpe4418_measure_Q(meter, 0, 0, 2, nullptr),
        hpe4418_measure_Q(meter, 0, 2, 2, &v),
        hpe4418_calibration(meter, 2),
        hpe4418_senseFrequency(meter, 0.0),
        hp5313xa_freqPeriodRatio(counter, 4, 1, 11.0, 1, 3),
        hp5313xa_freqPeriodRatio(counter, 3, 1, 16.0, 1, 3),
        hp5313xa_freqPeriodRatio(counter, 3, 1, 11.0, 1, 4),
        hp5313xa_strStpMeas(counter, 2),
        hp5313xa_queryMeas(counter, 0, 2, &v),
        hp5313xa_queryMeas(counter, 5, 3, &v),
    };
    for (size_t i = 0; i < std::size(statuses); ++i)
        EXPECT_EQ(statuses[i], kInstrErrParameter) << "case " << i;
    EXPECT_EQ(sim.Commands("generator"), std::vector<std::string>{"*RST"}); // nothing reached the bench
}

TEST_F(BenchDrivers, AnErrorTheInstrumentReportsComesBack) {
    // The raw call succeeds although the meter does not know the command, and the error stays in
    // the meter's queue. The next checked call reads that queue and reports the error, even though
    // its own frequency was valid. A third call then succeeds because reading emptied the queue.
    ASSERT_EQ(hpe4418_cmd(meter, "SENS1:BOGUS 3"), kInstrOk); // sent unchanged, not checked
    EXPECT_EQ(hpe4418_senseFrequency(meter, 1e9), kInstrErrInstrument);
    EXPECT_EQ(hpe4418_senseFrequency(meter, 1e9), kInstrOk); // the queue was cleared
}

TEST_F(BenchDrivers, MalformedAnswersAreReportedNotUsed) {
    ASSERT_EQ(hpESG_SetPower(gen, -10.0, 0), kInstrOk);
    ASSERT_EQ(hpESG_SetPowerOn(gen, 1), kInstrOk);
    ASSERT_EQ(hpe4418_cmd(meter, "SIM:GARB ON"), kInstrOk);
    // The value 123.0 is a marker: finding it unchanged after the failure shows that no part of
    // the garbled answer was stored.
    double reading = 123.0;
    EXPECT_EQ(hpe4418_measure_Q(meter, 0, 0, 2, &reading), kInstrErrResponse);
    EXPECT_EQ(reading, 123.0);
    EXPECT_EQ(hpe4418_senseFrequency(meter, 1e9), kInstrErrResponse); // garbled error-queue answer
    ASSERT_EQ(hpe4418_cmd(meter, "SIM:GARB OFF"), kInstrOk);
    EXPECT_EQ(hpe4418_measure_Q(meter, 0, 0, 2, &reading), kInstrOk);
    // The generator is at -10 dBm, so the 10 dB loss gives -20; the session works again once the
    // answers are well formed.
    EXPECT_DOUBLE_EQ(reading, -20.0);
}

// SCPI's overrange and not-a-number answers are refused as readings, with a text that names
// them; the reading keeps its earlier value.
TEST_F(BenchDrivers, OverrangeAndNotANumberAnswersAreNoReading) {
    // The answers are separated by "|" and used up one per query, so the three measurements below
    // get plus overrange, minus overrange and not a number in that order.
    BenchSim::Control(meter, "SIM:ANS \"+9.90000000E+37|-9.9E37|9.91E37\"");
    BenchSim::Control(counter, "SIM:ANS \"+9.90000000000E+37\"");
    double reading = 123.0;
    EXPECT_EQ(hpe4418_measure_Q(meter, 0, 0, 2, &reading), kInstrErrOverrange);
    EXPECT_EQ(hpe4418_measure_Q(meter, 0, 0, 2, &reading), kInstrErrOverrange);
    EXPECT_EQ(hpe4418_measure_Q(meter, 0, 0, 2, &reading), kInstrErrInvalid);
    EXPECT_EQ(reading, 123.0);
    ASSERT_EQ(hp5313xa_strStpMeas(counter, 0), kInstrOk);
    EXPECT_EQ(hp5313xa_queryMeas(counter, 5, 2, &reading), kInstrErrOverrange);
    EXPECT_EQ(reading, 123.0);

    char text[256];
    hpe4418_error_message(meter, kInstrErrOverrange, text);
    EXPECT_STREQ(text, "The instrument answered overrange (9.9E37): no valid reading.");
    hp5313xa_errorMessage(counter, kInstrErrInvalid, text);
    EXPECT_STREQ(text, "The instrument answered not a number (9.91E37): the measurement is invalid.");
}

// A setting the instrument refuses (its error queue reports it) comes back as an error whose
// text names the command and the instrument's answer; the setting did not take effect.
TEST_F(BenchDrivers, ARefusedSettingIsReportedWithTheInstrumentsAnswer) {
    ASSERT_EQ(hpESG_SetFrequencyCW(gen, 1e9), kInstrOk);
    ASSERT_EQ(hpESG_SetPowerOn(gen, 0), kInstrOk);
    ASSERT_EQ(hpESG_ModulationSetOn(gen, 0), kInstrOk);
    // From here the simulator refuses commands that begin with ":FREQ" and puts error -221 in its
    // queue. The power command below has another header and is still accepted.
    BenchSim::Control(gen, "SIM:REF \":FREQ\"");
    EXPECT_EQ(hpESG_SetFrequencyCW(gen, 1.5e9), kInstrErrInstrument);
    char text[256];
    hpESG_error_message(gen, kInstrErrInstrument, text);
    EXPECT_STREQ(
        text,
        "The instrument reported an error.\n\":FREQ:CW 1500000000.000 HZ\": -221,\"Settings conflict\"");
    EXPECT_EQ(hpESG_SetPower(gen, -10.0, 0), kInstrOk); // other settings still go through
    BenchSim::Control(gen, "SIM:REF \"\"");
    EXPECT_EQ(hpESG_SetFrequencyCW(gen, 1.5e9), kInstrOk);
    // The 1.5 GHz command was sent twice but is listed once, after the power command: the refused
    // attempt is not recorded as a setting that took effect.
    EXPECT_EQ(
        sim.Commands("generator"),
        (std::vector<std::string>{"*RST", ":FREQ:CW 1000000000.000 HZ", ":OUTP:STAT OFF",
                                  ":OUTP:MOD:STAT OFF", ":POW:AMPL -10 DBM", ":FREQ:CW 1500000000.000 HZ"}));
}

TEST_F(BenchDrivers, ALateAnswerNeverAnswersALaterQuery) {
    ASSERT_EQ(hpESG_SetPower(gen, -10.0, 0), kInstrOk);
    ASSERT_EQ(hpESG_SetPowerOn(gen, 1), kInstrOk);
    // The query gives up after 300 ms while the answer comes after 0.8 s, so it arrives when
    // nobody is waiting for it any more.
    ASSERT_EQ(InstrSetTimeout(meter, 300), kInstrOk);
    ASSERT_EQ(hpe4418_cmd(meter, "SIM:DELAY 0.8"), kInstrOk);
    double reading = 0;
    EXPECT_EQ(hpe4418_measure_Q(meter, 0, 0, 2, &reading), kInstrErrTimeout); // its answer is -20 dBm

    // Changing the level makes the two answers different. The late one says -20, and a fresh one
    // has to say -30 - 10 = -40, so a driver that picked up the stale line would be caught.
    ASSERT_EQ(hpESG_SetPower(gen, -30.0, 0), kInstrOk);
    ASSERT_EQ(hpe4418_cmd(meter, "SIM:DELAY 0"), kInstrOk);
    ASSERT_EQ(hpe4418_measure_Q(meter, 0, 0, 2, &reading), kInstrOk);
    EXPECT_DOUBLE_EQ(reading, -40.0);
}

TEST_F(BenchDrivers, AnInstrumentThatStopsAnsweringTimesOut) {
    ASSERT_EQ(InstrSetTimeout(counter, 200), kInstrOk);
    ASSERT_EQ(InstrSetTimeout(meter, 200), kInstrOk);
    // A muted meter keeps its connection but does not answer, which gives a timeout. Stopping the
    // simulator ends the connections, and later calls report kInstrErrConnect instead. The short
    // timeouts keep the test quick.
    ASSERT_EQ(hpe4418_cmd(meter, "SIM:MUTE ON"), kInstrOk);
    EXPECT_EQ(hpe4418_reset(meter), kInstrErrTimeout);
    sim.stop();
    EXPECT_EQ(hpESG_SetPowerOn(gen, 0), kInstrErrConnect);
    double f = 0;
    EXPECT_EQ(hp5313xa_queryMeas(counter, 1, 1, &f), kInstrErrConnect);
}

TEST_F(BenchDrivers, InterfaceClearKeepsSessionsUsable) {
    EXPECT_EQ(SendIFC(-1), kInstrErrParameter);
    EXPECT_EQ(SendIFC(0), kInstrOk);
    double reading = 0;
    // The status shows that the session opened before the interface clear still carries a query
    // and its answer.
    EXPECT_EQ(hpe4418_measure_Q(meter, 0, 0, 2, &reading), kInstrOk);
}

TEST(BenchDriversOpen, IdentityQueryAcceptsOnlyItsOwnModels) {
    BenchSim sim;
    ASSERT_TRUE(sim.running());
    int meter = -1, gen = -1, counter = -1;
    ASSERT_EQ(hpe4418_init("GPIB::4::INSTR", 1, 0, &meter), kInstrOk);
    // The new identity stays in the simulator after the session closes, so the reopening init
    // below is the one that sees it. EPM-441A is accepted as one of the driver's models, while
    // N1913A is refused.
    BenchSim::Control(meter, "SIM:IDN BENCHSIM,EPM-441A,SIM1,A1");
    ASSERT_EQ(hpe4418_close(meter), kInstrOk);
    ASSERT_EQ(hpe4418_init("GPIB::4::INSTR", 1, 0, &meter), kInstrOk);
    BenchSim::Control(meter, "SIM:IDN BENCHSIM,N1913A,SIM1,A1");
    ASSERT_EQ(hpe4418_close(meter), kInstrOk);
    EXPECT_EQ(hpe4418_init("GPIB::4::INSTR", 1, 0, &meter), kInstrErrIdentity);
    // A failed init sets the handle to 0, so the caller cannot go on with the number of the
    // earlier, closed session.
    EXPECT_EQ(meter, 0);
    EXPECT_EQ(hpe4418_init("GPIB::4::INSTR", 0, 0, &meter), kInstrOk); // without the query it opens
    hpe4418_close(meter);

    ASSERT_EQ(hpESG_init("GPIB0::9::INSTR", 1, 0, &gen), kInstrOk);
    ASSERT_EQ(hp5313xa_init("GPIB::13", 1, 0, 0, &counter), kInstrOk);
    hpESG_close(gen);
    hp5313xa_close(counter);
}

TEST(BenchDriversOpen, MissingInstrumentsFailWithTheirOwnStatus) {
    testsupport::ScopedStationHome home;
    // Starting at -1 makes the 0 checked below a value that the failing init must have written.
    int vi = -1;
    EXPECT_EQ(hpESG_init("GPIB0::9::INSTR", 0, 1, &vi), kInstrErrNoAddress);
    EXPECT_EQ(vi, 0);
    // An unknown interface name and a null resource fail while the text is parsed, before an
    // address is looked up. That is a different status from a well-formed address with no mapping.
    EXPECT_EQ(hpESG_init("SERIAL::9", 0, 1, &vi), kInstrErrResource);
    EXPECT_EQ(hpESG_init(nullptr, 0, 1, &vi), kInstrErrResource);
    // A mapped address where nothing listens: take a free port and release it.
    int freePort = 0;
    {
        BenchSim sim;
        freePort = sim.port("meter");
    }
    BenchSim::Map(4, freePort);
    // Address 4 now has a mapping, so the failure moves on from kInstrErrNoAddress to
    // kInstrErrConnect.
    EXPECT_EQ(hpe4418_init("GPIB::4::INSTR", 0, 1, &vi), kInstrErrConnect);
    EXPECT_EQ(vi, 0);
    char message[256];
    hpe4418_error_message(0, kInstrErrConnect, message);
    EXPECT_STREQ(message, "Instrument not found: no connection could be made.");
}

} // namespace
