// The main frame's side of the documents: the workspace manager, the
// language documents, the navigation history and the file-change watch are
// tied to the document windows here.
#include <QApplication>
#include <QMdiSubWindow>
#include <QThread>

#include "editors/FileChangeWatcher.h"
#include "editors/NavigateHistory.h"
#include "editors/VelixDocument.h"
#include "editors/VelixTableDoc.h"
#include "editors/views/EncodedFileDialogs.h"
#include "editors/views/TableView.h"
#include "platform/Messages.h"
#include "platform/UserPrompts.h"
#include "project/DesktopFile.h"
#include "project/DocumentMarks.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "project/views/ConfigurationsDialog.h"
#include "project/views/PrjSettingsSheet.h"
#include "project/views/ProjectPanes.h"
#include "project/views/VelixEditView.h"
#include "runtime/WatchList.h"
#include "runtime/views/DebugPanes.h"
#include "runtime/views/ProcessBar.h"
#include "shell/ChildFrame.h"
#include "shell/DocumentArea.h"
#include "shell/DocumentProgressWindow.h"
#include "shell/MainFrame.h"
#include "shell/SettingsFile.h"
#include "shell/VelixApp.h"
#include "shell/VelixStatusBar.h"
#include "shell/WorkspaceManager.h"
#include "shell/WorkspaceOptions.h"

