/*
 * Keeps the recently used files and projects in the settings and mirrors them in the menus, opens
 * documents by path, and saves, closes, records and restores the open ones. The main frame's
 * windows, menus and documents are reached through the callbacks in hooks_; each is tested before
 * use, so an unset one turns its step into a no-op or a default result. Opening runs through
 * OpenDocument, which settles type and path before it looks for an open document or creates one.
 * Menu commands enter at OnCommand, and OnUpdateCommand sets their state and also refreshes the
 * recent items.
 */
#include "shell/WorkspaceManager.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <memory>

#include "editors/SourceDocument.h"
#include "editors/views/EncodedFileDialogs.h"
#include "platform/Files.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/SharedHelpers.h"
#include "platform/UserPrompts.h"
#include "platform/views/CommandManager.h"
#include "project/DesktopFile.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "res/CommandTable.h"
#include "shell/SettingsFile.h"

namespace {

constexpr int kCannotOpenFileId = 213;  // "Can not open file \"%s\""
// The filters of File Open: Velix sources and headers, projects, tables,
// Fortran and C sources, all files.
constexpr int kOpenFilterIds[] = {139, 327, 140, 146, 141, 142, 145};

bool EndsWith(const QString& path, const char* extension) {
    return path.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

// The number of entries a menu shows.
int ShownCount(qsizetype listSize, int shown) {
    // The setting is clamped before use, so a negative value shows nothing and a large one stops
    // at the range of command numbers. With 10 entries and a setting of 4 the result is 4; with 2
    // entries it is 2.
    return static_cast<int>(std::min<qsizetype>(listSize, std::clamp(shown, 0, int{kMaxRecentEntries})));
}

QAction* FindCommandAction(const QMenu* menu, int id) {
    for (QAction* action : menu->actions()) {
        if (CommandManager::CommandOf(action) == id)
            return action;
    }
    return nullptr;
}

// The popup that holds the placeholder item of a recent list, searched
// through the submenus.
QMenu* FindMenuHolding(QMenu* menu, int id) {
    // The menu itself is tried before its submenus, and the search goes depth first, so the first
    // popup found with the item wins.
    if (FindCommandAction(menu, id))
        return menu;
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (QMenu* found = FindMenuHolding(sub, id))
                return found;
        }
    }
    return nullptr;
}

