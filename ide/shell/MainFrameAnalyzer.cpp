// The main frame's side of the analyzers: the analyzer tied to the monitor
// link, the documents, the output window and the navigation history; its
// sheets and the trace chooser; the Analysis menu's commands; and the
// replies its session posts for the views.
#include <QThread>

#include "editors/NavigateHistory.h"
#include "editors/TableViewState.h"
#include "editors/VelixDocument.h"
#include "editors/VelixTableDoc.h"
#include "editors/views/TableView.h"
#include "platform/Messages.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "project/views/PrjSettingsSheet.h"
#include "project/views/VelixEditView.h"
#include "res/CommandTable.h"
#include "runtime/Analyzer.h"
#include "runtime/MonitorConnection.h"
#include "runtime/MonitorDebuggerLink.h"
#include "runtime/views/AnalysisSheet.h"
#include "runtime/views/RemoteFileOpenDialog.h"
#include "shell/ChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/SettingsFile.h"
#include "shell/VelixApp.h"
#include "shell/VelixStatusBar.h"
#include "shell/WorkspaceManager.h"

namespace {

// Runs `work` on the frame's thread and waits for it.
void OnFrameThread(const std::function<void()>& work) { CallOnUi(work); }

// The text of a reply message, or an empty one.
QString MessageText(FrameMessage& message) {
    // The pointer takes the text out of the message and frees it on return, so the caller gets a
    // copy. A message that carries no text gives an empty string instead of a null dereference.
    const std::unique_ptr<QString> text = message.TakeText();
    return text ? *text : QString();
}

}  // namespace

