// The connect step: address panel, link, log-in, the instrument's safe state and the check
// that the serial number stored in the instrument is the one on the unit.
#include "communication_calibration.h"
#include "kora_calibration.h"
#include "kora_calibration_internal.h"
#include "shell.h"

#include "settings/settings.h"
#include "tcp/tcpsupp.h"
#include "ui/userint.h"
#include "util/build_profile.h"
#include "util/utility.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Controls of the address panel (panel 2 of "setupv13.uir"): the four parts of the IPv4
// address in the order they are joined, and its button.
constexpr int kAddressPanel = 2;
constexpr int kAddressParts[] = {4, 6, 5, 3};
constexpr int kAddressPartMax = 11;
constexpr double kConnectSettle = 5.0;
constexpr double kSerialWait = 0.5;
constexpr int kCorrectionMax = 9;
constexpr const char *kCancelledSerial = "99999999";
constexpr const char *kConnectFailed = "Failed to connect to UUT";

constexpr const char *kSerialNotSet =
    "The UUT's internal serial number is not set!!\n\nSet it using the following steps.\n\n"
    "     1. On the UUT press Mode, 7, 3.\n     2. Enter the UUT's serial number.\n"
    "        Do not enter M in front of the number.\n     3. Click on OK when complete.";
constexpr const char *kSerialMismatch =
    "The scanned and internally read serial #s\ndo not match!!!\n\n"
    "Scanned:  %s\nInternal: %i\n\nManually enter the correct number in the "
    "response box.\nOmit the M.\n";

void CopyText(char *target, size_t size, const std::string &text) {
    std::snprintf(target, size, "%s", text.c_str());
}

// One part of a dotted IPv4 address: 1 to 3 digits, at most 255.
bool IsAddressPart(const std::string &part) {
    if (part.empty() || part.size() > 3)
        return false;
    for (unsigned char c : part)
        if (!std::isdigit(c))
            return false;
    return std::stoi(part) <= 255;
}

bool AllDigits(const std::string &text) {
    if (text.empty())
        return false;
    for (unsigned char c : text)
        if (!std::isdigit(c))
            return false;
    return true;
}

// The four fields start from the address the station knows.
void FillAddressPanel(int panel) {
    std::string address = serverName;
    for (int control : kAddressParts) {
        size_t point = address.find('.');
        SetCtrlVal(panel, control, address.substr(0, point).c_str());
        address = point == std::string::npos ? std::string() : address.substr(point + 1);
    }
}

// The internal serial number as the instrument reports it.
int ReadInternalSerial() {
    query_uut(handle, &want_measurement, "ZUL_options ser", kSerialWait);
    return Meas_index;
}

std::string FormatInternal(int internal) {
    char text[32];
    std::snprintf(text, sizeof text, IsLegacyBuild() ? "M%i" : "%i", internal);
    return text;
}

// Asks for the correct serial number until the operator gives digits and confirms them;
// writes them into the instrument. Returns false when the operator said No.
bool CorrectSerial(int internal) {
    char prompt[512];
    std::snprintf(prompt, sizeof prompt, kSerialMismatch, gUUTNum, internal);
    std::string answer;
    if (PromptPopup("Serial Number Entry", prompt, &answer, kCorrectionMax) != 0)
        return false; // a cancelled prompt changes nothing; the comparison repeats
    if (!AllDigits(answer)) {
        MessagePopup("Serial Number Entry", "Enter the serial number as digits only.");
        return false;
    }
    std::string question = "Write S/N " + answer + " to UUT?";
    if (ConfirmPopup("Confirm Entry", question.c_str()) != 1)
        return false;
    CopyText(UUT, sizeof UUT, IsLegacyBuild() ? "M" + answer : answer);
    CopyText(gUUTNum, sizeof gUUTNum, UUT);
    std::string command = "ZUL_options ser " + answer;
    transmit_uut(handle, command.c_str());
    ProcessSystemEvents();
    Delay(kSerialWait);
    ProcessSystemEvents();
    return true;
}

void CheckSerialNumber() {
    int internal = ReadInternalSerial();
    while (internal == 0) {
        MessagePopup("Serial Number Entry", kSerialNotSet);
        internal = ReadInternalSerial();
    }
    while (FormatInternal(internal) != UUT) {
        if (CorrectSerial(internal))
            internal = ReadInternalSerial();
    }
}

// Shows the address panel until the operator commits it; false when it cannot be loaded.
bool AskAddress() {
    Start_UP_Panel = LoadPanel(0, CalPanelFile(kAddressPanelFile).c_str(), kAddressPanel);
    if (Start_UP_Panel < 0) {
        std::string text = std::string("Cannot load the panel file \"") + kAddressPanelFile +
                           "\": " + UILErrorString(Start_UP_Panel) + "\n" + UILLastErrorDetail();
        MessagePopup("error Message", text.c_str());
        Start_UP_Panel = 0;
        return false;
    }
    FillAddressPanel(Start_UP_Panel);
    DisplayPanel(Start_UP_Panel);
    RunUserInterface();
    DiscardPanel(Start_UP_Panel);
    Start_UP_Panel = 0;
    return true;
}

} // namespace

int Start_Return(int panel, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    std::string parts[4];
    for (int i = 0; i < 4; ++i) {
        char text[kAddressPartMax + 1] = "";
        GetCtrlVal(panel, kAddressParts[i], text);
        parts[i] = text;
        if (!IsAddressPart(parts[i])) {
            MessagePopup("error Message", "Enter each part of the UUT's address as a number from 0 to 255.");
            return 0;
        }
    }
    std::snprintf(serverName, sizeof serverName, "%s.%s.%s.%s", parts[0].c_str(), parts[1].c_str(),
                  parts[2].c_str(), parts[3].c_str());
    QuitUserInterface(0);
    return 0;
}

void GetUUTNum() {
    if (RunAllTests != 0)
        return;
    if (GetUUTInformationDialog(gUUTNum) == 1)
        CopyText(gUUTNum, sizeof gUUTNum, kCancelledSerial);
}

void Network_Connect(TXTestData *data, TXTestError *) {
    if (serverName[0] == '\0')
        LoadUutLinkSettings();
    if (!AskAddress()) {
        data->result = TX_RESULT_FAIL;
        SetOutputText(data, kConnectFailed);
        return;
    }
    // A link still open from an earlier run is closed, so that none of its replies can
    // answer a query of the new one.
    if (handle != 0)
        drop_uut(handle);
    handle = 0;
    if (ConnectToTCPServer(&handle, UutPort(), serverName, ClientCallback, nullptr, 5000) < 0) {
        handle = 0;
        MessagePopup("error Message", kConnectFailed);
        data->result = TX_RESULT_FAIL;
        SetOutputText(data, kConnectFailed);
        return;
    }
    Delay(kConnectSettle);
    ProcessSystemEvents();
    init_comm(handle);
    init_uut(handle);

    GetUUTNum();
    CopyText(UUT, sizeof UUT, gUUTNum);
    Delay(kConnectSettle);
    ProcessSystemEvents();

    if (!IsSpecialOperator())
        CheckSerialNumber();
    ProcessSystemEvents();
    data->result = TX_RESULT_PASS;
}