namespace {

// The windows around a project as its desktop file keeps them: the open
// documents through the workspace manager, and the parts pane's lines.
class FrameDesktopPeers : public DesktopPeers {
public:
    int CollectViewAttributes(QList<DocViewArrtibute>& documents) override {
        return GetWorkspaceManager().CollectViewAttributes(documents);
    }
    void RestoreViewAttributes(const QList<DocViewArrtibute>& documents, int active) override {
        GetWorkspaceManager().RestoreViewAttributes(documents, active);
    }
    // A missing variables pane reads as an empty watch list, and the two methods below do nothing
    // in that case. A desktop can so be saved or loaded before the pane exists or after it has
    // gone.
    QList<WatchedExpression> GetWatches() override {
        return GetVariablesBar() ? GetVariablesBar()->GetList()->Watches().GetWatches() : QList<WatchedExpression>();
    }
    void ClearWatches() override {
        if (GetVariablesBar())
            GetVariablesBar()->GetList()->Watches().Clear();
    }
    void AddWatch(const WatchedExpression& watch) override {
        if (GetVariablesBar())
            GetVariablesBar()->GetList()->Watches().AddWatch(watch);
    }
    QStringList GetParts() override { return GetPartsBar() ? GetPartsBar()->GetPartLines() : QStringList(); }
    void ClearParts() override {
        if (GetPartsBar())
            GetPartsBar()->Clear();
    }
    void AddPart(const QString& part) override {
        if (GetPartsBar())
            GetPartsBar()->AddPartLine(part);
    }
    // Qt keeps override cursors on a stack, so every BeginLoading needs exactly one EndLoading; a
    // missing one would leave the wait cursor on the whole application.
    void BeginLoading() override { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // References among the parts are resolved once, after all lines have been added, because a
    // line may refer to one that is loaded later.
    void EndLoading() override {
        QApplication::restoreOverrideCursor();
        if (GetPartsBar())
            GetPartsBar()->ResolveReferences();
        if (GetProcessBar())
            GetProcessBar()->Refresh();
    }
};

// Runs `work` on the frame's thread: at once there, queued from a worker.
void OnFrameThread(QObject* frame, std::function<void()> work) {
    if (frame->thread() == QThread::currentThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(frame, std::move(work), Qt::QueuedConnection);
}

// An empty list means that the user cancelled. A save gives one path at most, and only an opening
// with the multiple flag can give more than one.
QStringList ChooseFiles(const FileChoice& choice) {
    QWidget* parent = GetMainFrame();
    if (choice.save) {
        CFileSaveAsDialog dialog(parent);
        for (int filter : choice.filterIds)
            dialog.AddFilter(filter);
        dialog.SetTitleId(choice.titleId);
        dialog.SetDefaultExtension(choice.defaultExtension);
        dialog.SetFolder(choice.folder);
        return dialog.ShowSaveAs() ? QStringList{dialog.GetChosenPath()} : QStringList();
    }
    CFileOpenDialog dialog(parent);
    for (int filter : choice.filterIds)
        dialog.AddFilter(filter);
    dialog.SetTitleId(choice.titleId);
    dialog.SetDefaultExtension(choice.defaultExtension);
    dialog.SetFolder(choice.folder);
    if (choice.multiple)
        dialog.SetMultiSelect();
    // Applies to opening only: the save branch above has already returned and never looks at
    // mustExist.
    dialog.SetFileMustExist(choice.mustExist);
    if (!dialog.ShowOpen())
        return {};
    return choice.multiple ? dialog.GetChosenPaths() : QStringList{dialog.GetChosenPath()};
}

// Gives null for a null child, for a child without views and for a first view of another class.
// Callers can therefore pass the result of FindDocumentFrame straight in and test only the final
// pointer.
template <typename View>
View* FirstViewOf(CChildFrame* child) {
    if (!child)
        return nullptr;
    const QList<QWidget*> views = child->GetViews();
    return views.isEmpty() ? nullptr : qobject_cast<View*>(views.first());
}

CVelixEditView* FirstEditView(CChildFrame* child) { return FirstViewOf<CVelixEditView>(child); }
CTableView* FirstTableView(CChildFrame* child) { return FirstViewOf<CTableView>(child); }

// The open analysis views of sources (kind 3, read-only), each with the name
// an analyzer interval gives it: its path within the project, or the view's
// own name when it has no file.
QList<QPair<const CVelixDocument*, QString>> SourceAnalysisViews() {
    QList<QPair<const CVelixDocument*, QString>> views;
    // The list comes from the workspace hook that ConnectDocuments installs. DisconnectDocuments
    // empties it again, and then no analysis views are reported.
    const auto& documents = GetWorkspaceManager().GetHooks().documents;
    if (!documents)
        return views;
    for (CSimpleDocument* document : documents()) {
        const auto* velix = dynamic_cast<const CVelixDocument*>(document);
        if (!velix || !velix->IsReadOnly() || !velix->IsAnalysisView() || velix->GetAnalysisKind() != 3)
            continue;
        // The name has to be formed as it is in the intervals, since isMarked compares the two as
        // text.
        const QString name = velix->GetPathName().isEmpty()
                                 ? velix->GetViewName()
                                 : GetProjectManager().MakeRelativePath(velix->GetPathName());
        views.append({velix, name});
    }
    return views;
}

}  // namespace

// Packs what the settings pages need from the open documents into callbacks. Each one collects the
// analysis views again when it is called, so views opened or closed while the settings are up are
// taken into account.
PrjSettingsContext ProjectSettingsContext(bool developmentMode) {
    PrjSettingsContext context;
    context.developmentMode = developmentMode;
    context.isMarked = [](const CAnalyzerInterval& interval) {
        for (const auto& [document, name] : SourceAnalysisViews()) {
            unsigned first = 0;
            unsigned last = 0;
            if (name.compare(interval.file, Qt::CaseInsensitive) == 0 &&
                document->GetLineMark(interval.firstLine - 1, first) &&
                document->GetLineMark(interval.lastLine - 1, last))
                return true;
        }
        return false;
    };
    context.analysisViewNames = [] {
        QStringList names;
        for (const auto& view : SourceAnalysisViews())
            names.append(view.second);
        return names;
    };
    // Changed intervals affect how the open documents are folded, so every document is told
    // through the folding hint.
    context.intervalsChanged = [] { GetWorkspaceManager().BroadcastUpdate(HINT_FOLDING); };
    return context;
}

// Compares addresses only and never reads through the pointer it is given. OnFileChanged depends
// on this, since its document may already be destroyed.
CChildFrame* CMainFrame::FindDocumentFrame(const CSimpleDocument* document) const {
    for (CChildFrame* child : GetChildren()) {
        if (&child->GetDocument() == document)
            return child;
    }
    return nullptr;
}

// Activating the window is not enough for typing to go there, so the first view also gets the
// keyboard focus. A document without a window is ignored.
void CMainFrame::ActivateDocument(CSimpleDocument& document) {
    CChildFrame* child = FindDocumentFrame(&document);
    if (!child)
        return;
    mdiArea_->setActiveSubWindow(child);
    const QList<QWidget*> views = child->GetViews();
    if (!views.isEmpty())
        views.first()->setFocus();
}

// Installs the callbacks through which the workspace, the documents, the tool runner and the
// output window reach the frame. Many of them capture the frame, so DisconnectDocuments has to run
// before the frame goes away.
void CMainFrame::ConnectDocuments() {
    watcher_ = std::make_unique<CFileChangeWatcher>();
    watcher_->Install();
    InstallSaveAsDialog();
    InstallVelixDocumentHooks();

    CWorkspaceManager::Hooks& workspace = GetWorkspaceManager().GetHooks();
    workspace.findDocument = [this](const QString& path, bool table) -> CSimpleDocument* {
        for (CChildFrame* child : GetChildren()) {
            CSimpleDocument& document = child->GetDocument();
            // The kind has to match as well as the path: the same file open as text does not
            // satisfy a request for a table, and the other way round.
            if ((document.GetDocType() == DOCTYPE_TABLE) == table &&
                CWorkspaceManager::IsSameFile(document.GetPathName(), path))
                return &document;
        }
        return nullptr;
    };
    workspace.openDocument = [this](const QString& path, int type, int encoding) -> CSimpleDocument* {
        std::unique_ptr<CSimpleDocument> document;
        if (type == DOCTYPE_TABLE)
            document = std::make_unique<CVelixTableDoc>();
        else
            document = std::make_unique<CVelixDocument>();
        // When the file cannot be opened the unique pointer destroys the new document, and no
        // window has been made for it yet.
        if (!document->OnOpenDocument(path, encoding))
            return nullptr;
        document->SetDocType(type);
        // Ownership passes to the new child window, so from here the document is reached only
        // through the child; the local pointer is empty after the move.
        CChildFrame* child = AddChild(std::move(document));
        return child ? &child->GetDocument() : nullptr;
    };
    workspace.activate = [this](CSimpleDocument& document) { ActivateDocument(document); };
    workspace.selectLines = [this](CSimpleDocument& document, int first, int last) {
        CVelixEditView* view = FirstEditView(FindDocumentFrame(&document));
        if (!view)
            return;
        // A new window is laid out first, so that the lines are scrolled
        // into the rows it really shows.
        if (!view->isVisible() || view->GetEditor().GetVisibleLineCount() <= 1)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // A negative last line stands for a single line: first 12 with last -1 selects 12 to 12.
        view->SelectLines(first, last < 0 ? first : last, true);
    };
    workspace.documents = [this] {
        QList<CSimpleDocument*> documents;
        for (CChildFrame* child : GetChildren())
            documents.append(&child->GetDocument());
        return documents;
    };
    workspace.activeDocument = [this]() -> CSimpleDocument* {
        CChildFrame* child = GetActiveChild();
        return child ? &child->GetDocument() : nullptr;
    };
    workspace.closeDocument = [this](CSimpleDocument& document) {
        if (CChildFrame* child = FindDocumentFrame(&document))
            child->close();
    };
    workspace.menus = [this] { return GetMenus(); };

    CVelixDocument::Hooks& documents = CVelixDocument::GetHooks();
    // Null without an active window, and also when its document is not a CVelixDocument, for
    // example because a table is in front.
    documents.activeSourceDocument = [this]() -> CVelixDocument* {
        CChildFrame* child = GetActiveChild();
        return child ? dynamic_cast<CVelixDocument*>(&child->GetDocument()) : nullptr;
    };
    documents.closing = [](CSimpleDocument& document) {
        // A file of the open project is remembered by the project instead.
        const CProjectManager& project = GetProjectManager();
        // Documents without a path and output documents are not remembered either, as the recent
        // list could not usefully reopen them from a path.
        if (document.GetPathName().isEmpty() || document.GetDocType() == DOCTYPE_OUTPUT ||
            (project.IsProjectOpen() && project.Project().FindEntry(document.GetPathName()) >= 0))
            return;
        GetWorkspaceManager().AddRecentFile({document.GetPathName(), document.GetDocType(), document.GetEncoding()});
    };
    documents.progress = [this](CSimpleDocument& document, int percent) {
        statusBar_->SetProgress(percent);
        // A read or a long edit on this thread shows its window and may be
        // cancelled there.
        const bool shown = document.IsLoading() || !document.GetLongEdit().isEmpty();
        // Windows may be made only on the frame's thread, so a report from a worker does not get
        // as far as the progress window.
        if (shown && QThread::currentThread() == thread()) {
            // Created at the first report that needs it and then reused for later documents.
            if (!documentProgress_)
                documentProgress_ = std::make_unique<DocumentProgressWindow>(this);
            documentProgress_->Report(document, percent);
        }
    };

    // A compile first saves the source and the include files; a build saves
    // every modified document.
    CToolRunner::Hooks& runner = GetToolRunner().GetHooks();
    // A false result tells the runner not to compile: it comes from Cancel or from a save that
    // failed. Documents saved before that point in the loop stay saved.
    runner.saveDocumentsForCompile = [this](const QString& path, bool prompt) {
        for (CChildFrame* child : GetChildren()) {
            CSimpleDocument& document = child->GetDocument();
            const QString& name = document.GetPathName();
            // Every open .hin file counts, not just those the source includes, and the ending is
            // compared without regard to case, so Defs.HIN is saved too.
            const bool needed =
                CWorkspaceManager::IsSameFile(name, path) || name.endsWith(QLatin1String(".hin"), Qt::CaseInsensitive);
            if (!needed || !document.IsModified() || document.IsReadOnly())
                continue;
            if (prompt) {
                const int answer = ShowMessageBox(QStringLiteral("Save changes to %1?").arg(name),
                                                  MB_YESNOCANCEL | MB_ICONEXCLAMATION);
                if (answer == IDCANCEL)
                    return false;
                // No leaves this one document unsaved and goes on, so the compile reads its older
                // content from the disk.
                if (answer == IDNO)
                    continue;
            }
            if (!document.DoSave(name, true))
                return false;
        }
        return true;
    };
    runner.saveModifiedDocuments = [](bool prompt) { return GetWorkspaceManager().SaveForJob(prompt); };

    // Fills further members of the same workspace, runner and output hooks. The functions assign
    // single members and not whole structures, so neither undoes the other's work.
    ConnectProject();

    COutputWindowManager::Hooks& output = GetOutputWindowManager().GetHooks();
    // Posted and not called directly, so the margins are redrawn when the frame next handles its
    // messages and not in the middle of the change.
    output.marksChanged = [] { PostToMainFrame(WM_UPDATE_DOCUMENTS, HINT_MARGIN, 0); };
    output.newestBackPoint = [] {
        // The newest point is the last in the history: with three points it is the one at index 2.
        const CNavigateHistory& history = GetNavigateHistory();
        return history.GetBackText(history.GetBackCount() - 1);
    };
    output.newestForwardPoint = [] {
        const CNavigateHistory& history = GetNavigateHistory();
        return history.GetForwardText(history.GetForwardCount() - 1);
    };
}

void CMainFrame::ConnectProject() {
    // Static because the project manager receives a plain pointer to it through the desktopPeers
    // hook; the object has no state of its own and outlives the frame.
    static FrameDesktopPeers desktopPeers;
    CProjectManager::Hooks& project = GetProjectManager().GetHooks();
    project.openSource = [](const QString& path, int line) { CWorkspaceManager::PostOpenSource(path, line); };
    project.marksChanged = [] { PostToMainFrame(WM_UPDATE_DOCUMENTS, HINT_MARGIN, 0); };
    project.chooseFiles = ChooseFiles;
    project.setTitle = [this](const QString& name) { SetProjectTitle(name); };
    // The plain version of this hook; ConnectDebugger later wraps it to refresh the process pane
    // and to clear the watches.
    project.fillTree = [this] { projectBar_->FillTree(); };
    project.desktopPeers = []() -> DesktopPeers* { return &desktopPeers; };
    // True lets the project close. When the option to close documents is off they stay open, so
    // there is nothing to ask and the saving is skipped.
    project.saveDocumentsBeforeClose = [] {
        CWorkspaceManager& workspace = GetWorkspaceManager();
        return !workspace.Options().closeDocuments || workspace.SaveAllModifiedDocumentsBeforeClose();
    };
    // Runs once the project has closed; any questions about unsaved changes were already put by
    // the hook above, under the same option.
    project.closeDocumentsAfterClose = [] {
        CWorkspaceManager& workspace = GetWorkspaceManager();
        if (workspace.Options().closeDocuments)
            workspace.CloseDocuments(false);
    };
    project.addRecentProject = [](const QString& path) { GetWorkspaceManager().AddRecentProject(path); };
    // The context is built each time the settings are opened, so a change of the development mode
    // is picked up.
    project.projectSettings = [this] { RunProjectSettings(ProjectSettingsContext(app_.IsDevelopmentMode()), this); };
    project.configurations = [this] { RunConfigurationsDialog(this); };

    CWorkspaceManager::Hooks& workspace = GetWorkspaceManager().GetHooks();
    workspace.openProject = [](const QString& path, bool report) {
        return GetProjectManager().OpenProject(path, report);
    };
    workspace.windowStates = [this] {
        QList<DocumentWindowState> states;
        CChildFrame* active = GetActiveChild();
        for (CChildFrame* child : GetChildren()) {
            DocumentWindowState state;
            state.document = &child->GetDocument();
            state.active = child == active;
            // A child whose first view is neither an editor nor a table still gets an entry, with
            // only its document and active flag set.
            if (CVelixEditView* view = FirstEditView(child)) {
                state.selection = view->GetEditor().GetSelection();
                state.topLine = view->GetEditor().GetTopLine();
                state.leftColumn = view->GetEditor().GetLeftColumn();
            } else if (CTableView* table = FirstTableView(child)) {
                // A table keeps its current cell in the selection's start.
                state.selection = TextRange();
                // The cell is written through reference parameters into firstLine and firstColumn,
                // where restoreWindowState reads it back.
                table->GetCurrentCell(state.selection.firstLine, state.selection.firstColumn);
                table->GetScrollPosition(state.topLine, state.leftColumn);
            }
            states.append(state);
        }
        return states;
    };
    workspace.restoreWindowState = [this](const DocumentWindowState& state) {
        // A document that has no window gives two null views below, and the state is then dropped.
        CChildFrame* child = FindDocumentFrame(state.document);
        CVelixEditView* view = FirstEditView(child);
        CTableView* table = FirstTableView(child);
        if (!view && !table)
            return;
        // Pending layout is carried out first, because scrolling a view that has not got its real
        // size yet could end at another place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (table) {
            table->SetCurrentCell(state.selection.firstLine, state.selection.firstColumn);
            table->ScrollToPosition(state.topLine, state.leftColumn);
            return;
        }
        // The selection comes before the scrolling, so that the saved top line and left column
        // have the last word on what is shown.
        view->GetEditor().SelectRange(state.selection, false, false);
        view->GetEditor().ScrollToPosition(state.topLine, state.leftColumn);
    };
    workspace.selectedItem = [this](QString& text) {
        // The parts pane's selection when the focus lies in it.
        QWidget* focus = QApplication::focusWidget();
        // isAncestorOf is true for widgets inside the pane but not for the pane itself. In every
        // other case, also without any focus, the project tree's selection is used.
        if (focus && partsBar_->isAncestorOf(focus))
            return partsBar_->GetSelectedItem(text);
        return projectBar_->GetSelectedEntry(text);
    };
    workspace.goToSelectedPart = [this] { partsBar_->GoToSelectedPart(); };

