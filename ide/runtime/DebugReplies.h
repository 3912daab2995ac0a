#pragma once
// The debugger's side of the monitor link: its message codes, and readers of
// the texts the run-time monitor sends back. The readers take a text from
// another program: they never trust a count, a length or an id in it, and a
// text that breaks the form stops the reading where it breaks.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

enum DebuggerMessageCode : int {
    kMsgRemoteCrashed = 3,
    kMsgConnectSession = 1000,
    kMsgAcknowledge = 1001,
    kMsgProgramReady = 1003,
    kMsgProgramFinished = 1004,
    kMsgProgramStopped = 1012,
    kMsgFinishedAnswer = 1014,
    kMsgStopProgram = 1015,
    kMsgSetBreakpoint = 1018,
    kMsgGo = 1019,
    kMsgStepOver = 1020,
    kMsgStepInto = 1021,
    kMsgStepOut = 1022,
    kMsgBreak = 1023,
    kMsgSourceReached = 1025,
    kMsgWatchRequest = 1032,
    kMsgWatchValue = 1033,
    kMsgWatchError = 1034,
    kMsgRemoveBreakpoint = 1035,
    kMsgBreakpointReplyError = 1036,
    kMsgBreakpointError = 1037,
    kMsgProgramStatus = 1040,
    kMsgProgramStatusReply = 1041,
    kMsgStartFailed = 1050,
    kMsgBreakpointsSent = 1051,
    kMsgCallStackRequest = 1053,
    kMsgCallStackReply = 1054,
};

// Task ids above this are refused: the task array is indexed by id.
constexpr int32_t kMaxTaskId = 65535;

// One task of the debugged program; `id` equals its index in the task
// array, -1 marks an index nobody reported.
struct DebugTask {
    int32_t id = -1;
    int32_t state = 2;  // 0 running, 1 waiting, 2 not started
    int32_t file = -1;  // project entry of the current position; -1 none
    int32_t line = -1;  // 0-based

    bool operator==(const DebugTask& other) const {
        return id == other.id && state == other.state && file == other.file && line == other.line;
    }
};

// The first reply of a session (program ready): program name, source file
// and its checksum. False when the part after the last double quote does not
// hold two numbers.
struct StartReply {
    QString program;
    QString file;
    uint32_t checksum = 0;
};
bool ParseStartReply(const QString& text, StartReply& reply);

// A source the program reached: the quoted file and the checksum after the
// last blank (0, not compared, when there is none).
void ParseSourceReached(const QString& text, QString& file, uint32_t& checksum);

// The stop message. `locate` gives the project entry of a file named in it.
// The tasks are stored as they are read; false when the text breaks its
// form, with the tasks read until then kept.
struct StopReport {
    QString hitList;
    QList<DebugTask> tasks;
};
bool ParseStopText(const QString& text, const std::function<int(const QString& file)>& locate, StopReport& report);
// Stores a task at the index of its id, growing the array as needed.
void StoreTask(QList<DebugTask>& tasks, const DebugTask& task);

// A watched expression's value (1033) or error (1034): the pane row and the
// value text. False when the text does not begin with a row number.
struct WatchReply {
    int row = -1;
    QString value;
    // The value split at its bars, when it begins with one; empty otherwise.
    QStringList fields;
};
bool ParseWatchReply(const QString& text, bool error, WatchReply& reply);
// Values with more fields than this stay in one column.
constexpr int kMaxWatchFields = 64;

// A breakpoint error (1036, 1037): the breakpoint id and the monitor's text.
// False when the text does not begin with two numbers.
bool ParseBreakpointError(const QString& text, int& id, QString& message);

// The ids of a stop's hit list, in order. `complete` is false when a word
// that is no number ended the list (no report is shown then).
QList<int> ParseHitList(const QString& hitList, bool& complete);

// One frame of a call-stack reply.
struct CallStackFrame {
    QString function;
    QString file;
    QString line;

    bool operator==(const CallStackFrame& other) const {
        return function == other.function && file == other.file && line == other.line;
    }
};
QList<CallStackFrame> ParseCallStack(const QString& text);
