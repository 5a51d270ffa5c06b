/*
 * Checks the text handling beneath the instrument drivers, mostly with tables of accepted and
 * refused input. A resource string is first parsed into its parts, and a GPIB address is then
 * resolved to a host and port through the station settings. Answers from an instrument are read as
 * numbers or error codes, and the resulting statuses have texts. The mapping test works in a
 * station home of its own because it changes settings; the others need no files.
 */
#include "instr/resource.h"
#include "instr/scpi.h"
#include "instr/status.h"
#include "settings/settings.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

// The defaults describe a refused string, so a row that must fail needs nothing but its text.
struct ResourceCase {
    const char *text;
    int status = kInstrErrResource;
    bool gpib = false;
    int board = 0;
    int address = -1;
    const char *host = "";
    int port = 0;
};

TEST(InstrResource, ParsesTheBenchResourceForms) {
    // The rows mark the limits: GPIB address 30 passes while 31 and -1 fail, and ports 0 and 65536
    // fail. A missing board number means board 0, letter case is ignored, and the ending has to
    // suit the interface.
    const ResourceCase cases[] = {
        {"GPIB::4::INSTR", kInstrOk, true, 0, 4, "", 0},
        {"GPIB0::9::INSTR", kInstrOk, true, 0, 9, "", 0},
        {"GPIB::13", kInstrOk, true, 0, 13, "", 0},
        {"gpib1::30::instr", kInstrOk, true, 1, 30, "", 0},
        {"TCPIP0::127.0.0.1::5025::SOCKET", kInstrOk, false, -1, -1, "127.0.0.1", 5025},
        {"TCPIP::bench-gw::1234::SOCKET", kInstrOk, false, -1, -1, "bench-gw", 1234},
        {"GPIB::31::INSTR"},
        {"GPIB::-1"},
        {"GPIB::4::SOCKET"},
        {"GPIB::4::INSTR::X"},
        {"GPIB"},
        {"GPIBX::4"},
        {"TCPIP0::host::0::SOCKET"},
        {"TCPIP0::host::65536::SOCKET"},
        {"TCPIP0::::5025::SOCKET"},
        {"TCPIP0::host::5025::INSTR"},
        {"ASRL1::INSTR"},
        {""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        InstrResource r;
        ASSERT_EQ(ParseResource(c.text, &r), c.status);
        // After a refusal the parts of the result are not compared, so callers should not count on
        // them.
        if (c.status != kInstrOk)
            continue;
        EXPECT_EQ(r.gpib, c.gpib);
        EXPECT_EQ(r.board, c.board);
        EXPECT_EQ(r.address, c.address);
        EXPECT_EQ(r.host, c.host);
        EXPECT_EQ(r.port, c.port);
    }
}

TEST(InstrResource, GpibAddressesMapThroughTheSettings) {
    testsupport::ScopedStationHome home;
    InstrResource r;
    EXPECT_EQ(ResolveResource("GPIB0::19::INSTR", &r), kInstrErrNoAddress);

    // The setting is named by board and address, here 0 and 19, and the next call has to see it
    // without a reload.
    settings::Set("gpib.0.19", "127.0.0.1:5025");
    ASSERT_EQ(ResolveResource("GPIB0::19::INSTR", &r), kInstrOk);
    EXPECT_EQ(r.host, "127.0.0.1");
    EXPECT_EQ(r.port, 5025);

    settings::Set("gpib.0.19", "127.0.0.1");
    // A mapping without a port counts as no address, even though r still holds 5025 from the call
    // before.
    EXPECT_EQ(ResolveResource("GPIB0::19::INSTR", &r), kInstrErrNoAddress);
}

TEST(InstrScpi, ParsesNumbersAndErrorAnswersStrictly) {
    // The C library's strtod would take "nan", "inf" and "0x10" and stop quietly after the 1.0 of
    // "1.0 dBm"; here the whole text has to be a plain decimal number, with blanks around it
    // allowed. 9.89E37 lies just under the overrange value and still counts as a reading.
    const struct {
        const char *text;
        bool ok;
        double value;
    } numbers[] = {
        {"+1.80100000E+09", true, 1.801e9},
        {"-12.5", true, -12.5},
        {" 3 \r", true, 3.0},
        {".5", true, 0.5},
        {"", false, 0},
        {"1.0 dBm", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"0x10", false, 0},
        {"#!garbled", false, 0},
        {"1e999", false, 0},
        // SCPI's overrange (+/- infinity) and not-a-number values are no reading.
        {"+9.9E37", false, 0},
        {"-9.9E37", false, 0},
        {"9.91E37", false, 0},
        {"+9.91000000E+37", false, 0},
        {"1.5E38", false, 0},
        {"9.89E37", true, 9.89e37},
        {"1,2", false, 0},
    };
    for (const auto &c : numbers) {
        SCOPED_TRACE(c.text);
        double v = -1;
        EXPECT_EQ(ParseScpiNumber(c.text, &v), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
    // The refusal names its cause.
    double v = 5.0;
    EXPECT_EQ(ScpiNumberStatus("+9.90000000E+37", &v), kInstrErrOverrange);
    EXPECT_EQ(ScpiNumberStatus("-9.9E37", &v), kInstrErrOverrange);
    EXPECT_EQ(ScpiNumberStatus("9.91E37", &v), kInstrErrInvalid);
    EXPECT_EQ(ScpiNumberStatus("nan", &v), kInstrErrResponse);
    // None of the four refusals above may touch the caller's value.
    EXPECT_EQ(v, 5.0);
    int code = 1;
    EXPECT_TRUE(ParseScpiError("+0,\"No error\"", &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ParseScpiError("-113,\"Undefined header\"", &code));
    EXPECT_EQ(code, -113);
    // The answer has to begin with a whole number and a comma, so text alone and the code 1.5 are
    // both refused.
    EXPECT_FALSE(ParseScpiError("No error", &code));
    EXPECT_FALSE(ParseScpiError("1.5,\"x\"", &code));
}

TEST(InstrStatus, EveryCodeHasAText) {
    char message[256];
    // The loop expects codes without gaps from kInstrErrInvalid up to kInstrOk, so a new code
    // below kInstrErrInvalid must become the starting point or it goes untested.
    for (int status = kInstrErrInvalid; status <= kInstrOk; ++status) {
        ASSERT_NE(InstrStatusText(status), nullptr) << status;
        InstrCopyStatusText(status, message);
        EXPECT_STREQ(message, InstrStatusText(status));
    }
    InstrCopyStatusText(-77, message);
    EXPECT_STREQ(message, "Unknown status code -77.");
}

} // namespace
