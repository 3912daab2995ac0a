/*
 * Keeps one project in memory as a flat list of entries that forms a tree through parent indexes,
 * next to its configurations, bookmarks, breakpoints and task groups. Entry 0 is the root, so
 * parent 0 means the top level. Since parents and breakpoints refer to entries by position,
 * removing an entry renumbers both. CreateNew sets up the state the rest builds on; AddEntry then
 * files sources into folders, and VisitTree turns the indexes back into a nested walk.
 */
#include "project/Project.h"

#include <QDir>

#include <stdexcept>

#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/SharedHelpers.h"
#include "project/ScanNumber.h"

namespace {

constexpr int kFolderNamesString = 161;

void CheckIndex(int i, int size, const char* what) {
    if (i < 0 || i >= size)
        throw std::out_of_range(what);
}

}  // namespace

CProject::CProject() = default;

// Also changes the working directory of the process, so relative paths resolve against the project
// folder from here on.
void CProject::CreateNew(const QString& projectFilePath) {
    directory_ = GetFileDirectory(projectFilePath);
    QDir::setCurrent(directory_);

    const QString fileName = GetFileName(projectFilePath);
    entries_.clear();
    entries_.append(ProjectEntry{fileName, kSourceProjectFile, 1, 0});

    // A dot at position 0 does not start an extension: "demo.prn" gives "demo", while ".prn" stays
    // whole.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString baseName = dot > 0 ? fileName.left(dot) : fileName;
    configurations_.clear();
    configurations_.append(CPrjConfiguration(QStringLiteral("Debug"), baseName));
    configurations_.append(CPrjConfiguration(QStringLiteral("Release"), baseName));
    activeConfiguration_ = 0;

    bookmarks_.clear();
    activeTaskGroup_ = -1;
    traceBaseName_.clear();
    // A new project starts without the debugging state of the one before,
    // also when no desktop file is read for it.
    breakpoints_.clear();
    taskGroups_.clear();
}

QString CProject::GetName() const {
    if (entries_.isEmpty())
        return QString();
    // The size test keeps at least one character of the name: "a.prn" gives "a", but a path of
    // just ".prn" is returned as it is.
    const QString& path = entries_[0].path;
    if (path.size() >= 5 && path.endsWith(QLatin1String(".prn")))
        return path.left(path.size() - 4);
    return path;
}

QString CProject::GetDesktopFileName() const { return GetName() + QStringLiteral(".dsk"); }

QString CProject::MakeRelativePath(const QString& path) const {
    // Linux has no short form of a folder, so both forms use the directory.
    const QString& prefix = directory_;
    // The "/" after the prefix keeps a sibling folder out: with the directory "/work/p",
    // "/work/p/src/a.f" becomes "src/a.f", but "/work/pq/a.f" is returned unchanged.
    if (path.size() > prefix.size() && path.startsWith(prefix, Qt::CaseInsensitive) &&
        path[prefix.size()] == QLatin1Char('/'))
        return path.mid(prefix.size() + 1);
    return path;
}

QString CProject::LocateFile(const QString& storedPath) const {
    const QString full = QDir::isAbsolutePath(storedPath) ? storedPath : PathInDirectory(storedPath);
    const QString found = FindPathIgnoringCase(full);
    return found.isEmpty() ? full : found;
}

QString CProject::PathInDirectory(const QString& name) const {
    return directory_.isEmpty() ? name : directory_ + QLatin1Char('/') + name;
}

ProjectEntry& CProject::EntryAt(int i) {
    CheckIndex(i, entries_.size(), "project entry index");
    return entries_[i];
}

const ProjectEntry& CProject::EntryAt(int i) const {
    CheckIndex(i, entries_.size(), "project entry index");
    return entries_[i];
}

int CProject::AppendEntry(const ProjectEntry& entry) {
    entries_.append(entry);
    return entries_.size() - 1;
}

