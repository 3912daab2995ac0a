/*
 * Runs the life of the one open project: creating, opening, saving and closing it, and changing
 * its files, breakpoints and bookmarks. The project data sits in project_, while projectOpen_
 * decides whether most operations may act on it, and windows are reached only through optional
 * hooks, so the code also runs without a desktop. Opening or creating a project first closes the
 * current one, and closing writes the desktop file and then the project file. Both writes go
 * through WriteIfChanged, which compares the new text with the file on disk and with the text last
 * read or written, kept in projectFileText_ and desktopFileText_. Changes to the list of files are
 * saved at once, whereas breakpoints and bookmarks are changed in memory only.
 */
#include "project/ProjectManager.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/SharedHelpers.h"
#include "platform/UserPrompts.h"
#include "project/DesktopFile.h"
#include "project/ProjectFile.h"
#include "project/ToolRunner.h"

namespace {

// Ids of the string resources used here. Filters and titles go to the file chooser as ids, the
// message texts are loaded and filled in on the spot.
enum : int {
    IDS_VELIX_SOURCES = 139,
    IDS_PROJECTS = 140,
    IDS_FORTRAN_SOURCES = 141,
    IDS_C_SOURCES = 142,
    IDS_ALL_FILES = 145,
    IDS_NOT_A_PROJECT = 149,
    IDS_NEW_PROJECT = 150,
    IDS_OPEN_PROJECT = 151,
    IDS_INSERT_FILES = 152,
    IDS_INSERT_QUESTION = 153,
    IDS_REMOVE_QUESTION = 154,
    // One resource with a line for each kind of entry; RemoveEntry picks the line through
    // GetSourceTypeNameLine.
    IDS_ENTRY_KIND_NAMES = 164,
    IDS_CREATE_NEW_FILE = 208,
    IDS_CANNOT_SAVE_FILE = 212,
    IDS_CANNOT_OPEN_FILE = 213,
    IDS_STOP_PROCESS = 234,
    IDS_VELIX_HEADERS = 327,
};

// A failure as the output window and the box show it: what failed, then the
// system's reason when there is one.
QString WithReason(const QString& what, const QString& reason) {
    return reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
}

// A desktop without windows: the project's own part only.
DesktopPeers& NoPeers() {
    // A single shared object is enough, and it outlives every reference handed out, so callers can
    // hold a DesktopPeers& without checking for null.
    static DesktopPeers peers;
    return peers;
}

// The file's bytes; a null array when it cannot be read.
QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = file.readAll();
    return bytes.isNull() ? QByteArray("") : bytes;  // empty, not missing
}

}  // namespace

CProjectManager& GetProjectManager() {
    static CProjectManager manager;
    return manager;
}

SourceType GetFolderSourceType(int folder) { return GetProjectManager().Project().GetFolderSourceType(folder); }

// Closing also puts the bookmark cursor back to 0, since a position in one project's list means
// nothing in the next.
void CProjectManager::SetProjectOpen(bool open) {
    projectOpen_ = open;
    if (!open)
        bookmarkCursor_ = 0;
}

// Entry 0 is the project file itself, stored relative to the project's directory. Without entries
// the result is an empty string. The other methods rely on this place too: they refuse index 0 for
// removal and for breakpoints.
QString CProjectManager::GetProjectFilePath() const {
    return project_.GetEntryCount() > 0 ? project_.PathInDirectory(project_.GetEntryPath(0)) : QString();
}

bool CProjectManager::IsJobRunning() { return !GetToolRunner().IsIdle(); }

// The debugger is asked through the tool runner's hook; while no hook is set, the answer is that
// nothing is being debugged.
bool CProjectManager::IsDebugging() const {
    const CToolRunner::Hooks& runner = GetToolRunner().GetHooks();
    return runner.debuggerInSession && runner.debuggerInSession();
}

// The third filter follows the active configuration's target: Fortran sources for a Fortran
// target, otherwise C sources, which is also the choice when there are no configurations.
QList<int> CProjectManager::SourceFilters() const {
    const bool fortran = !project_.Configurations().isEmpty() &&
                         project_.Configurations().value(project_.GetActiveConfigurationIndex()).IsFortranTarget();
    return {IDS_VELIX_SOURCES, IDS_VELIX_HEADERS, fortran ? IDS_FORTRAN_SOURCES : IDS_C_SOURCES, IDS_ALL_FILES};
}