void ReportCannotOpen(const QString& path) {
    const QString text = LoadResString(kCannotOpenFileId).replace(QStringLiteral("%s"), path);
    AppendOutputLine(text);
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

// The one manager is created on the first call and shared by all callers.
CWorkspaceManager& GetWorkspaceManager() {
    static CWorkspaceManager manager;
    return manager;
}

CWorkspaceManager::CWorkspaceManager() = default;

WorkspaceOptions& CWorkspaceManager::Options() { return GetSettings().workspace; }

// Returns the whole stored list, newest first, and not just the entries the menu is set to show.
QList<COpenFileInfo> CWorkspaceManager::GetRecentFiles() const {
    QList<COpenFileInfo> files;
    for (const RecentFileEntry& entry : GetSettings().workspace.recentFiles)
        files.append({entry.path, entry.documentType, entry.encoding});
    return files;
}

QStringList CWorkspaceManager::GetRecentProjects() const { return GetSettings().workspace.recentProjects; }

// An entry with the same path, ignoring case, is replaced and not kept beside the new one, so its
// type and encoding are renewed too. With a, b, c in the list, adding B gives B, a, c. The oldest
// entries fall off the end beyond kMaxRecentEntries.
void CWorkspaceManager::AddRecentFile(const COpenFileInfo& info) {
    QList<RecentFileEntry>& files = Options().recentFiles;
    const auto same = std::find_if(files.begin(), files.end(), [&info](const RecentFileEntry& entry) {
        return entry.path.compare(info.path, Qt::CaseInsensitive) == 0;
    });
    if (same != files.end())
        files.erase(same);
    // The encoding goes before the type here, the other way round from the COpenFileInfo lists in
    // this code.
    files.prepend({info.path, info.encoding, info.type});
    while (files.size() > kMaxRecentEntries)
        files.removeLast();
    UpdateRecentMenus();
}

// Works like AddRecentFile: the project moves to the front, its old entry is dropped without
// regard to case, and the list is cut to its limit.
void CWorkspaceManager::AddRecentProject(const QString& path) {
    QStringList& projects = Options().recentProjects;
    qsizetype at = 0;
    while (at < projects.size() && projects[at].compare(path, Qt::CaseInsensitive) != 0)
        ++at;
    if (at < projects.size())
        projects.removeAt(at);
    projects.prepend(path);
    while (projects.size() > kMaxRecentEntries)
        projects.removeLast();
    UpdateRecentMenus();
}

// The shown entries use the top end of the number range, so the newest has the lowest number in
// use. With n = 4, ID_FILE_MRU_LAST gives index 3 and ID_FILE_MRU_LAST - 3 gives 0; one number
// lower gives -1, which means no entry. UpdateRecentMenu numbers its items by the same rule, and
// the two must stay in step.
int CWorkspaceManager::RecentFileIndex(int id) const {
    const WorkspaceOptions& options = GetSettings().workspace;
    const int n = ShownCount(options.recentFiles.size(), options.recentFilesShown);
    const int index = id + n - (ID_FILE_MRU_LAST + 1);
    return index >= 0 && index < n ? index : -1;
}

int CWorkspaceManager::RecentProjectIndex(int id) const {
    const WorkspaceOptions& options = GetSettings().workspace;
    const int n = ShownCount(options.recentProjects.size(), options.recentProjectsShown);
    const int index = id + n - (ID_PROJECT_MRU_LAST + 1);
    return index >= 0 && index < n ? index : -1;
}

// Makes the menu hold exactly the shown entries, reusing items that are already there. With three
// texts, lastId - 2 gets texts[0] and lastId gets texts[2]; items with lower numbers are removed.
void CWorkspaceManager::UpdateRecentMenu(QMenu* menu, const QStringList& texts, int shown, int lastId) {
    const int firstId = lastId - (kMaxRecentEntries - 1);
    const int n = ShownCount(texts.size(), shown);
    const int firstShown = lastId + 1 - n;
    // From the highest number down, so that each item goes in above the
    // one with the next higher number.
    QAction* below = nullptr;
    for (int id = lastId; id >= firstId; --id) {
        QAction* item = FindCommandAction(menu, id);
        if (id < firstShown) {
            // The item with the last number stays even when the list is empty, because
            // FindMenuHolding finds the popup by it and new items are inserted above it.
            if (item && id != lastId)
                menu->removeAction(item);
            continue;
        }
        const QString& text = texts[id - firstShown];
        if (!item) {
            item = new QAction(text, menu);
            CommandManager::SetCommandOf(item, id);
            QObject::connect(item, &QAction::triggered, menu, [id] { GetCommandManager().Execute(id); });
            menu->insertAction(below, item);
        } else if (item->text() != text) {
            item->setText(text);
        }
        below = item;
    }
}

// Files and projects are searched for separately, as their placeholders may sit in different
// popups. A menu without the placeholder is left alone.
void CWorkspaceManager::UpdateRecentMenus() {
    if (!hooks_.menus)
        return;
    const WorkspaceOptions& options = Options();
    QStringList files;
    for (const RecentFileEntry& entry : options.recentFiles)
        files.append(entry.path);
    for (QMenu* top : hooks_.menus()) {
        if (QMenu* menu = FindMenuHolding(top, ID_FILE_MRU_LAST))
            UpdateRecentMenu(menu, files, options.recentFilesShown, ID_FILE_MRU_LAST);
        if (QMenu* menu = FindMenuHolding(top, ID_PROJECT_MRU_LAST))
            UpdateRecentMenu(menu, options.recentProjects, options.recentProjectsShown, ID_PROJECT_MRU_LAST);
    }
}

bool CWorkspaceManager::OpenRecentFile(int id) {
    const int index = RecentFileIndex(id);
    if (index < 0)
        return false;
    // The entry is copied because opening may change the list, which would leave a reference
    // dangling. For the same reason index and path are compared again below, so that no other
    // entry is removed in its place.
    const RecentFileEntry entry = Options().recentFiles[index];
    if (OpenDocument({entry.path, entry.documentType, entry.encoding}))
        return true;
    // A file that cannot be opened any more leaves the list.
    QList<RecentFileEntry>& files = Options().recentFiles;
    if (index < files.size() && files[index].path == entry.path)
        files.removeAt(index);
    return false;
}

void CWorkspaceManager::OpenRecentProject(int id) {
    const int index = RecentProjectIndex(id);
    if (index >= 0 && hooks_.openProject)
        hooks_.openProject(Options().recentProjects[index], true);
}

// The first entry is the last project used, because AddRecentProject puts each one at the front.
// False means that reloading is off, there is nothing to reopen, or the callback reported failure.
bool CWorkspaceManager::ReopenLastProject() {
    const WorkspaceOptions& options = Options();
    if (!options.reloadLastProject || options.recentProjects.isEmpty() || !hooks_.openProject)
        return false;
    return hooks_.openProject(options.recentProjects.first(), false);
}

// Gives DOCTYPE_AUTO whenever the project has nothing to say about the file, so callers need no
// separate test for an open project.
int CWorkspaceManager::TypeFromProject(const QString& path) const {
    const CProjectManager& manager = GetProjectManager();
    if (!manager.IsProjectOpen())
        return DOCTYPE_AUTO;
    const int index = manager.Project().FindEntry(path);
    // Entry 0 is treated like a file that was not found; only later entries decide a type.
    if (index <= 0)
        return DOCTYPE_AUTO;
    // The kinds are listed without a default, so that a compiler can warn when a new kind is
    // added. Note that kSourceHeader goes with Fortran, while C headers have a kind of their own.
    switch (manager.Project().GetEntryKind(index)) {
    case kSourceVelix:
    case kSourceVelixHeader: return DOCTYPE_VELIX;
    case kSourceFortran:
    case kSourceHeader: return DOCTYPE_FORTRAN;
    case kSourceC:
    case kSourceCHeader: return DOCTYPE_C;
    case kSourceFolder:
    case kSourceProjectFile:
    case kSourceOther: return DOCTYPE_AUTO;
    }
    return DOCTYPE_AUTO;
}

// Returns the document, found or new, after activating it. A null result does not always mean
// failure: a project is handed to its own callback and gives null as well.
CSimpleDocument* CWorkspaceManager::OpenDocument(const COpenFileInfo& request) {
    COpenFileInfo info = request;
    // The extension counts only when the caller left the type open, so a .tbl file can still be
    // asked for as text. This comes before the project check and the search, as both depend on the
    // type.
    if (info.type == DOCTYPE_AUTO && EndsWith(info.path, ".prn"))
        info.type = DOCTYPE_PROJECT;
    else if (info.type == DOCTYPE_AUTO && EndsWith(info.path, ".tbl"))
        info.type = DOCTYPE_TABLE;
    // The path is brought to its full form before the search, so that a short or relative spelling
    // finds the document already open instead of opening a second one.
    QString longPath;
    if (GetLongPath(info.path, longPath) > 0)
        info.path = longPath;
    else
        info.path = AbsolutePath(info.path);
    if (info.type == DOCTYPE_PROJECT) {
        if (hooks_.openProject)
            hooks_.openProject(info.path, true);
        return nullptr;
    }
    // The project is asked only after the path is complete and the extension has decided nothing.
    if (info.type == DOCTYPE_AUTO)
        info.type = TypeFromProject(info.path);
    // A table and a source of one file are two documents of two templates.
    const bool table = info.type == DOCTYPE_TABLE;
    CSimpleDocument* document = hooks_.findDocument ? hooks_.findDocument(info.path, table) : nullptr;
    // An open document is not checked on disk, so it can be activated even if its file is gone.
    // Its type changes only when a definite, different one was asked for.
    if (document) {
        if (info.type != DOCTYPE_AUTO && info.type != document->GetDocType())
            document->SetDocType(info.type);
    } else {
        // Folders, devices and pipes are no documents.
        if (!IsRegularFile(info.path)) {
            ReportCannotOpen(info.path);
            return nullptr;
        }
        if (hooks_.openDocument)
            document = hooks_.openDocument(info.path, info.type, info.encoding);
    }
    if (document && hooks_.activate)
        hooks_.activate(*document);
    return document;
}

// The project directory is set before the path is completed, so that a relative path is taken from
// there. Null is returned if the file cannot be opened.
CSimpleDocument* CWorkspaceManager::OpenSourceAt(const QString& path, int first, int last) {
    GetProjectManager().SetProjectDirectory();
    QString longPath;
    const QString absolute = GetLongPath(path, longPath) > 0 ? longPath : AbsolutePath(path);
    // A document that is open keeps the type it has; a new one opens as
    // text and then takes the type of its project entry or its extension.
    CSimpleDocument* document = hooks_.findDocument ? hooks_.findDocument(absolute, false) : nullptr;
    if (document) {
        if (hooks_.activate)
            hooks_.activate(*document);
    } else {
        // Asking for text keeps OpenDocument from judging by the extension; with DOCTYPE_AUTO a
        // .prn file would be opened as a project and no document would come back.
        document = OpenDocument({absolute, DOCTYPE_TEXT, -1});
        if (!document)
            return nullptr;
        if (document->GetDocType() == DOCTYPE_TEXT)
            document->SetDocType(TypeFromProject(absolute));
    }
    // A negative first line leaves the selection as it is.
    if (first >= 0 && hooks_.selectLines)
        hooks_.selectLines(*document, first, last);
    return document;
}

// The file is not opened here but later, when the main frame handles the message. The path is
// copied, and the message owns the copy, so the caller's string need not live on.
void CWorkspaceManager::PostOpenSource(const QString& path, int line) {
    PostToMainFrame(WM_OPEN_SOURCE_AT, 0, line, std::make_unique<QString>(path));
}

// An empty path matches nothing, not even another empty one.
bool CWorkspaceManager::IsSameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Canonical paths resolve symbolic links, so a link and its target count as the same file. Qt
    // gives an empty string for a file that does not exist; then the absolute paths are compared
    // as text.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return AbsolutePath(a) == AbsolutePath(b);
}

