// The calibration-file transfer against the instrument simulator's FTP server, the zip program
// and real folders: fetched, archived under the serial number, copied to the network folder.
#include "calibration_file_transfer.h"
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "shell.h"

#include "settings/settings.h"
#include "sim_process.h"
#include "temp_dir.h"
#include "ui/ui_testing.h"
#include "util/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using ui_testing::PopupResponder;

// Each test works in its own temporary folder, with the transfer's settings and global texts
// pointed into it. StartSim has to come before Run, because only StartSim stores the FTP port the
// step will use.
class FileTransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both folders end in a slash because the tests append file names directly: local_ +
        // "1234567.zip". The local folder is only named here, not created, so a test can tell
        // whether the step made it.
        local_ = dir_.file("cals") + "/";
        network_ = dir_.file("net/Prod_Rel") + "/";
        settings::Set(kCalFilesLocalFolderKey, local_);
        settings::Set(kCalFilesNetworkFolderKey, network_);
        fs::create_directories(network_); // the network share is mounted
        std::strcpy(serverName, "127.0.0.1");
        // The archive takes its name from this text, so the tests look for 1234567.zip in both
        // folders.
        std::strcpy(gUUTNum, "1234567");
        // The global outlives the fixture object, so it is emptied to keep one test's badge from
        // suppressing the network question in the next.
        gCurrOperator[0] = '\0';
    }

    // Starts a simulator with the given options plus the serial number. Called again within a
    // test, it launches the new process before the assignment destroys the old one. A failed
    // ASSERT leaves only this helper, with the port setting unchanged.
    void StartSim(std::vector<std::string> args = {}) {
        args.insert(args.end(), {"--serial", "1234567"});
        sim_ = std::make_unique<testsupport::SimProcess>("uut_sim.py", args);
        ASSERT_TRUE(sim_->running());
        const int ftp = sim_->port("ftp"); // none when the server is down
        // Without an FTP server the setting gets a port that noServer_ keeps refusing, so the step
        // meets a real connection failure and not some unrelated service.
        settings::Set(kCalFilesFtpPortKey, static_cast<long>(ftp > 0 ? ftp : noServer_.port()));
    }

    // Runs the step; its result, its output text in *output.
    static int Run(std::string *output) {
        TXTestData data;
        TXTestError err;
        TX_InitTestData(&data);
        TX_InitTestError(&err);
        FTP_Calibration_Files(&data, &err);
        *output = data.outputBuffer ? data.outputBuffer : "<none>";
        const int result = data.result;
        TX_FreeTestDataTexts(&data);
        TX_FreeTestErrorTexts(&err);
        return result;
    }

    // The names and contents of the archive's members, unpacked into a fresh folder.
    std::string Unpack(const std::string &archive, const std::string &name) {
        // Emptying the folder first keeps members of an earlier archive from being counted, and
        // keeps unzip from stopping to ask about overwriting.
        const std::string into = dir_.file("unpacked");
        fs::remove_all(into);
        // Starts as a failure value, so an exit status that is never filled in cannot pass for 0.
        int status = -1;
        EXPECT_EQ(RunProgram("unzip", {"-q", archive, "-d", into}, 20.0, &status, nullptr), 0);
        EXPECT_EQ(status, 0);
        return ReadFileBytes(into + "/" + name);
    }

    // Lists what Unpack last left in the folder, so Unpack must run first; the directory iterator
    // throws if the folder does not exist.
    std::vector<std::string> Members(const std::string &) const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir_.file("unpacked")))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to compare with a list
        // sorted the same way.
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::ScopedStationHome home_;
    testsupport::TempDir dir_;
    std::string local_;
    std::string network_;
    std::unique_ptr<testsupport::SimProcess> sim_;
    testsupport::RefusingPort noServer_;
};

// The full successful path: one Yes to the network question, then an archive in the local folder,
// an identical one in the network folder and no partial file left behind.
TEST_F(FileTransferTest, ArchivesTheNineFilesTheInstrumentServesUnderTheSerialNumber) {
    StartSim();
    PopupResponder popups;
    popups.Yes();
    std::string output;
    EXPECT_EQ(Run(&output), TX_RESULT_PASS);
    EXPECT_EQ(output, " ");
    EXPECT_EQ(popups.Records()[0].title, "Calibration File Save");
    EXPECT_EQ(popups.Records()[0].text, "Would you like to save the calibration files to the network?");

    const std::string archive = local_ + "1234567.zip";
    ASSERT_TRUE(fs::exists(archive));
    EXPECT_EQ(ReadFileBytes(network_ + "1234567.zip"), ReadFileBytes(archive));
    EXPECT_FALSE(fs::exists(archive + ".part"));
    // The serial number inside the file shows that the content came from this simulator and was
    // not merely a file of the right name.
    EXPECT_EQ(Unpack(archive, "tcxo"), "# tcxo of serial 1234567\n2175\n");
    // Comparing the complete sorted lists catches an extra member as well as a missing one.
    std::vector<std::string> expected(kCalFileNames, kCalFileNames + kCalFileCount);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Members(archive), expected);
    for (const char *name : kCalFileNames) // the fetched copies stay in the local folder
        EXPECT_EQ(ReadFileBytes(local_ + name), ReadFileBytes(dir_.file("unpacked/") + name)) << name;
}

