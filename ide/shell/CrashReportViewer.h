#pragma once
// The viewer of a crash report: the program started again with
// kCrashReportOption reads the report of the environment that failed from
// its standard input and shows it in the prompt dialog (stop icon, OK), from
// which the user copies it. It runs in a process of its own, so the dialog
// never runs inside the failed process's signal handler.
#include <functional>

class CPromptDialog;

// Shows the report and returns the exit code once the user closed it;
// `onShown`, when given, is called once the dialog is on the screen.
int RunCrashReportViewer(int& argc, char** argv, const std::function<void(CPromptDialog& dialog)>& onShown = {});
