#pragma once
// The environment's one analyzer client, for the analysis mode. Over the
// link to the run-time monitor it runs analyzer sessions on the tool
// runner's worker: the performance analysis of a task (its settings asked
// for in a sheet first), the viewing of a stored trace, the building of the
// jump information between sources and traces, and the correctness analysis
// with its two reports. The monitor's answers become analysis views: remote
// listings, the program's own sources, report tables and the points of a
// jump in the output window.
//
// Threads: the session's receive loop runs on the worker and passes the
// replies that belong to views to the main frame as posted messages; the
// view operations (FindAnalyzerView, GoToLocation, the On*Reply handlers,
// the SendView* requests) run on the user-interface thread and send on the
// same link. The flags are atomic; the texts are guarded.
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "project/JobKind.h"
#include "project/PrjConfiguration.h"
#include "runtime/AnalyzerReplies.h"

class CSimpleDocument;
class CSourceDocument;
class CTableDocument;
class CVelixDocument;
class DebuggerLink;

class CAnalyzer {
public:
    // What the analyzer asks of the windows around it; each may stay empty.
    struct Hooks {
        // The settings sheets before a performance or correctness analysis,
        // over the tasks the monitor named; `settings` comes in as the
        // analysis settings to show and goes out as the user left them.
        // False on Cancel. Called from the worker; they run the sheet on
        // the user-interface thread.
        std::function<bool(const QStringList& tasks, AnalysisSettings& settings)> runPerformanceSheet;
        std::function<bool(const QStringList& tasks, AnalysisSettings& settings)> runCorrectnessSheet;
        // The trace chooser over names that exist only on the monitor's
        // side; `defaultName` comes in as the default and goes out as the
        // user left it; `chosen` is the name picked. False on Cancel. Called
        // from the worker and from the user-interface thread.
        std::function<bool(const QStringList& names, QString& defaultName, QString& chosen)> chooseRemoteFile;
        // Whether an interval is marked in an open analysis view (the
        // intervals the analyzer's options list).
        std::function<bool(const CAnalyzerInterval& interval)> isIntervalMarked;
        // Posts a message to the main frame (PostToMainFrame by default).
        std::function<void(int message, qintptr wParam, const std::optional<QString>& text)> post;
        // The status bar's progress, 0 to 100 (0 clears it).
        std::function<void(int percent)> progress;
        // Runs work on the user-interface thread (CallOnUi by default).
        std::function<void(const std::function<void()>& work)> onUi;

        // The open documents, sources and tables, in the templates' order.
        std::function<QList<CSimpleDocument*>()> documents;
        // A new untitled document of the source or the table template, shown.
        std::function<CSimpleDocument*(bool table)> newDocument;
        // The document's first view comes to the front.
        std::function<void(CSimpleDocument& document)> activate;
        // The first view selects the line (caret at its start).
        std::function<void(CSimpleDocument& document, int line)> selectLine;
        // Opens a file with the line selected.
        std::function<CSimpleDocument*(const QString& path, int line)> openSourceAt;
        // The workspace's locator of a project source: 0 the file matches,
        // 1 modified in an editor, 2 checksum differs, 3 no such entry.
        std::function<int(const QString& name, int& index, uint32_t checksum)> locateProjectSource;
        // A report table's first view: filtered by the text in the column
        // (full errors table), or cleared with the row of the text made
        // current (errors report), or cleared (column < 0); then activated
        // when `activate` is set.
        std::function<void(CTableDocument& table, int kind, int column, const QString& text, bool activate)> showReport;
        // Every view of one document, or of all (null), is updated.
        std::function<void(int hint, CSimpleDocument* document)> updateViews;
    };

    CAnalyzer();
    Hooks& GetHooks() { return hooks_; }
    void SetLink(DebuggerLink* link) { link_ = link; }

