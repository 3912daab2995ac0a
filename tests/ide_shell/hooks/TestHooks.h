#pragma once
// What the copy of the environment built for the tests adds to the program:
// a fault of the kind VELIX_TEST_CRASH names, once the main window stands,
// and a report viewer that leaves what its dialog shows in the file
// VELIX_TEST_REPORT names (and closes at once when VELIX_TEST_REPORT_CLOSE
// is set). The program users run has none of this.
class CMainFrame;
class CPromptDialog;

void TestHookStarted(CMainFrame& frame);
void TestHookReportShown(CPromptDialog& dialog);