// Returns 0 if the source is found and its sum fits or was not asked for (sum 0), 1 if it is open
// with unsaved changes, 2 if the sum differs, and 3 if there is no such entry or its file cannot
// be read. Look at the result before using index: after a failed search it equals the entry count.
int CWorkspaceManager::LocateProjectSource(const QString& name, int& index, uint32_t sum) const {
    const CProjectManager& manager = GetProjectManager();
    manager.SetProjectDirectory();
    const QString fileName = GetFileName(name);
    const CProject& project = manager.Project();
    // Only the file name is compared, without its folder or case, so of two entries with the same
    // name the first is taken. Entries of a kind up to kSourceProjectFile are passed over.
    index = 0;
    // Linux has no 8.3 names, so the file name is the only one to compare.
    while (index < project.GetEntryCount() &&
           (project.GetEntryKind(index) <= kSourceProjectFile ||
            GetFileName(project.GetEntryPath(index)).compare(fileName, Qt::CaseInsensitive) != 0))
        ++index;
    if (!manager.IsProjectOpen() || index >= project.GetEntryCount())
        return 3;
    if (sum == 0)
        return 0;
    const QString& stored = project.GetEntryPath(index);
    // Unsaved changes are looked for before the sum is computed, because the file on disk does not
    // hold them and a matching sum would mislead.
    if (hooks_.documents) {
        for (const CSimpleDocument* document : hooks_.documents()) {
            if (document->IsModified() && !document->GetPathName().isEmpty() &&
                manager.MakeRelativePath(document->GetPathName()).compare(stored, Qt::CaseInsensitive) == 0)
                return 1;
        }
    }
    uint32_t actual = 0;
    if (!GetFileCheckSum(project.LocateFile(stored), actual))
        return 3;
    return actual == sum ? 0 : 2;
}