int CProject::AddEntry(const QString& path, int kind, int parent) {
    if (path.isEmpty())
        return 0;
    const SourceType type = kind == 0 ? GetSourceTypeByExtension(path) : static_cast<SourceType>(kind);
    if (type == kSourceVelix && !entries_.isEmpty())
        entries_[0].rebuild = 1;
    const int added = AppendEntry(ProjectEntry{path, type, 1, parent});
    if (parent < 0)
        AssignDefaultFolder(added);
    return added;
}

// An existing folder with the default name wins, wherever it stands in the list. Failing that, the
// folder of the last entry of the same kind that has one is taken, and failing that, a new folder
// is made. A kind without a folder line stays at the root.
void CProject::AssignDefaultFolder(int i) {
    ProjectEntry& added = entries_[i];
    added.parent = 0;
    const int folderLine = GetDefaultFolderLine(added.kind);
    if (folderLine == 0)
        return;
    const QString folderName = LoadStringLine(kFolderNamesString, folderLine);
    int parent = 0;
    for (int k = 0; k < entries_.size(); ++k) {
        const ProjectEntry& entry = entries_[k];
        if (entry.kind == kSourceFolder && entry.path.compare(folderName, Qt::CaseInsensitive) == 0) {
            parent = k;
            break;
        }
        if (k != i && entry.kind == added.kind && entry.parent != 0)
            parent = entry.parent;
    }
    // The new folder gets parent 0, so AddEntry does not come back here. Appending may move the
    // list's storage, after which the reference `added` must not be used; hence the entry is
    // reached by its index.
    if (parent == 0)
        parent = AddEntry(folderName, kSourceFolder, 0);
    entries_[i].parent = parent;
}

void CProject::RemoveEntryAt(int i) {
    CheckIndex(i, entries_.size(), "project entry index");
    const int32_t removedParent = entries_[i].parent;
    entries_.removeAt(i);
    if (!entries_.isEmpty())
        entries_[0].rebuild = 1;
    for (ProjectEntry& entry : entries_) {
        if (entry.parent == i)
            entry.parent = removedParent;
        else if (entry.parent > i)
            --entry.parent;
    }
    // Runs from the end because removeAt shifts later elements down. Breakpoints of the removed
    // file go with it and those of later files follow their entry: after entry 3 is removed, file
    // 5 becomes 4.
    for (int k = breakpoints_.size() - 1; k >= 0; --k) {
        if (breakpoints_[k].file == i)
            breakpoints_.removeAt(k);
        else if (breakpoints_[k].file > i)
            --breakpoints_[k].file;
    }
}

