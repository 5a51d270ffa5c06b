// The FTP client against the instrument simulator's FTP server (pyftpdlib) on loopback.
#include "ftp/inet_ftp.h"

#include "sim_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testsupport::ReadFileBytes;

// The simulator reports the FTP port of its current run, so the host:port text for InetFTPLogin is
// built from it and no test relies on a fixed port.
std::string Server(const testsupport::SimProcess &sim) {
    return "127.0.0.1:" + std::to_string(sim.port("ftp"));
}

TEST(InetFtp, FetchesFilesOfTheFolderOneSessionLong) {
    testsupport::SimProcess sim("uut_sim.py", {"--serial", "7654321"});
    ASSERT_TRUE(sim.running());
    testsupport::TempDir dir;
    int ftp = 0;
    ASSERT_EQ(InetFTPLogin(Server(sim).c_str(), "", "", &ftp), 0);
    // A handle of 0 means no session, so a login that succeeds has to replace it.
    EXPECT_NE(ftp, 0);
    ASSERT_EQ(InetFTPChangeDir(ftp, "/system/calibration/"), 0);
    ASSERT_EQ(InetFTPRetrieveFile(ftp, "tcxo", dir.file("tcxo").c_str(), INET_FTP_FILE_TYPE_BINARY), 0);
    // The serial given on the simulator's command line comes back inside the file, and the exact
    // comparison shows that a binary transfer leaves the line ends as they were.
    EXPECT_EQ(ReadFileBytes(dir.file("tcxo")), "# tcxo of serial 7654321\n2175\n");
    // A relative folder from the current one, then back by an absolute path.
    EXPECT_EQ(InetFTPChangeDir(ftp, "/system"), 0);
    EXPECT_EQ(InetFTPChangeDir(ftp, "calibration"), 0);
    // The search text ends in a line feed right after 13.00, so a carriage return left there by
    // the ASCII transfer would fail the check.
    EXPECT_EQ(InetFTPRetrieveFile(ftp, "rfgen_alc", dir.file("alc").c_str(), INET_FTP_FILE_TYPE_ASCII), 0);
    EXPECT_NE(ReadFileBytes(dir.file("alc")).find("0 4095 13.00\n"), std::string::npos);
    EXPECT_EQ(InetFTPClose(ftp), 0);
    // The first close uses up the handle: closing it again and changing folder with it both have
    // to give kInet_InvalidHandle.
    EXPECT_EQ(InetFTPClose(ftp), kInet_InvalidHandle);
    EXPECT_EQ(InetFTPChangeDir(ftp, "/"), kInet_InvalidHandle);
}

TEST(InetFtp, FailuresGiveTheLibraryTextAndLeaveNoPartialFile) {
    testsupport::SimProcess sim("uut_sim.py", {"--ftp-missing", "ptcals"});
    ASSERT_TRUE(sim.running());
    testsupport::TempDir dir;
    int ftp = 0;
    ASSERT_EQ(InetFTPLogin(Server(sim).c_str(), "", "", &ftp), 0);

    const int noFolder = InetFTPChangeDir(ftp, "/system/nothing/");
    EXPECT_LT(noFolder, 0);
    EXPECT_EQ(InetGetErrorMessage(noFolder), "Access denied to remote resource");
    ASSERT_EQ(InetFTPChangeDir(ftp, "/system/calibration/"), 0); // the session goes on

    const int noFile =
        InetFTPRetrieveFile(ftp, "ptcals", dir.file("ptcals").c_str(), INET_FTP_FILE_TYPE_BINARY);
    EXPECT_LT(noFile, 0);
    EXPECT_FALSE(InetGetErrorMessage(noFile).empty());
    // A leftover under the target name, or under the ".part" name beside it, could be mistaken for
    // a fetched file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("ptcals")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("ptcals.part")));

    // The server does have tcxo, so this failure comes from the local folder that does not exist,
    // and the session's detail text has to name that path.
    const int noLocal = InetFTPRetrieveFile(ftp, "tcxo", dir.file("no/such/folder/tcxo").c_str(), 2);
    EXPECT_EQ(noLocal, kInet_LocalFile);
    EXPECT_NE(InetFTPLastDetail(ftp).find("no/such/folder"), std::string::npos);
    InetFTPClose(ftp);
}

TEST(InetFtp, LoginFailuresNeverShowThePassword) {
    testsupport::SimProcess sim("uut_sim.py", {"--ftp-user", "cal", "--ftp-password", "Right#Pass1"});
    ASSERT_TRUE(sim.running());
    int ftp = 0;
    const int refused = InetFTPLogin(Server(sim).c_str(), "cal", "Wrong#Pass2", &ftp);
    EXPECT_LT(refused, 0);
    EXPECT_EQ(ftp, 0);
    // The refused login left no session, so its detail is asked for with handle 0; joining it to
    // the message lets one search cover both texts.
    const std::string text = InetGetErrorMessage(refused) + InetFTPLastDetail(0);
    EXPECT_EQ(text.find("Wrong#Pass2"), std::string::npos) << text;
    EXPECT_LT(InetFTPLogin(Server(sim).c_str(), "", "", &ftp), 0); // no anonymous logins here
    ASSERT_EQ(InetFTPLogin(Server(sim).c_str(), "cal", "Right#Pass1", &ftp), 0);
    EXPECT_EQ(InetFTPChangeDir(ftp, "/system/calibration"), 0);
    InetFTPClose(ftp);

    testsupport::RefusingPort nobody;
    const std::string dead = "127.0.0.1:" + std::to_string(nobody.port());
    const int down = InetFTPLogin(dead.c_str(), "", "", &ftp);
    EXPECT_EQ(InetGetErrorMessage(down), "Couldn't connect to server");
    // An empty server name is a bad argument, unlike the empty user and password that the first
    // test logs in with.
    EXPECT_EQ(InetFTPLogin("", "", "", &ftp), kInet_BadArgument);
}

} // namespace
