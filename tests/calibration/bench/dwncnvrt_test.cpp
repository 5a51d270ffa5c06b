/*
 * Exercises the converter's driver against a simulated parallel port, which records the bytes
 * received, the control values and the number of accesses, and whose answer function can replace
 * the echo of a byte. An init sends 8 twice, as link check and as controller initialisation, and
 * hands out the handle that the other calls must name. Tests either look at that opening traffic
 * itself or go through Open, which clears it so that only later traffic remains.
 */
#include "dwncnvrt.h"
#include "simulated_converter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Holds one converter at 0x378 for a test. TearDown runs before the members are destroyed, so the
// close still finds the simulated port; its status is ignored because a test may have closed the
// handle itself or never got one.
class DownConverter : public ::testing::Test {
  protected:
    void TearDown() override { DwnCnvrt_Close(handle); }
    int Open() {
        EXPECT_EQ(DwnCnvrt_init(0x378, 0, &handle), DWNCNVRT_SUCCESS);
        port->received.clear();
        port->controls.clear();
        return handle;
    }
    ScopedConverter port{0x378};
    int handle = -1;
};

TEST_F(DownConverter, OpensAfterTheLinkCheckAndInitialisesTheController) {
    ASSERT_EQ(DwnCnvrt_init(0x378, 0, &handle), DWNCNVRT_SUCCESS);
    EXPECT_GE(handle, 0);
    // Only the first 8 is read back: the controls show the two nibble reads between the two
    // strobes.
    EXPECT_EQ(port->received, (std::vector<int>{8, 8})); // link check, then controller initialisation
    // strobe, idle; low nibble, idle; high nibble, idle; strobe, idle
    EXPECT_EQ(port->controls, (std::vector<int>{1, 0, 2, 0, 3, 0, 1, 0}));
    int address = 0;
    EXPECT_EQ(DwnCnvrt_GetAddress(handle, &address), DWNCNVRT_SUCCESS);
    EXPECT_EQ(address, 0x378);
    char name[256];
    EXPECT_EQ(DwnCnvrt_instrNameQuery(handle, name), DWNCNVRT_SUCCESS);
    EXPECT_STREQ(name, "RF Down Converter");
}

TEST_F(DownConverter, LinkCheckWantsTheByteEightBack) {
    // 0x88 has the right low nibble, 8, but the wrong high one, so a check of half the byte would
    // let it pass.
    port->answer = [](int byte) { return byte == 8 ? 0x88 : byte; };
    EXPECT_EQ(DwnCnvrt_init(0x378, 0, &handle), DWNCNVRT_ERR_HANDLE);
    port->answer = [](int) { return 0xFF; }; // nothing on the port
    EXPECT_EQ(DwnCnvrt_init(0x378, 0, &handle), DWNCNVRT_ERR_HANDLE);
    EXPECT_EQ(DwnCnvrt_Write_Data(handle, 1), DWNCNVRT_ERR_HANDLE);
}

// Selector 0 hands the choice to the custom address; 0x379 is neither 0 nor a standard selector,
// and its row is refused. Some rows sit on both sides of a limit: 0x2F5 is accepted, 0x2F6 is not.
TEST(DownConverterAddress, SelectorsAndCustomAddresses) {
    const struct {
        int selector, custom, status, base;
    } cases[] = {
        {0x278, 0x9999, DWNCNVRT_SUCCESS, 0x278}, // a standard selector ignores the custom address
        {0x3BC, 0, DWNCNVRT_SUCCESS, 0x3BC},      {0, 0x3BC, DWNCNVRT_SUCCESS, 0x3BC},
        {0, 0x1010, DWNCNVRT_SUCCESS, 0x1010},    {0, 0xECD8, DWNCNVRT_SUCCESS, 0xECD8},
        {0, 0x1F8, DWNCNVRT_SUCCESS, 0x1F8},      {0, 0x2F5, DWNCNVRT_SUCCESS, 0x2F5},
        {0, 0x2F6, DWNCNVRT_ERR_ADDRESS, 0},      {0, 0x3B2, DWNCNVRT_ERR_ADDRESS, 0},
        {0, 0x3BE, DWNCNVRT_ERR_ADDRESS, 0},      {0, 0, DWNCNVRT_ERR_ADDRESS, 0},
        {0x379, 0x1F7, DWNCNVRT_ERR_ADDRESS, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.selector) + "/" + std::to_string(c.custom));
        ScopedConverter port(c.base);
        int handle = -1;
        EXPECT_EQ(DwnCnvrt_init(c.selector, c.custom, &handle), c.status);
        // A refused address must leave the port untouched, and there is no handle to query or
        // close.
        if (c.status != DWNCNVRT_SUCCESS) {
            EXPECT_EQ(port->accesses, 0);
            continue;
        }
        int address = 0;
        DwnCnvrt_GetAddress(handle, &address);
        EXPECT_EQ(address, c.base);
        DwnCnvrt_Close(handle);
    }
}