// An empty string stands for both a cancelled choice and a missing chooser, so callers test only
// isEmpty(). Of several chosen files only the first is used.
QString CProjectManager::ChooseFile(const FileChoice& choice) const {
    if (!hooks_.chooseFiles)
        return QString();
    const QStringList chosen = hooks_.chooseFiles(choice);
    return chosen.isEmpty() ? QString() : AbsolutePath(chosen.first());
}

void CProjectManager::FillTree() const {
    if (hooks_.fillTree)
        hooks_.fillTree();
}

void CProjectManager::SetTitle(const QString& name) const {
    if (hooks_.setTitle)
        hooks_.setTitle(name);
}

// Decides by comparing three texts: the new one, the one on disk and lastSeen. A null array means
// a missing file or nothing seen yet, which differs from an empty file. If lastSeen is A and the
// disk holds B, then writing A leaves B alone, while writing C asks first. With lastSeen null, a
// differing file is replaced without a question.
CProjectManager::FileWrite CProjectManager::WriteIfChanged(const QString& path, const QByteArray& text,
                                                           QByteArray& lastSeen, QString& error) {
    const QByteArray onDisk = ReadWholeFile(path);
    if (onDisk == text) {
        // The disk already holds this text, whoever wrote it, so it becomes the new base for later
        // comparisons.
        lastSeen = text;
        return FileWrite::Unneeded;
    }
    // Nothing of ours changed: what another environment wrote there stays
    // (a file that is gone is written again).
    if (!onDisk.isNull() && !lastSeen.isNull() && text == lastSeen)
        return FileWrite::Unneeded;
    if (!onDisk.isNull() && !lastSeen.isNull() && onDisk != lastSeen) {
        const QString question = QStringLiteral(
                                     "File %1\r\nhas been changed by another program since it was read.\r\n"
                                     "Do you want to replace it with this environment's version?")
                                     .arg(QDir::toNativeSeparators(path));
        // Declining counts as Unneeded, not as a failure, so SaveProject does not offer a retry.
        // lastSeen stays as it was, and a later save that still differs asks again.
        if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FileWrite::Unneeded;
    }
    if (!WriteFileAtomically(
            path, [&text](QIODevice& device) { device.write(text); }, &error))
        return FileWrite::Failed;
    // Updated only after the write succeeded; otherwise a retry would take the unsaved text for
    // one already seen and skip it.
    lastSeen = text;
    return FileWrite::Written;
}

// Repeats until the save succeeds or the user cancels. The text is built anew on each pass, and if
// it cannot be built, the disk is not touched. Returns true as well when WriteIfChanged found
// nothing to write.
bool CProjectManager::SaveProject() {
    SetProjectDirectory();
    const QString path = GetProjectFilePath();
    for (;;) {
        QString error;
        QByteArray bytes;
        if (WriteProjectText(project_, bytes, error) &&
            WriteIfChanged(path, bytes, projectFileText_, error) != FileWrite::Failed)
            return true;
        const QString text = WithReason(FormatText(LoadResString(IDS_CANNOT_SAVE_FILE), {path}), error);
        AppendOutputLine(text);
        if (ShowMessageBox(text, MB_RETRYCANCEL | MB_ICONHAND) != IDRETRY)
            return false;
    }
}

void CProjectManager::NewProject() {
    if (IsJobRunning())
        return;
    FileChoice choice;
    choice.save = true;
    choice.filterIds = {IDS_PROJECTS, IDS_ALL_FILES};
    choice.titleId = IDS_NEW_PROJECT;
    choice.defaultExtension = GetSourceTypeExtension(kSourceProjectFile);
    // The path is chosen before the current project is closed, so cancelling the chooser leaves
    // that project open.
    const QString path = ChooseFile(choice);
    if (path.isEmpty() || !CloseProject())
        return;
    project_.CreateNew(path);
    // Null texts mean that nothing has been seen on disk, so WriteIfChanged puts the new project
    // over an existing file without asking.
    projectFileText_ = QByteArray();
    desktopFileText_ = QByteArray();
    // Must come before SaveProject, because SetProjectDirectory does nothing while no project is
    // open. A save that is given up takes the flag back.
    SetProjectOpen(true);
    if (!SaveProject()) {
        SetProjectOpen(false);
        return;
    }
    SetTitle(project_.GetName());
    FillTree();
    OnProjectSettings();
}