// Three runs share one simulator: a No answer, a matching badge, and a folder the server does not
// have. The first two pass without fetching anything, and only the last one reaches the server.
TEST_F(FileTransferTest, NoSpecialBadgeOrNoFolderOnTheInstrument) {
    StartSim();
    std::string output;
    {
        PopupResponder popups;
        popups.No();
        EXPECT_EQ(Run(&output), TX_RESULT_PASS);
        EXPECT_EQ(output, "Calibration files not saved to network.");
    }
    // The question is skipped when the operator equals the special badge, so both are set to 9999.
    // No responder is alive for this run.
    settings::Set(kSpecialBadgeKey, "9999");
    std::strcpy(gCurrOperator, "9999");
    EXPECT_EQ(Run(&output), TX_RESULT_PASS); // no question at all
    EXPECT_EQ(output, "");
    gCurrOperator[0] = '\0';
    // Checked after both skipped runs, so a file fetched by either of them would show up here.
    EXPECT_FALSE(fs::exists(local_ + "tcxo"));

    settings::Set(kCalFilesInstrumentFolderKey, "/system/nothing/");
    PopupResponder popups;
    // Yes answers the save question and Ok closes the failure popup that follows.
    popups.Yes().Ok();
    EXPECT_EQ(Run(&output), TX_RESULT_FAIL);
    EXPECT_EQ(output,
              "Access denied to remote resource (Server denied you to change to the given directory)\n"
              "Folder: /system/nothing/");
    EXPECT_EQ(popups.Last().title, "FTP Failure");
    EXPECT_EQ(popups.Last().text, output);
}

// Runs the step once per cause of failure and checks the popup title, the start of the output, and
// that no whole or partial archive remains.
TEST_F(FileTransferTest, FailuresNameTheFileAndTheCauseAndLeaveNoArchive) {
    // The output is compared only by its beginning, since the rest depends on the cause. An empty
    // outputStart matches any output.
    struct Case {
        std::vector<std::string> simArgs;
        std::string serial;
        std::string archiver;
        std::string title;
        std::string outputStart;
    };
    // The two archiver cases differ in kind: "/no/zip/here" cannot be started at all, while
    // "false" starts and exits with a nonzero status. The last case tries a serial number that
    // would lead out of the local folder.
    const std::vector<Case> cases = {
        {{"--no-ftp"},
         "1234567",
         "zip",
         "FTP Failure",
         "Unable to establish FTP session with UUT.\nCalibration files cannot be saved.\nCouldn't connect to "
         "server"},
        {{"--ftp-missing", "analyzer"}, "1234567", "zip", "FTP Failure", ""},
        {{"--ftp-empty", "analyzer"},
         "1234567",
         "zip",
         "FTP Failure",
         "The calibration file from the instrument is empty.\nFile: /system/calibration/analyzer"},
        {{}, "1234567", "/no/zip/here", "WinZip Not Run", "WinZip did not execute.\nError Code: -2\n"},
        {{}, "1234567", "false", "Archive Failure", "Unable to write the archive "},
        {{}, "../1234567", "zip", "FTP Failure", "The serial number \"../1234567\" cannot name the archive."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title + " " + c.serial + (c.simArgs.empty() ? "" : " " + c.simArgs[0]));
        StartSim(c.simArgs);
        // Removes what the previous case left, so the later checks on the local folder speak for
        // this case alone.
        fs::remove_all(local_);
        std::strcpy(gUUTNum, c.serial.c_str());
        // Both archiver settings get the same value, because a working second archiver would take
        // over from the first and hide the failure.
        settings::Set(kCalFilesArchiverKey, c.archiver);
        settings::Set(kCalFilesArchiverAltKey, c.archiver);
        PopupResponder popups;
        popups.Yes().Ok();
        std::string output;
        EXPECT_EQ(Run(&output), TX_RESULT_FAIL);
        // A search backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(output.rfind(c.outputStart, 0), 0u) << output;
        EXPECT_EQ(popups.Last().title, c.title);
        // Two arguments single out the missing-file and empty-file cases. StartSim adds the serial
        // number to its own copy, so the size here is still that of the table.
        if (c.simArgs.size() == 2) {
            EXPECT_NE(output.find("File: /system/calibration/analyzer"), std::string::npos) << output;
        }
        if (c.title == "FTP Failure") { // no local folder is made for files that were not all fetched
            EXPECT_FALSE(fs::exists(local_));
        }
        EXPECT_FALSE(fs::exists(local_ + "1234567.zip"));
        EXPECT_FALSE(fs::exists(local_ + "1234567.zip.part"));
        EXPECT_FALSE(fs::exists(network_ + "1234567.zip"));
        // With the serial "../1234567", local_ + "../1234567.zip" resolves to this path beside the
        // local folder, which the checks above would not notice.
        EXPECT_FALSE(fs::exists(dir_.file("1234567.zip")));
    }
}

