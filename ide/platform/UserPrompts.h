#pragma once
// What code without windows needs of the user interface: a message box and a
// line in the output window. The shell installs the real ones at start-up
// (the message box is the prompt dialog); until then (and in headless tests)
// a message box answers Cancel and an output line goes to the debug log.
#include <QString>
#include <functional>

// Message-box styles and answers, numbered as the environment stores them.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = MB_ICONHAND,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// `dontAsk` is null when the box offers no "do not prompt" check box;
// otherwise the handler stores the check box's state through it.
using MessageBoxHandler = std::function<int(const QString& text, unsigned type, int* dontAsk)>;
using OutputLineHandler = std::function<void(const QString& line)>;

// Installs a handler; an empty one restores the default.
void SetMessageBoxHandler(MessageBoxHandler handler);
void SetOutputLineHandler(OutputLineHandler handler);

// Shows a message box and returns the button that closed it. With `dontAsk`
// the box offers the check box and stores its state there (0 or 1).
int ShowMessageBox(const QString& text, unsigned type, int* dontAsk = nullptr);
// Appends one line to the output window.
void AppendOutputLine(const QString& line);
