/* The operator's calibration run (AutoRun) and the helpers around it: abort endings, elapsed time,
 * menu dimming, unloading and the self-test entry points. */
#ifndef SHELL_CALIBRATION_RUN_H
#define SHELL_CALIBRATION_RUN_H

#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* When either is 1 the run skips the serial dialog (self-test runs). */
extern int Self_Test;
extern int Burn_In;
/* Start time of the current (or last) calibration run. */
extern time_t StartTimeGlobal;

void AbortAutoRun(int bufId, int lastResult);
/* 1 when the top-level sequence is one of the calibration sequence files and stands at step 1. */
int Calibration_Abort(void);
void TestElapsedTime(time_t start);

/* Entry points reached by name only. */
void AbortTest(void);
void RunSelftest_Single(void);
int RunSelftest_Combine(int kind);
int AbortOpt(void);

#ifdef __cplusplus
}

#include <string>

namespace shell {
// Station setting: the folder that receives the copies of the test reports; without it,
// "Test Report" under the station root.
inline constexpr const char *kTestReportFolderKey = "shell.test_report_folder";
std::string TestReportFolder();
// Seconds as "HH:MM:SS".
std::string ElapsedText(long seconds);
// A serial the run accepts: not empty, only the digits 0-9 and the letters A-Z.
bool SerialAccepted(const std::string &serial);
// The copy's path in folder: serial.rpt, else the first free serial_1.rpt .. serial_99.rpt,
// else serial_99.rpt (overwritten).
std::string ReportCopyTarget(const std::string &folder, const std::string &serial);
// The abort button while a step of the calibration run executes asks the operator at once: true
// when the abort goes ahead (Yes, or no step of the run executes: the run asks between steps),
// false after No, which leaves the step to go on as if Abort had not been pressed.
bool AbortOfRunningStepConfirmed();
} // namespace shell
#endif

#endif
