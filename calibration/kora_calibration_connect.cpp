// The connect step: address panel, link, log-in, the instrument's safe state and the check
// that the serial number stored in the instrument is the one on the unit.
#include "abortable_wait.h"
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
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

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
constexpr const char *kSerialQuery = "ZUL_options ser";
constexpr const char *kLogInFailed = "The link to the UUT was lost during the log-in.";
constexpr const char *kSerialNotSetFailure = "The UUT's internal serial number is not set.";
constexpr const char *kSerialCancelled = "The serial number check was cancelled by the operator.";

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

// The connect's popup: what failed and why, with the address tried.
std::string ConnectFailure(int status) {
    std::string cause;
    switch (status) {
    case kTCP_ConnectFailed:
        cause = "the connection was refused or the address cannot be reached";
        break;
    case kTCP_TimedOut:
        cause = "no answer within 5 seconds (timed out)";
        break;
    case kTCP_HostNotFound:
        cause = "the address is not valid";
        break;
    default:
        cause = GetTCPErrorString(status);
        break;
    }
    return std::string(kConnectFailed) + "\n\nAddress " + serverName + ", port " + std::to_string(UutPort()) +
           ": " + cause + ".";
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

// The internal serial number as the instrument reports it; false, with a message naming the
// query, when no whole reply holding one number came (a garbled reply is no serial number 0).
bool ReadInternalSerial(int *internal, std::string *error) {
    std::vector<double> numbers;
    *error = QueryNumbers(&want_measurement, kSerialQuery, kSerialWait, 1, &numbers);
    if (!error->empty())
        return false;
    if (numbers.size() != 1 || numbers[0] != std::floor(numbers[0]) || numbers[0] < 0 ||
        numbers[0] > std::numeric_limits<int>::max()) {
        *error = std::string("The instrument's reply to \"") + kSerialQuery + "\" is no serial number: \"" +
                 LastUutReply().substr(0, LastUutReply().find_first_of("\r\n")) + "\".";
        return false;
    }
    *internal = static_cast<int>(numbers[0]); // Meas_index, as the reply's one parse gave it
    return true;
}

std::string FormatInternal(int internal) {
    return InternalSerialText(internal, IsLegacyBuild());
}

enum class Correction { AskAgain, Written, Cancelled, Failed };

// Asks for the correct serial number; once the operator gives digits and confirms them, writes
// them into the instrument. Cancel on the prompt ends the check; a write that fails is Failed,
// with its message in *error.
Correction CorrectSerial(int internal, std::string *error) {
    char prompt[512];
    std::snprintf(prompt, sizeof prompt, kSerialMismatch, gUUTNum, internal);
    std::string answer;
    if (PromptPopup("Serial Number Entry", prompt, &answer, kCorrectionMax) != 0)
        return Correction::Cancelled;
    if (!AllDigits(answer)) {
        MessagePopup("Serial Number Entry", "Enter the serial number as digits only.");
        return Correction::AskAgain;
    }
    std::string question = "Write S/N " + answer + " to UUT?";
    if (ConfirmPopup("Confirm Entry", question.c_str()) != 1)
        return Correction::AskAgain;
    CopyText(UUT, sizeof UUT, IsLegacyBuild() ? "M" + answer : answer);
    CopyText(gUUTNum, sizeof gUUTNum, UUT);
    if (!SendCommand(std::string(kSerialQuery) + " " + answer, error))
        return Correction::Failed;
    ProcessSystemEvents();
    Delay(kSerialWait);
    ProcessSystemEvents();
    return Correction::Written;
}

// The serial-number check: "" when the instrument holds the unit's serial number, otherwise
// why the step fails (a query without a usable reply, a write that failed, or the operator's
// Cancel in one of the two loops).
std::string CheckSerialNumber() {
    int internal = 0;
    std::string error;
    if (!ReadInternalSerial(&internal, &error))
        return error;
    while (internal == 0) {
        if (GenericMessagePopup("Serial Number Entry", kSerialNotSet, "OK", "Cancel", nullptr, nullptr, 0,
                                VAL_GENERIC_POPUP_BTNS_CENTER, VAL_GENERIC_POPUP_BTN1, VAL_GENERIC_POPUP_BTN1,
                                VAL_GENERIC_POPUP_BTN2) != VAL_GENERIC_POPUP_BTN1)
            return kSerialNotSetFailure;
        if (!ReadInternalSerial(&internal, &error))
            return error;
    }
    while (FormatInternal(internal) != UUT) {
        switch (CorrectSerial(internal, &error)) {
        case Correction::AskAgain:
            break;
        case Correction::Cancelled:
            return kSerialCancelled;
        case Correction::Failed:
            return error;
        case Correction::Written:
            if (!ReadInternalSerial(&internal, &error))
                return error;
            break;
        }
    }
    return {};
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
    CenterPanelOverMainWindow(Start_UP_Panel);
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
    int parts[4] = {};
    for (int i = 0; i < 4; ++i) {
        char text[kAddressPartMax + 1] = "";
        GetCtrlVal(panel, kAddressParts[i], text);
        if (!IsAddressPart(text)) {
            MessagePopup("error Message", "Enter each part of the UUT's address as a number from 0 to 255.");
            return 0;
        }
        parts[i] = std::stoi(text);
    }
    // Built from the numbers, not the typed text: the resolver reads a part with a leading
    // zero ("010") as octal.
    std::snprintf(serverName, sizeof serverName, "%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
    QuitUserInterface(0);
    return 0;
}

int Start_Abort_Watch(int, int, int event, void *, int, int) {
    if (event == EVENT_TIMER_TICK && RunAbortRequested())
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
    if (RunAbortRequested()) // the operator aborted the run while the panel was open
        return FailAborted(data);
    // A link still open from an earlier run is closed, so that none of its replies can
    // answer a query of the new one.
    if (handle != 0)
        drop_uut(handle);
    handle = 0;
    if (const int status = ConnectToTCPServer(&handle, UutPort(), serverName, ClientCallback, nullptr, 5000);
        status < 0) {
        handle = 0;
        MessagePopup("error Message", ConnectFailure(status).c_str());
        data->result = TX_RESULT_FAIL;
        SetOutputText(data, kConnectFailed);
        return;
    }
    Delay(kConnectSettle);
    ProcessSystemEvents();
    if (init_comm(handle) != 0 || init_uut(handle) != 0)
        return FailStep(data, kLogInFailed);

    GetUUTNum();
    CopyText(UUT, sizeof UUT, gUUTNum);
    Delay(kConnectSettle);
    ProcessSystemEvents();

    if (!IsSpecialOperator()) {
        if (std::string problem = CheckSerialNumber(); !problem.empty())
            return FailStep(data, problem);
    }
    ProcessSystemEvents();
    data->result = TX_RESULT_PASS;
}