// Folders are skipped because their path is a display name that might equal a file's path. Entry 0
// takes part, so the project file itself can be found and gives 0.
int CProject::FindEntry(const QString& path) const {
    const QString relative = MakeRelativePath(path);
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].kind != kSourceFolder && entries_[i].path.compare(relative, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

SourceType CProject::GetEntryKind(int i) const {
    if (i < 0 || i >= entries_.size())
        return kSourceOther;
    return entries_[i].kind;
}

void CProject::SetEntryKind(int i, SourceType kind) {
    if (i < 0 || i >= entries_.size())
        return;
    entries_[i].kind = kind;
}

const QString& CProject::GetEntryPath(int i) const { return EntryAt(i).path; }
void CProject::SetEntryPath(int i, const QString& path) { EntryAt(i).path = path; }
int32_t CProject::GetRebuildFlag(int i) const { return EntryAt(i).rebuild; }
void CProject::SetRebuildFlag(int i, int32_t flag) { EntryAt(i).rebuild = flag; }
int32_t CProject::GetParent(int i) const { return EntryAt(i).parent; }
void CProject::SetParent(int i, int32_t parent) { EntryAt(i).parent = parent; }

void CProject::SetAllRebuildFlags() {
    for (ProjectEntry& entry : entries_)
        entry.rebuild = 1;
}

// Compares the folder's name with lines of the same string that AssignDefaultFolder names folders
// from. The root, an entry that is no folder and a folder under another name all count as Velix.
SourceType CProject::GetFolderSourceType(int folder) const {
    if (folder <= 0 || folder >= entries_.size() || entries_[folder].kind != kSourceFolder)
        return kSourceVelix;
    static const SourceType kByLine[] = {kSourceVelix, kSourceFortran, kSourceC, kSourceHeader};
    for (int line = 1; line <= 4; ++line)
        if (entries_[folder].path.compare(LoadStringLine(kFolderNamesString, line), Qt::CaseInsensitive) == 0)
            return kByLine[line - 1];
    return kSourceVelix;
}

void CProject::VisitTree(const std::function<void(int folder)>& beginFolder, const std::function<void(int entry)>& file,
                         const std::function<void(int folder)>& endFolder) const {
    // Each folder's contents in entry order; an entry whose parent is no
    // folder is not part of the tree.
    QList<QList<int>> contents(entries_.size());
    // An entry lands in at most one list, so the walk meets it at most once. Folders that hold
    // each other do not hang on the root and are not reached, so the walk still ends. Entry 0 must
    // exist, since the walk starts there.
    for (int i = 1; i < entries_.size(); ++i) {
        const int parent = entries_[i].parent;
        if (parent == 0 || (parent > 0 && parent < entries_.size() && entries_[parent].kind == kSourceFolder))
            contents[parent].append(i);
    }
    // Iterative, so that deeply nested folders cannot exhaust the stack.
    struct Open {
        int folder;
        int next;
    };
    QList<Open> stack{{0, 0}};
    while (!stack.isEmpty()) {
        Open& top = stack.last();
        if (top.next == contents[top.folder].size()) {
            const int done = top.folder;
            stack.removeLast();
            if (done != 0)
                endFolder(done);
            continue;
        }
        // `next` is advanced before the stack grows: append can move the stack's elements, after
        // which `top` must not be used.
        const int entry = contents[top.folder][top.next++];
        if (entries_[entry].kind == kSourceFolder) {
            beginFolder(entry);
            stack.append(Open{entry, 0});
        } else {
            file(entry);
        }
    }
}

QList<int> CProject::GetTreeOrder() const {
    QList<int> order;
    if (entries_.isEmpty())
        return order;
    order.append(0);
    const auto add = [&order](int entry) { order.append(entry); };
    VisitTree(add, add, [](int) {});
    return order;
}

void CProject::SetActiveConfiguration(int index) {
    activeConfiguration_ = index < 0 || index >= configurations_.size() ? 0 : index;
}

CPrjConfiguration& CProject::GetActiveConfiguration() {
    // Checked although SetActiveConfiguration limits the index, because ReplaceConfigurations and
    // the list from Configurations() can change the count without touching it.
    CheckIndex(activeConfiguration_, configurations_.size(), "active configuration");
    return configurations_[activeConfiguration_];
}

QString CProject::FormatBookmark(int line, const QString& path) {
    return QStringLiteral("(%1)\"").arg(line) + path + QLatin1Char('"');
}

bool CProject::ParseBookmark(const QString& bookmark, int& line, QString& path) {
    int number = 0;
    if (!bookmark.startsWith(QLatin1Char('(')) || !ScanInt(bookmark.mid(1), number))
        return false;
    line = number;
    path = GetQuotedField(bookmark, 1);
    return true;
}

bool CProject::ToggleBookmark(int line, const QString& path) {
    const QString text = FormatBookmark(line, path);
    for (int i = 0; i < bookmarks_.size(); ++i) {
        if (bookmarks_[i].compare(text, Qt::CaseInsensitive) == 0) {
            bookmarks_.removeAt(i);
            return false;
        }
    }
    bookmarks_.append(text);
    return true;
}

UserTaskGroup& CProject::GetActiveTaskGroup() {
    CheckIndex(activeTaskGroup_, taskGroups_.size(), "active task group");
    return taskGroups_[activeTaskGroup_];
}