// Gives null both when no document is active and when the active one is not a source; the cast of
// a null pointer is null.
CSourceDocument* CWorkspaceManager::GetActiveSourceDocument() const {
    CSimpleDocument* active = hooks_.activeDocument ? hooks_.activeDocument() : nullptr;
    return dynamic_cast<CSourceDocument*>(active);
}

// With a document only its own views are told; with null the views of all open documents are.
void CWorkspaceManager::BroadcastUpdate(int hint, CSimpleDocument* document) {
    if (document) {
        document->UpdateAllViews(nullptr, hint);
        return;
    }
    if (!hooks_.documents)
        return;
    for (CSimpleDocument* open : hooks_.documents())
        open->UpdateAllViews(nullptr, hint);
}

// A failed save does not stop the loop, so the remaining documents still get their turn. Documents
// without a path and read-only ones are passed over and do not make the result false.
bool CWorkspaceManager::SaveModifiedDocuments() {
    if (!hooks_.documents)
        return true;
    bool saved = true;
    for (CSimpleDocument* document : hooks_.documents()) {
        if (document->IsModified() && !document->GetPathName().isEmpty() && !document->IsReadOnly() &&
            !document->DoSave(document->GetPathName(), true))
            saved = false;
    }
    return saved;
}

// Unlike SaveModifiedDocuments this stops at the first document that returns false; those handled
// before it stay as they are.
bool CWorkspaceManager::SaveAllModifiedDocuments() {
    if (!hooks_.documents)
        return true;
    for (CSimpleDocument* document : hooks_.documents()) {
        if (!document->SaveModified())
            return false;
    }
    return true;
}