// The first archiver cannot be started, so a pass with the archive on the network means the
// alternative did the work.
TEST_F(FileTransferTest, TheSecondArchiverRunsWhenTheFirstIsMissing) {
    StartSim();
    settings::Set(kCalFilesArchiverKey, "/no/zip/here");
    settings::Set(kCalFilesArchiverAltKey, "zip");
    PopupResponder popups;
    popups.Yes();
    std::string output;
    EXPECT_EQ(Run(&output), TX_RESULT_PASS);
    EXPECT_TRUE(fs::exists(network_ + "1234567.zip"));
}

TEST_F(FileTransferTest, AFailedCopyToTheNetworkFailsTheStep) {
    StartSim();
    fs::create_directories(network_);
    // A folder with the archive's own name blocks the copy while the fetch and the archiving still
    // succeed, which isolates the copy failure.
    fs::create_directory(network_ + "1234567.zip"); // a folder where the archive must go
    PopupResponder popups;
    popups.Yes().Ok();
    std::string output;
    EXPECT_EQ(Run(&output), TX_RESULT_FAIL);
    EXPECT_EQ(popups.Last().title, "Copy Failure");
    EXPECT_EQ(popups.Last().text, "Unable to copy file to network.");
    EXPECT_EQ(output.rfind("Unable to copy file to network.\nError Code: ", 0), 0u) << output;
    EXPECT_NE(output.find(network_ + "1234567.zip"), std::string::npos) << output;
}

// The network folder is a share the station never creates: when it is not there (not mounted),
// the copy fails the step, with the server up or down.
TEST_F(FileTransferTest, ANetworkFolderThatIsNotThereIsNeverCreated) {
    // Removes the parent too, so creating any level of the network path would be seen by the check
    // on "net".
    fs::remove_all(dir_.file("net"));
    for (bool ftpUp : {true, false}) {
        SCOPED_TRACE(ftpUp ? "FTP server up" : "FTP server down");
        // The first round leaves an archive here; without this removal the second round's check
        // that no local folder exists would fail.
        fs::remove_all(local_);
        StartSim(ftpUp ? std::vector<std::string>{} : std::vector<std::string>{"--no-ftp"});
        PopupResponder popups;
        popups.Yes().Ok();
        std::string output;
        EXPECT_EQ(Run(&output), TX_RESULT_FAIL);
        EXPECT_FALSE(fs::exists(dir_.file("net")));
        if (ftpUp) {
            EXPECT_EQ(popups.Last().title, "Copy Failure");
            EXPECT_EQ(popups.Last().text, "Unable to copy file to network.");
            EXPECT_EQ(output.rfind("Unable to copy file to network.\nError Code: ", 0), 0u) << output;
            EXPECT_NE(output.find("The folder " + network_ + " is not there"), std::string::npos) << output;
            EXPECT_TRUE(fs::exists(local_ + "1234567.zip")); // the archive stays in the local folder
        } else {
            // With the server down the fetch fails first, so the popup names FTP and the missing
            // network folder is never reported.
            EXPECT_EQ(popups.Last().title, "FTP Failure");
            EXPECT_FALSE(fs::exists(local_));
        }
    }
}

// The same simulator refuses one password and accepts the other, so the first failure is due to
// the login and not to the server. The refused password must appear neither in the output nor in
// the popup.
TEST_F(FileTransferTest, TheFtpLoginComesFromTheSettingsAndItsPasswordIsNeverShown) {
    StartSim({"--ftp-user", "cal", "--ftp-password", "Right#Pass1"});
    settings::Set(kCalFilesFtpUserKey, "cal");
    settings::Set(kCalFilesFtpPasswordKey, "Wrong#Pass2");
    std::string output;
    {
        PopupResponder popups;
        popups.Yes().Ok();
        EXPECT_EQ(Run(&output), TX_RESULT_FAIL);
        EXPECT_EQ(output.find("Wrong#Pass2"), std::string::npos) << output;
        EXPECT_EQ(popups.Last().text.find("Wrong#Pass2"), std::string::npos);
    }
    settings::Set(kCalFilesFtpPasswordKey, "Right#Pass1");
    PopupResponder popups;
    popups.Yes();
    EXPECT_EQ(Run(&output), TX_RESULT_PASS);
}

} // namespace
