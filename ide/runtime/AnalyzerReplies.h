#pragma once
// The texts the run-time monitor sends to the analyzers and the requests
// the analyzers send back: the message codes, and readers that take each
// reply apart without trusting it. A reader that fails leaves its result
// unusable and the caller drops the reply.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum AnalyzerMessageCode : int {
    kAnlRemoteCrashed = 3,
    kAnlStartPerformance = 2002,
    kAnlError = 2003,
    kAnlAnalysisReady = 2004,
    kAnlListingLines = 2005,
    kAnlListingLinesReply = 2006,
    kAnlStopSession = 2007,
    kAnlTaskList = 2008,
    kAnlTaskListReply = 2009,
    kAnlTraceList = 2010,
    kAnlTraceListReply = 2011,
    kAnlOpenTrace = 2012,
    kAnlOpenTraceReply = 2013,
    kAnlTraceLines = 2014,
    kAnlTraceLinesReply = 2015,
    kAnlOpenSource = 2016,
    kAnlOpenSourceReply = 2017,
    kAnlSourceLines = 2018,
    kAnlSourceLinesReply = 2019,
    kAnlSourceJump = 2020,
    kAnlSourceJumpReply = 2021,
    kAnlSourceMarks = 2022,
    kAnlSourceMarksReply = 2023,
    kAnlTraceDetails = 2024,
    kAnlTraceDetailsReply = 2025,
    kAnlTraceJump = 2026,
    kAnlTraceJumpReply = 2027,
    kAnlListingJump = 2028,
    kAnlListingJumpReply = 2029,
    kAnlOpenListing = 2030,
    kAnlOpenListingReply = 2031,
    kAnlTraceMarks = 2032,
    kAnlTraceMarksReply = 2033,
    kAnlSourceMarksRefresh = 2034,
    kAnlBuildJumpInfo = 2035,
    kAnlJumpInfoProgress = 2036,
    kAnlStartCorrectness = 2037,
    kAnlErrorsReport = 2038,
    kAnlErrorsReportReply = 2039,
    kAnlFullErrorsTable = 2040,
    kAnlFullErrorsTableReply = 2041,
    kAnlCorrectnessFailed = 2042,
    kAnlCorrectnessReady = 2043,
    kAnlOpenCallStack = 2044,
    kAnlOpenCallStackReply = 2045,
};

// The analyzer view kinds.
enum AnalyzerViewKind : int {
    kViewListing = 1,
    kViewTrace = 2,
    kViewSource = 3,
    kViewErrorsReport = 4,
    kViewFullErrorsTable = 5,
    kViewCallStack = 6,
};

// A task or trace list: a decimal count and that many quoted names. Only the
// names that are there are listed (a list cut short gives fewer).
QStringList ParseNameList(const QString& text);

// An open-view reply of kinds 1 to 3: the listing's line count (negative: no
// listing), its number and the name (which may hold blanks).
struct OpenViewReply {
    int lineCount = 0;
    int number = 0;
    QString name;
};
std::optional<OpenViewReply> ParseOpenViewReply(const QString& text);

// Lines, marks and details replies: the quoted name, two numbers and the
// rest after the blank that follows them.
struct LinesReply {
    QString name;
    int first = 0;
    int count = 0;
    QString rest;
};
std::optional<LinesReply> ParseLinesReply(const QString& text);

// A jump's points: the head place and the entries with their lines.
struct PointEntry {
    QString file;
    QList<int> lines;
};
struct PointListReply {
    QString name;  // the head place
    int line = 0;
    int entryKind = 0;  // the view kind of the entries' places
    QList<PointEntry> entries;
};
std::optional<PointListReply> ParsePointListReply(const QString& text);
// The view kind the head code of a point list gives its entries; 0 for a
// code that names none.
int ViewKindOfPointCode(int code);

// A decimal number at the start (after blanks), as "%d" reads it.
std::optional<int> ScanLeadingInt(const QString& text);

// The correctness analyzer's reports. A text that is not empty but has no
// double quote says that there were no errors.
bool IsNoErrorsText(const QString& text);
struct ErrorsReportRow {
    QString name;
    std::optional<int> errors;
    std::optional<int> processes;
    std::optional<int> sources;
};
QList<ErrorsReportRow> ParseErrorsReport(const QString& text);

struct ErrorOccurrence {
    std::optional<int> process;
    std::optional<double> time;
    std::optional<int> source;
    std::optional<int> event;
    QString place;
    QString function;
};
struct ErrorGroup {
    QString name;
    QString details;
    QList<ErrorOccurrence> occurrences;
};
QList<ErrorGroup> ParseFullErrorsTable(const QString& text);

// "%s.%d.trc": the trace file of one process of a task.
QString TraceFileName(const QString& task, int process);