// Works in two passes so that closing can still be called off. If the first document's changes are
// to be discarded and the second refuses, KeepAllChanges takes back the first answer and nothing
// has been given up.
bool CWorkspaceManager::SaveAllModifiedDocumentsBeforeClose() {
    if (!hooks_.documents)
        return true;
    for (CSimpleDocument* document : hooks_.documents()) {
        if (!document->SaveModifiedBeforeClose()) {
            KeepAllChanges();
            return false;
        }
    }
    // Only once every answer stands are discarded changes given up, so that
    // the desktop written next keeps what goes with the saved files.
    for (CSimpleDocument* document : hooks_.documents()) {
        if (document->ChangesDiscarded())
            document->OnChangesDiscarded();
    }
    return true;
}

void CWorkspaceManager::KeepAllChanges() {
    if (!hooks_.documents)
        return;
    for (CSimpleDocument* document : hooks_.documents())
        document->KeepChanges();
}

// Nothing is asked about unsaved changes here, so a caller that wants them kept must run one of
// the save methods first.
void CWorkspaceManager::CloseDocuments(bool keepOutputWindow) {
    if (!hooks_.documents || !hooks_.closeDocument)
        return;
    for (CSimpleDocument* document : hooks_.documents()) {
        if (!keepOutputWindow || document->GetDocType() != DOCTYPE_OUTPUT)
            hooks_.closeDocument(*document);
    }
}

// Fills windows and returns the position of the active one in it. The result is 0 as well when no
// active window was recorded, for instance when it shows the output.
int CWorkspaceManager::CollectViewAttributes(QList<DocViewArrtibute>& windows) const {
    windows.clear();
    if (!hooks_.windowStates)
        return 0;
    int active = 0;
    const QList<DocumentWindowState> states = hooks_.windowStates();
    // Sources first, then tables, each in the order of their documents.
    for (const bool tables : {false, true}) {
        for (const DocumentWindowState& state : states) {
            const CSimpleDocument& document = *state.document;
            const int type = document.GetDocType();
            if ((type == DOCTYPE_TABLE) != tables || type == DOCTYPE_OUTPUT || document.GetPathName().isEmpty())
                continue;
            DocViewArrtibute window;
            window.path = GetProjectManager().MakeRelativePath(document.GetPathName(), true);
            window.firstLine = state.selection.firstLine;
            window.firstColumn = state.selection.firstColumn;
            window.lastLine = state.selection.lastLine;
            window.lastColumn = state.selection.lastColumn;
            window.topLine = state.topLine;
            window.leftColumn = state.leftColumn;
            window.documentType = type;
            window.encoding = document.GetEncoding();
            // The size before the append is the index this window is about to get.
            if (state.active)
                active = static_cast<int>(windows.size());
            windows.append(window);
        }
    }
    return active;
}