bool CProjectManager::OnOpenProject() {
    if (IsJobRunning())
        return false;
    FileChoice choice;
    choice.filterIds = {IDS_PROJECTS, IDS_ALL_FILES};
    choice.titleId = IDS_OPEN_PROJECT;
    const QString path = ChooseFile(choice);
    return !path.isEmpty() && OpenProject(path, true);
}

// The current project is closed before the new path is checked, so any failure after that point
// leaves no project open. With report false, an unreadable or invalid file makes this return false
// without a message box.
bool CProjectManager::OpenProject(const QString& path, bool report) {
    if (IsJobRunning() || !CloseProject())
        return false;
    const QString fullPath = AbsolutePath(path);
    // Only a regular file that can be read is tried; the user may fix it
    // and retry.
    while (!IsRegularFile(fullPath) || !QFileInfo(fullPath).isReadable()) {
        if (!report)
            return false;
        const QString text = FormatText(LoadResString(IDS_CANNOT_OPEN_FILE), {fullPath});
        if (ShowMessageBox(text, MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY)
            return false;
    }
    project_.CreateNew(fullPath);
    QString error;
    if (!ReadProjectFile(project_, fullPath, error)) {
        if (report)
            ShowMessageBox(FormatText(LoadResString(IDS_NOT_A_PROJECT), {fullPath}), MB_OK | MB_ICONHAND);
        return false;
    }
    // Both texts are remembered as the base for WriteIfChanged, so that a change made by another
    // program is noticed at the next save. A missing desktop file gives a null array, and it is
    // then written without a question.
    projectFileText_ = ReadWholeFile(fullPath);
    desktopFileText_ = ReadWholeFile(project_.PathInDirectory(project_.GetDesktopFileName()));
    SetProjectOpen(true);
    SetTitle(project_.GetName());
    DesktopPeers* peers = hooks_.desktopPeers ? hooks_.desktopPeers() : nullptr;
    try {
        project_.ReadDesktopFile(peers ? *peers : NoPeers());
    } catch (const ArchiveError& damaged) {
        // What was restored stays; the project itself is open.
        AppendOutputLine(QString::fromStdString(damaged.what()));
    }
    FillTree();
    if (hooks_.marksChanged)
        hooks_.marksChanged();
    return true;
}

// Returns false, with the project still open, when a job is running, the user keeps the debugged
// process, or the documents are not saved. After those checks closing can no longer be stopped,
// even by failed writes. Without an open project it succeeds at once, which lets NewProject and
// OpenProject call it in every case.
bool CProjectManager::CloseProject() {
    if (!projectOpen_)
        return true;
    if (IsJobRunning())
        return false;
    if (IsDebugging()) {
        if (ShowMessageBox(LoadResString(IDS_STOP_PROCESS), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
            return false;
        if (hooks_.stopDebugging)
            hooks_.stopDebugging();
    }
    if (hooks_.saveDocumentsBeforeClose && !hooks_.saveDocumentsBeforeClose())
        return false;

    // The desktop text is taken while the documents and panes are still filled; clearing the parts
    // and closing the documents must come later.
    SetProjectDirectory();
    DesktopPeers* peers = hooks_.desktopPeers ? hooks_.desktopPeers() : nullptr;
    DesktopPeers& shown = peers ? *peers : NoPeers();
    QString error;
    const QString desktopPath = project_.PathInDirectory(project_.GetDesktopFileName());
    if (WriteIfChanged(desktopPath, project_.GetDesktopText(shown), desktopFileText_, error) == FileWrite::Failed) {
        const QString text =
            WithReason(FormatText(LoadResString(IDS_CANNOT_SAVE_FILE), {project_.GetDesktopFileName()}), error);
        AppendOutputLine(text);
        ShowMessageBox(text, MB_OK | MB_ICONHAND);
    } else {
        // The parts pane is emptied once its list is in the file.
        shown.ClearParts();
    }
    // Closing goes on whether or not the project file could be written.
    SaveProject();
    // project_ keeps its entries after closing, and the path is taken here for the list of recent
    // projects.
    const QString path = GetProjectFilePath();
    if (hooks_.closeDocumentsAfterClose)
        hooks_.closeDocumentsAfterClose();

    // Cleared only after SaveProject, which needs the open flag to set the directory. The hooks
    // below then run with the project already closed.
    SetProjectOpen(false);
    SetTitle(QString());
    if (hooks_.marksChanged)
        hooks_.marksChanged();
    FillTree();
    if (hooks_.addRecentProject)
        hooks_.addRecentProject(path);
    return true;
}

// A file already in the project counts as success, even while a job is running. With ask false the
// tree is not refilled, which leaves that to the caller, so a batch refills it once. The result
// does not depend on the save: the entry stays in memory if the user cancels it.
bool CProjectManager::AddFile(const QString& path, bool ask, int parent) {
    if (!projectOpen_)
        return false;
    const QString fullPath = AbsolutePath(path);
    if (project_.FindEntry(fullPath) >= 0)
        return true;
    if (IsJobRunning())
        return false;
    const QString relative = MakeRelativePath(fullPath, true);
    if (ask &&
        ShowMessageBox(FormatText(LoadResString(IDS_INSERT_QUESTION), {relative}), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    project_.AddEntry(relative, 0, parent);
    SaveProject();
    if (ask)
        FillTree();
    return true;
}

void CProjectManager::InsertFiles(int parent) {
    if (!projectOpen_ || IsJobRunning() || !hooks_.chooseFiles)
        return;
    FileChoice choice;
    choice.multiple = true;
    choice.mustExist = false;
    choice.filterIds = SourceFilters();
    choice.titleId = IDS_INSERT_FILES;
    choice.defaultExtension = GetSourceTypeExtension(project_.GetFolderSourceType(parent));
    choice.folder = project_.GetDirectory();
    const QStringList chosen = hooks_.chooseFiles(choice);
    if (chosen.isEmpty())
        return;
    SetProjectDirectory();
    for (const QString& file : chosen) {
        const QString path = AbsolutePath(file);
        // A file that cannot be created is given up; the others go in.
        if (CanWriteFile(path))
            AddFile(path, false, parent);
    }
    FillTree();
}

void CProjectManager::AddNewFile() {
    if (!projectOpen_ || IsJobRunning())
        return;
    FileChoice choice;
    choice.save = true;
    choice.filterIds = SourceFilters();
    choice.titleId = IDS_CREATE_NEW_FILE;
    choice.defaultExtension = GetSourceTypeExtension(kSourceVelix);
    choice.folder = project_.GetDirectory();
    // A path already in the project is not added again but simply opened.
    const QString path = ChooseFile(choice);
    if (path.isEmpty())
        return;
    SetProjectDirectory();
    if (project_.FindEntry(path) < 0) {
        if (!CanWriteFile(path))
            return;
        AddFile(path, false, -1);
        FillTree();
    }
    if (hooks_.openSource)
        hooks_.openSource(path, -1);
}

// Index 0, the project file, is refused along with negative and too large indexes. Nothing is
// removed while a job or the debugger runs. The entry is gone from memory even if the save after
// it is cancelled.
void CProjectManager::RemoveEntry(int index) {
    if (!projectOpen_ || IsJobRunning() || IsDebugging() || index <= 0 || index >= project_.GetEntryCount())
        return;
    // Only folders and files are removed, never the project file.
    const SourceType kind = project_.GetEntryKind(index);
    if (kind == kSourceProjectFile)
        return;
    const int line = GetSourceTypeNameLine(kind);
    const QString text = FormatText(LoadResString(IDS_REMOVE_QUESTION),
                                    {LoadStringLine(IDS_ENTRY_KIND_NAMES, line), project_.GetEntryPath(index)});
    if (ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    project_.RemoveEntryAt(index);
    SaveProject();
    if (hooks_.marksChanged)
        hooks_.marksChanged();
    FillTree();
}

void CProjectManager::OnProjectSettings() {
    if (projectOpen_ && hooks_.projectSettings)
        hooks_.projectSettings();
}

void CProjectManager::OnConfigurations() {
    if (projectOpen_ && hooks_.configurations)
        hooks_.configurations();
}

// Sets the current directory of the whole process, not just of this object.
void CProjectManager::SetProjectDirectory() const {
    if (projectOpen_)
        QDir::setCurrent(project_.GetDirectory());
}

QString CProjectManager::MakeRelativePath(const QString& path, bool) const { return project_.MakeRelativePath(path); }

// Returns a reference into the active configuration, or to a separate list when no project is
// open. Ask again after a project or configuration change instead of keeping the reference.
AnalyzerIntervalList& CProjectManager::GetAnalyzerIntervals() {
    if (projectOpen_)
        return project_.GetActiveConfiguration().analysis.intervals;
    return intervalsWithoutProject_;
}

void CProjectManager::ToggleBreakpoint(const QString& path, int line) {
    if (!projectOpen_ || path.isEmpty())
        return;
    int entry = project_.FindEntry(path);
    if (entry < 0) {
        if (!AddFile(path, true, -1))
            return;
        // AddFile reports only success, so the index of the new entry has to be looked up.
        entry = project_.FindEntry(path);
    }
    if (entry <= 0)
        return;
    QList<BREAKINFO>& breakpoints = project_.Breakpoints();
    for (qsizetype i = 0; i < breakpoints.size(); ++i) {
        if (breakpoints[i].file == entry && breakpoints[i].line == line + 1) {
            // Sent before removeAt, while the reference still points to this breakpoint.
            if (hooks_.sendBreakpoint)
                hooks_.sendBreakpoint(breakpoints[i], true);
            breakpoints.removeAt(i);
            return;
        }
    }
    BREAKINFO breakpoint;
    breakpoint.file = entry;
    breakpoint.line = line + 1;
    breakpoint.flags = 1;
    // The monitor names breakpoints by their ids: each gets one of its own.
    for (const BREAKINFO& other : breakpoints)
        breakpoint.id = std::max(breakpoint.id, other.id);
    // One above the highest id found: with 2 and 5 in the list the result is past 5, and the gap
    // at 3 is not filled.
    ++breakpoint.id;
    breakpoints.append(breakpoint);
    if (hooks_.sendBreakpoint)
        hooks_.sendBreakpoint(breakpoint, false);
}

// With query set, only tells whether the line has a breakpoint, enabled or not, and changes
// nothing. Otherwise it flips the state and returns true, or false when there is no breakpoint to
// flip.
bool CProjectManager::ToggleBreakpointEnabled(const QString& path, int line, bool query) {
    if (!projectOpen_)
        return false;
    const int entry = project_.FindEntry(path);
    if (entry <= 0)
        return false;
    for (BREAKINFO& breakpoint : project_.Breakpoints()) {
        if (breakpoint.file != entry || breakpoint.line != line + 1)
            continue;
        if (query)
            return true;
        // Only enabled breakpoints live on the link.
        if (breakpoint.enabled) {
            // The removal goes out before the flag is cleared, and in the other branch the flag is
            // set before sending, so the hook sees the breakpoint as enabled both times.
            if (hooks_.sendBreakpoint)
                hooks_.sendBreakpoint(breakpoint, true);
            breakpoint.enabled = 0;
        } else {
            breakpoint.enabled = 1;
            if (hooks_.sendBreakpoint)
                hooks_.sendBreakpoint(breakpoint, false);
        }
        return true;
    }
    return false;
}

// A bookmark is stored as text and parsed here into line and path. A bad index or a text that does
// not parse is ignored.
void CProjectManager::GoToBookmark(int index) {
    const QStringList& bookmarks = project_.Bookmarks();
    if (!projectOpen_ || index < 0 || index >= bookmarks.size())
        return;
    int line = 0;
    QString path;
    if (!CProject::ParseBookmark(bookmarks[index], line, path) || !hooks_.openSource)
        return;
    hooks_.openSource(path, line);
}

// Wraps at both ends: with 3 bookmarks, a step of +1 from 2 gives 3 and becomes 0, and a step of
// -1 from 0 gives -1 and becomes 2. A cursor left beyond a list that has since become shorter is
// brought back to 0 by the same test.
void CProjectManager::StepBookmark(int step) {
    if (!CanMoveBetweenBookmarks())
        return;
    const int count = project_.Bookmarks().size();
    bookmarkCursor_ += step;
    if (bookmarkCursor_ >= count)
        bookmarkCursor_ = 0;
    else if (bookmarkCursor_ < 0)
        bookmarkCursor_ = count - 1;
    GoToBookmark(bookmarkCursor_);
}

void CProjectManager::NextBookmark() { StepBookmark(+1); }
void CProjectManager::PreviousBookmark() { StepBookmark(-1); }

void CProjectManager::ClearAllBookmarks() {
    if (!projectOpen_)
        return;
    // The cursor is left alone, as StepBookmark brings it back into range.
    project_.Bookmarks().clear();
    if (hooks_.marksChanged)
        hooks_.marksChanged();
}