// Fills the hook tables of the analyzer, the documents, the table views, the output window, the
// monitor connection and the tool runner with lambdas. Those that capture this need the frame to
// be alive when they are called. Three ways of calling are used: sheets and dialogs run on the
// frame's thread while the caller waits, progress and clean-up are queued there without waiting,
// and the rest run on whichever thread calls the hook.
void CMainFrame::ConnectAnalyzer() {
    CAnalyzer& analyzer = GetAnalyzer();
    analyzer.SetLink(&GetMonitorDebuggerLink());
    CAnalyzer::Hooks& hooks = analyzer.GetHooks();
    // The wait matters here: the inner lambda writes to accepted and settings by reference, and
    // both belong to the calling side, so a queued call could write to them after they are gone.
    hooks.runPerformanceSheet = [this](const QStringList& tasks, AnalysisSettings& settings) {
        bool accepted = false;
        OnFrameThread(
            [&] { accepted = CAnalysisSheet::Run(false, ProjectSettingsContext(false), tasks, settings, this); });
        return accepted;
    };
    hooks.runCorrectnessSheet = [this](const QStringList& tasks, AnalysisSettings& settings) {
        bool accepted = false;
        OnFrameThread(
            [&] { accepted = CAnalysisSheet::Run(true, ProjectSettingsContext(false), tasks, settings, this); });
        return accepted;
    };
    // defaultName goes both ways: it seeds the dialog and takes back the dialog's default
    // afterwards. It and chosen are written even when the dialog is cancelled, so only the result
    // tells whether the choice counts.
    hooks.chooseRemoteFile = [this](const QStringList& names, QString& defaultName, QString& chosen) {
        bool accepted = false;
        OnFrameThread([&] {
            CRemoteFileOpenDialog dialog(this);
            dialog.names = names;
            if (!defaultName.isEmpty())
                dialog.SetDefaultName(defaultName);
            accepted = dialog.exec() == QDialog::Accepted;
            defaultName = dialog.GetDefaultName();
            chosen = dialog.chosenName;
        });
        return accepted;
    };
    hooks.isIntervalMarked = [](const CAnalyzerInterval& interval) {
        return ProjectSettingsContext(false).isMarked(interval);
    };
    // Queued so that the reporting thread does not wait for the status bar. percent is captured by
    // value because the caller has moved on by the time it is shown. Any value of 0 or less ends
    // the display: 40 shows 40, 0 stops it.
    hooks.progress = [this](int percent) {
        QMetaObject::invokeMethod(
            this,
            [this, percent] {
                if (percent > 0)
                    statusBar_->SetProgress(percent);
                else
                    statusBar_->StopProgress();
            },
            Qt::QueuedConnection);
    };
    hooks.documents = [this] {
        QList<CSimpleDocument*> documents;
        for (CChildFrame* child : GetChildren())
            documents.append(&child->GetDocument());
        return documents;
    };
    // Ownership passes to AddChild, which leaves the local pointer empty, so the result has to be
    // read back from the new window. Without a window the answer is null.
    hooks.newDocument = [this](bool table) -> CSimpleDocument* {
        std::unique_ptr<CSimpleDocument> document;
        if (table)
            document = std::make_unique<CVelixTableDoc>();
        else
            document = std::make_unique<CVelixDocument>();
        CChildFrame* child = AddChild(std::move(document));
        return child ? &child->GetDocument() : nullptr;
    };
    hooks.activate = [this](CSimpleDocument& document) { ActivateDocument(document); };
    hooks.selectLine = [](CSimpleDocument& document, int line) {
        // The workspace manager's hook is looked up at each call, so it may be set after this one.
        // While it is unset, nothing is selected.
        const auto& select = GetWorkspaceManager().GetHooks().selectLines;
        if (select)
            select(document, line, line);
    };
    hooks.openSourceAt = [](const QString& path, int line) { return GetWorkspaceManager().OpenSourceAt(path, line); };
    hooks.locateProjectSource = [](const QString& name, int& index, uint32_t checksum) {
        return GetWorkspaceManager().LocateProjectSource(name, index, checksum);
    };
    hooks.showReport = [this](CTableDocument& table, int kind, int column, const QString& text, bool activate) {
        ShowReport(table, kind, column, text, activate);
    };
    hooks.updateViews = [](int hint, CSimpleDocument* document) {
        GetWorkspaceManager().BroadcastUpdate(hint, document);
    };

    // The documents' analysis views ask the analyzer.
    CVelixDocument::Hooks& documents = CVelixDocument::GetHooks();
    documents.sendViewRange = [](int first, int count, CVelixDocument& document, bool marks) {
        GetAnalyzer().SendViewRange(first, count, document, marks);
    };
    documents.sendViewLine = [](int head, CVelixDocument& document) { GetAnalyzer().SendViewLine(head, document); };
    documents.sendViewPosition = [](CVelixDocument& document, int line, int mark) {
        GetAnalyzer().SendViewPosition(document, line, mark);
    };
    documents.goToLocation = [](const QString& name, int line, int kind) {
        GetAnalyzer().GoToLocation(name, line, kind);
    };
    documents.jumpInfoState = [] { return GetAnalyzer().GetJumpInfoState(); };
    documents.buildJumpInfo = [] { GetAnalyzer().BuildJumpInfo(); };
    // Gives the address of the stored answer, not a copy, so the reader sees the setting as it is
    // at that moment.
    documents.jumpInfoPreference = [] { return &GetSettings().analyzer.jumpInfoAnswer; };

    // The mode is read once, here; this line does not follow a later change of it.
    CVelixEditView::SetAnalysisMode(!app_.IsDevelopmentMode());
    CVelixTableView::AnalyzerHooks& reports = CVelixTableView::GetAnalyzerHooks();
    reports.restoreReportView = [](int kind, int column, const QString& text) {
        GetAnalyzer().RestoreReportView(kind, column, text);
    };
    reports.goToLocation = [](const QString& name, int line, int kind) {
        GetAnalyzer().GoToLocation(name, line, kind);
    };
    reports.traceFileName = [](int process) { return GetAnalyzer().GetTraceFileName(process); };

    GetOutputWindowManager().GetHooks().analyzerGoToLocation = [](const QString& file, int line, int kind) {
        GetAnalyzer().GoToLocation(file, line, kind);
    };
    GetNavigateHistory().SetShowPlace([](const CNavigateHistory::CNavigate& place) {
        if (place.kind == kViewErrorsReport || place.kind == kViewFullErrorsTable)
            GetAnalyzer().RestoreReportView(place.kind, place.line, place.text);
        else
            GetAnalyzer().GoToLocation(place.text, place.line, place.kind);
    });

    // What a session leaves behind.
    CMonitorConnection::Hooks& connection = GetMonitorConnection().GetHooks();
    // Resets at once on the calling thread, while the two clean-ups below are queued and may run
    // after the caller has gone on.
    connection.resetAnalyzer = [] { GetAnalyzer().Reset(); };
    connection.clearNavigationHistory = [this] {
        QMetaObject::invokeMethod(
            this, [] { GetNavigateHistory().Clear(); }, Qt::QueuedConnection);
    };
    connection.clearAnalysisMarks = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (CChildFrame* child : GetChildren()) {
                    CSimpleDocument& document = child->GetDocument();
                    // Read before the flag is cleared, since it decides whether line marks go too.
                    // Source documents that were not analysis views keep their marks, and
                    // documents of other types only lose the flag.
                    const bool was = document.IsAnalysisView();
                    document.SetAnalysisView(false);
                    if (auto* source = dynamic_cast<CVelixDocument*>(&document); source && was)
                        source->ClearLineMarks();
                }
            },
            Qt::QueuedConnection);
    };
    GetToolRunner().GetHooks().analyzerSession = [](ToolJobKind kind) { GetAnalyzer().SessionProc(kind); };

    // The replies the session posts for the views.
    const auto handle = [this](int message, void (CAnalyzer::*reply)(int, const QString&)) {
        // message and reply are captured by value because the stored handler outlives this
        // function's locals.
        SetMessageHandler(message, [message, reply](FrameMessage& posted) {
            (GetAnalyzer().*reply)(static_cast<int>(posted.GetWParam()), MessageText(posted));
            // The errors table message is answered with 1, the other replies with 0.
            return qintptr(message == WM_ANALYZER_ERRORS_TABLE ? 1 : 0);
        });
    };
    handle(WM_ANALYZER_OPEN_VIEW, &CAnalyzer::OnOpenViewReply);
    handle(WM_ANALYZER_LINE_VALUES, &CAnalyzer::OnLineValuesReply);
    handle(WM_ANALYZER_POINT_LIST, &CAnalyzer::OnPointListReply);
    handle(WM_ANALYZER_INSERT_LINES, &CAnalyzer::OnInsertLinesReply);
    handle(WM_ANALYZER_REFRESH_VALUES, &CAnalyzer::OnLineValuesRefreshReply);
    handle(WM_ANALYZER_ERRORS_TABLE, &CAnalyzer::OnErrorsTableReply);
}