    // The configurator's log is read on the worker; the pane is filled here.
    COutputWindowManager::Hooks& output = GetOutputWindowManager().GetHooks();
    // The line is captured by value: the queued call runs after the worker's reference may have
    // ended.
    output.addPartLine = [this](const QString& line) {
        OnFrameThread(this, [this, line] { partsBar_->AddPartLine(line); });
    };
    // Queued to the same thread in the same way, so a worker that adds lines and then asks for
    // this gets its lines in first.
    output.resolvePartReferences = [this] { OnFrameThread(this, [this] { partsBar_->ResolveReferences(); }); };

    CToolRunner::Hooks& runner = GetToolRunner().GetHooks();
    // Kind 0 means that nothing suitable is selected, and the hook then returns false.
    runner.selectedProjectItem = [this](QString& path, int& kind) {
        kind = projectBar_->GetSelectedEntry(path);
        return kind != 0;
    };
}

// The managers are reached through global functions and can be called after the frame is gone, so
// the callbacks that capture it are cleared here.
void CMainFrame::DisconnectDocuments() {
    GetWorkspaceManager().GetHooks() = CWorkspaceManager::Hooks();
    CVelixDocument::GetHooks() = CVelixDocument::Hooks();
    CToolRunner::Hooks& runner = GetToolRunner().GetHooks();
    // Only these members are cleared, because the same structure also carries the debugger's hooks
    // set in ConnectDebugger.
    runner.saveDocumentsForCompile = {};
    runner.saveModifiedDocuments = {};
    CProjectManager::Hooks& project = GetProjectManager().GetHooks();
    // The assignment goes through the reference and so empties the manager's own hooks, among them
    // those ConnectDebugger added to the project.
    project = CProjectManager::Hooks();
    runner.selectedProjectItem = {};
    COutputWindowManager::Hooks& output = GetOutputWindowManager().GetHooks();
    // The other output hooks set in ConnectDocuments capture nothing of the frame and can stay.
    output.addPartLine = {};
    output.resolvePartReferences = {};
}

// The message carries the document's address as a number. It serves only as a key for
// FindDocumentFrame, and the document is then taken from the child that was found.
void CMainFrame::OnFileChanged(qintptr document, bool fromFocus) {
    // The document may have closed since the message was posted.
    CChildFrame* child = FindDocumentFrame(reinterpret_cast<const CSimpleDocument*>(document));
    if (child)
        child->GetDocument().CheckExternalChange(fromFocus);
}
