/*
 * Drives inp and outp in the two states a caller can meet: with no device installed, where the
 * port named by the setting is opened and failures come back as -1, and with a simulated converter
 * that answers instead.
 */
#include "settings/settings.h"
#include "simulated_converter.h"
#include "temp_dir.h"
#include "util/port_io.h"

#include <gtest/gtest.h>

namespace {

TEST(PortIo, TheRealPortReportsAMissingOrWrongDevice) {
    testsupport::ScopedStationHome home;
    settings::Set("parport.device", home.path().string() + "/no-such-port");
    EXPECT_EQ(inp(0x379), -1);
    EXPECT_NE(PortIoLastError().find("no-such-port: cannot open the parallel port"), std::string::npos);

    std::string notAPort = home.path().string() + "/plain-file";
    testsupport::WriteFileBytes(notAPort, "x");
    settings::Set("parport.device", notAPort);
    EXPECT_EQ(outp(0x378, 8), -1);
    EXPECT_NE(PortIoLastError().find("plain-file: cannot claim the parallel port"), std::string::npos);

    EXPECT_EQ(outp(0x379, 0), -1); // the status register cannot be written
    EXPECT_EQ(inp(0x37B), -1);     // no register at +3
}

TEST(PortIo, AnInstalledDeviceTakesEveryAccess) {
    ScopedConverter port(0x278);
    EXPECT_EQ(outp(0x278, 0x1A5), 0xA5); // the low byte is written
    EXPECT_EQ(inp(0x278), 0xA5);
    EXPECT_EQ(outp(0x27A, 1), 1);
    EXPECT_EQ(port->received, std::vector<int>{0xA5});
    {
        // The inner converter answers only 0x378 to 0x37A, so 0x278 gives -1 until its destructor
        // reinstalls the outer one.
        ScopedConverter inner(0x378);
        EXPECT_EQ(inp(0x278), -1);
    }
    EXPECT_EQ(inp(0x278), 0xA5); // the earlier device is back
}

} // namespace