TEST_F(DownConverter, WritesConfiguresAndReads) {
    Open();
    EXPECT_EQ(DwnCnvrt_Configure(handle, 0, 0, 8, 0, 0), DWNCNVRT_SUCCESS);
    EXPECT_EQ(DwnCnvrt_Write_Data(handle, 0xA5), DWNCNVRT_SUCCESS);
    EXPECT_EQ(DwnCnvrt_Write_Data(handle, 256), DWNCNVRT_ERR_RANGE);
    EXPECT_EQ(DwnCnvrt_Write_Data(handle, -1), DWNCNVRT_ERR_RANGE);
    // 200 and 56 each fit a byte, but added they are 256, the value Write_Data refuses above.
    EXPECT_EQ(DwnCnvrt_Configure(handle, 200, 56, 0, 0, 0), DWNCNVRT_ERR_RANGE);
    EXPECT_EQ(port->received, (std::vector<int>{8, 0xA5}));
    port->controls.clear();
    int byte = 0;
    EXPECT_EQ(DwnCnvrt_Read_Data(handle, &byte), DWNCNVRT_SUCCESS);
    EXPECT_EQ(byte, 0xA5);
    // The read goes from the low nibble straight to the high one and then to idle, whereas the
    // link check idles after each nibble.
    EXPECT_EQ(port->controls, (std::vector<int>{2, 3, 0}));
}

TEST_F(DownConverter, SelftestReadsEveryBitBack) {
    Open();
    int result = 5;
    char message[256];
    EXPECT_EQ(DwnCnvrt_Selftest(handle, &result, message), DWNCNVRT_SUCCESS);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(message, "Selftest passed.");
    EXPECT_EQ(port->received, (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 128}));

    port->received.clear();
    port->answer = [](int byte) { return byte == 16 ? 0 : byte; }; // a stuck data line
    // A failed selftest is still a successful call: the status stays DWNCNVRT_SUCCESS and only
    // result turns to -1.
    EXPECT_EQ(DwnCnvrt_Selftest(handle, &result, message), DWNCNVRT_SUCCESS);
    EXPECT_EQ(result, -1);
    EXPECT_STREQ(message, "Selftest failed.");
    EXPECT_EQ(port->received, (std::vector<int>{1, 2, 4, 8, 16})); // stops at the first mismatch
    EXPECT_EQ(port->control(), 0);
}

TEST_F(DownConverter, AnyOtherHandleIsRefusedWithoutTouchingThePort) {
    Open();
    int stale = handle;
    ASSERT_EQ(DwnCnvrt_Close(handle), DWNCNVRT_SUCCESS);
    // Counted after the close, so that any access the close makes is left out of the comparison.
    int accesses = port->accesses;
    char text[256] = "unchanged";
    int value = 7, result = 0;
    for (int h : {stale, stale + 1, -1}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(DwnCnvrt_Configure(h, 0, 0, 8, 0, 0), DWNCNVRT_ERR_HANDLE);
        EXPECT_EQ(DwnCnvrt_Write_Data(h, 1), DWNCNVRT_ERR_HANDLE);
        EXPECT_EQ(DwnCnvrt_Read_Data(h, &value), DWNCNVRT_ERR_HANDLE);
        EXPECT_EQ(DwnCnvrt_GetAddress(h, &value), DWNCNVRT_ERR_HANDLE);
        EXPECT_EQ(DwnCnvrt_reset(h), DWNCNVRT_ERR_HANDLE);
        EXPECT_EQ(DwnCnvrt_Close(h), DWNCNVRT_ERR_HANDLE);
        EXPECT_EQ(DwnCnvrt_instrNameQuery(h, text), DWNCNVRT_ERR_HANDLE);
        EXPECT_STREQ(text, "");
        // The call before emptied the text; without refilling it the next check would pass even if
        // errorMessage wrote nothing.
        std::snprintf(text, sizeof text, "unchanged");
        EXPECT_EQ(DwnCnvrt_errorMessage(h, DWNCNVRT_ERR_RANGE, text), DWNCNVRT_ERR_HANDLE);
        EXPECT_STREQ(text, "");
        EXPECT_EQ(DwnCnvrt_Selftest(h, &result, text), DWNCNVRT_ERR_HANDLE);
        EXPECT_EQ(result, -1);
        EXPECT_STREQ(text, "Invalid Instrument Handle!");
    }
    EXPECT_EQ(value, 7);
    EXPECT_EQ(port->accesses, accesses);
}

TEST_F(DownConverter, ErrorTextsAndReset) {
    Open();
    const struct {
        int status;
        const char *text;
    } cases[] = {
        {DWNCNVRT_SUCCESS, ""},
        {DWNCNVRT_ERR_HANDLE, "Invalid instrument handle."},
        {DWNCNVRT_ERR_RANGE, "Input value is out of range."},
        {DWNCNVRT_ERR_ADDRESS, "Parallel port adrress is out of range."},
        {-4, "left as it was"},
    };
    for (const auto &c : cases) {
        // The buffer is refilled each round: success must empty it, while the unknown status -4
        // must leave it alone.
        char message[256] = "left as it was";
        EXPECT_EQ(DwnCnvrt_errorMessage(handle, c.status, message), DWNCNVRT_SUCCESS);
        EXPECT_STREQ(message, c.text);
    }
    EXPECT_EQ(DwnCnvrt_reset(handle), DWNCNVRT_SUCCESS);
    EXPECT_EQ(port->received, std::vector<int>{8});
}

TEST_F(DownConverter, ANewInitReplacesTheOpenHandle) {
    int first = Open();
    int second = -1;
    ASSERT_EQ(DwnCnvrt_init(0x378, 0, &second), DWNCNVRT_SUCCESS);
    EXPECT_NE(first, second);
    EXPECT_EQ(DwnCnvrt_Write_Data(first, 1), DWNCNVRT_ERR_HANDLE);
    EXPECT_EQ(DwnCnvrt_Write_Data(second, 1), DWNCNVRT_SUCCESS);
    // TearDown has to close the handle that is open now, and the fixture's member still names the
    // first.
    handle = second;
}

} // namespace