// True means that the command belongs to the analyzer, not that something was started; false
// leaves the id to other handlers.
bool CMainFrame::RunAnalyzerCommand(int id) {
    CAnalyzer& analyzer = GetAnalyzer();
    switch (id) {
    case ID_START_PERFORMANCE: analyzer.StartJob(kJobPerformanceAnalysis, 0); return true;
    case ID_VIEW_TRACE: analyzer.StartJob(kJobViewTrace, 0); return true;
    case ID_START_CORRECTNESS: analyzer.StartJob(kJobCorrectnessAnalysis, 0); return true;
    case ID_ERRORS_REPORT: analyzer.StartJob(kJobErrorsReport, 0); return true;
    case ID_FULL_ERRORS_TABLE: analyzer.StartJob(kJobFullErrorsTable, 0); return true;
    case ID_BUILD_JUMP_INFO: analyzer.BuildJumpInfo(); return true;
    case ID_STOP_SESSION:
        // A stop request with nothing to stop is still reported as handled.
        if (analyzer.CanStopSession())
            analyzer.StopSession();
        return true;
    default: return false;
    }
}

// Brings a report's view to the wanted rows, either by filtering on the text or by selecting the
// first matching cell. Without a window whose active view is a table view it does nothing, and
// does not activate the document either.
void CMainFrame::ShowReport(CTableDocument& table, int kind, int column, const QString& text, bool activate) {
    CChildFrame* child = FindDocumentFrame(&table);
    auto* view = child ? qobject_cast<CTableView*>(child->GetActiveView()) : nullptr;
    if (!view)
        return;
    // Only the full errors table is filtered by the text. A column outside the table falls through
    // to the other branch: with 5 columns, column 5 selects nothing there.
    if (column >= 0 && kind == kViewFullErrorsTable && column < table.GetColumnCount()) {
        view->SetColumnFilter(column, 0, text, true, true);
    } else {
        // The filter is set before the search because the loop below walks only the displayed
        // rows.
        view->SetColumnFilter(0, 0, QString(), false, true);
        if (column >= 0 && column < table.GetColumnCount()) {
            const TableViewState& state = view->GetState();
            // Goes by display position and translates each to a table row, so the topmost match on
            // screen wins. If the rows show as 4, 1, 3 and both 1 and 3 match, row 1 becomes
            // current. Case is ignored, and without a match the current cell is not set.
            for (int position = 0; position < state.GetDisplayedRowCount(); ++position) {
                const int row = state.GetRowAtPosition(position);
                if (table.GetCellText(row, column).compare(text, Qt::CaseInsensitive) == 0) {
                    view->SetCurrentCell(row, column);
                    break;
                }
            }
        }
    }
    if (activate)
        ActivateDocument(table);
}