void CWorkspaceManager::RestoreViewAttributes(const QList<DocViewArrtibute>& windows, int active) {
    if (!Options().reloadDocuments)
        return;
    CSimpleDocument* activeDocument = nullptr;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const DocViewArrtibute& window = windows[i];
        // Every document has one window here, so the entries of further
        // windows (no path) have nothing to follow.
        if (window.path.isEmpty() || !IsRegularFile(AbsolutePath(window.path)))
            continue;
        // Entries without a regular file were skipped above, which spares the user the message box
        // that OpenDocument would show for each of them.
        CSimpleDocument* document = OpenDocument({window.path, window.documentType, window.encoding});
        if (!document)
            continue;
        if (hooks_.restoreWindowState) {
            DocumentWindowState state;
            state.document = document;
            state.selection = {window.firstLine, window.firstColumn, window.lastLine, window.lastColumn, false};
            state.topLine = window.topLine;
            state.leftColumn = window.leftColumn;
            hooks_.restoreWindowState(state);
        }
        // The counter also runs over skipped entries, so active keeps its meaning from
        // CollectViewAttributes even if some files are gone.
        if (i == active)
            activeDocument = document;
    }
    // This has to come last, because OpenDocument activates each document as it is opened.
    if (activeDocument && hooks_.activate)
        hooks_.activate(*activeDocument);
}

// Source kinds are opened through a posted message; kinds 10 to 15 are left to goToSelectedPart.
// Any other kind does nothing.
void CWorkspaceManager::OpenSelected() {
    QString text;
    const int kind = hooks_.selectedItem ? hooks_.selectedItem(text) : 0;
    if (kind >= kSourceVelix && kind <= kSourceOther)
        PostOpenSource(text, -1);
    else if (kind >= 10 && kind <= 15 && hooks_.goToSelectedPart)
        hooks_.goToSelectedPart();
}

void CWorkspaceManager::OpenSelectedOutput() {
    QString text;
    const int kind = hooks_.selectedItem ? hooks_.selectedItem(text) : 0;
    // Only a selected Velix source picks its own entry; any other selection, or a source not found
    // in the project, falls back to entry 0.
    const int index = kind == kSourceVelix ? GetProjectManager().Project().FindEntry(text) : 0;
    int outputKind = 0;
    const QString output = GetToolRunner().GetOutputFileName(index < 0 ? 0 : index, outputKind, true);
    // The kind stays 0 unless GetOutputFileName sets it, and then nothing is opened.
    if (outputKind != 0)
        PostOpenSource(output, -1);
}

// True means that the command belongs here, not that it succeeded: a recent file that fails to
// open or a cancelled dialog also returns true.
bool CWorkspaceManager::OnCommand(int id) {
    if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
        OpenRecentFile(id);
        return true;
    }
    if (id >= ID_PROJECT_MRU_FIRST && id <= ID_PROJECT_MRU_LAST) {
        OpenRecentProject(id);
        return true;
    }
    if (id == ID_FILE_SAVE_ALL) {
        SaveModifiedDocuments();
        return true;
    }
    if (id == ID_FILE_OPEN) {
        CFileOpenEncodeDialog dialog(QApplication::activeWindow());
        for (int filter : kOpenFilterIds)
            dialog.AddFilter(filter);
        if (dialog.ShowOpen())
            OpenDocument({dialog.GetChosenPath(), dialog.GetDocType(), dialog.GetEncoding()});
        return true;
    }
    return false;
}

bool CWorkspaceManager::OnUpdateCommand(int id, CommandState& state) {
    if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
        state.enabled = RecentFileIndex(id) >= 0;
        return true;
    }
    if (id >= ID_PROJECT_MRU_FIRST && id <= ID_PROJECT_MRU_LAST) {
        // A recent project can be chosen only while the tool runner is idle.
        state.enabled = RecentProjectIndex(id) >= 0 && hooks_.openProject != nullptr && GetToolRunner().IsIdle();
        return true;
    }
    // The state is left as it came in; true just marks the command as known.
    if (id == ID_FILE_OPEN)
        return true;
    if (id == ID_FILE_SAVE_ALL) {
        // Never greyed; refreshing it keeps the recent items in step.
        UpdateRecentMenus();
        return true;
    }
    return false;
}