    // ---- The session (Analysis menu) ----
    bool CanStartSession() const;
    bool CanStopSession() const;
    // Starts the job's session, or sends its request in the open session;
    // `line` is the line the next opened view shows. False when a start or
    // send failed.
    bool StartJob(ToolJobKind job, int line);
    // The worker's body for the analyzer jobs.
    void SessionProc(ToolJobKind job);
    void StopSession();
    void BuildJumpInfo();
    // The session's end: nothing of it is kept (the views stay).
    void Reset();

    bool IsInSession() const { return inSession_; }
    bool IsCorrectnessMode() const { return correctnessMode_; }
    int GetJumpInfoState() const { return jumpInfoState_; }
    int GetPendingLine() const { return pendingLine_; }
    int GetReportColumn() const { return reportColumn_; }
    QString GetTaskName() const;
    void SetTaskName(const QString& name);
    QString GetTraceBaseName() const;
    void SetTraceBaseName(const QString& name);
    // Negative: the trace base name (the open project's first); otherwise
    // the trace of that process of the task under analysis.
    QString GetTraceFileName(int process);

    // ---- The views (user-interface thread) ----
    CSimpleDocument* FindAnalyzerView(int kind, const QString& name, bool create, int number);
    void GoToLocation(const QString& name, int line, int kind);
    void RestoreReportView(int kind, int column, const QString& text);
    void SendViewRange(int first, int count, CSourceDocument& document, bool marks);
    void SendViewLine(int head, CSourceDocument& document);
    void SendViewPosition(CSourceDocument& document, int line, int mark);
    void OnOpenViewReply(int kind, const QString& text);
    void OnLineValuesReply(int kind, const QString& text);
    void OnPointListReply(int kind, const QString& text);
    void OnInsertLinesReply(int kind, const QString& text);
    void OnLineValuesRefreshReply(int kind, const QString& text);
    void OnErrorsTableReply(int kind, const QString& text);

    // The reports' tables from their texts; the columns are made when the
    // table does not have the report's.
    static void FillErrorsReport(CTableDocument& table, const QString& text);
    static void FillFullErrorsTable(CTableDocument& table, const QString& text);

    // The handler of the session's messages, public for the session's tests.
    bool ReceiveAndDispatch();

private:
    CVelixDocument* FindReplyView(int kind, const QString& text, LinesReply& reply);
    void Post(int message, int kind, const std::optional<QString>& text = {}) const;
    void OnUi(const std::function<void()>& work) const;
    bool SendOrReport(int code, const std::optional<QString>& text);
    // The request a job makes in an open session.
    bool SendJobRequest(ToolJobKind job);
    bool OnTaskList(const QString& text);
    bool OnTraceList(const QString& text);
    bool StartPerformance(const QStringList& tasks);
    bool StartCorrectness(const QStringList& tasks);
    bool OnCorrectnessReady();
    void OnCorrectnessFailed(const QString& text);
    void OnJumpInfoProgress(const QString& text);
    void ShowError(const QString& text) const;
    // The sessions' documents lose what their analysis gave them.
    void ClearSourceMarks(bool onlyTraceAndSource);
    // Chooses a name with the trace chooser; the default becomes the trace
    // base name whatever the answer.
    bool ChooseRemoteFile(const QStringList& names, QString& chosen);

    Hooks hooks_;
    DebuggerLink* link_ = nullptr;
    std::atomic<bool> inSession_{false};
    std::atomic<bool> correctnessMode_{false};
    std::atomic<int> pendingLine_{0};
    std::atomic<int> reportColumn_{-1};
    std::atomic<int> jumpInfoState_{0};
    // Task and trace lists asked for and not yet answered: a list the
    // monitor sends unasked opens no sheet.
    std::atomic<int> listsAsked_{0};
    std::atomic<bool> sendFailed_{false};
    mutable std::mutex mutex_;  // the texts below
    QString reportText_;
    QString taskName_;
    QString traceBaseName_;
};

CAnalyzer& GetAnalyzer();
