#pragma once
// One project: its folders and source files as a tree of entries, its build
// configurations, bookmarks, breakpoints and task groups.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "project/DebugRecords.h"
#include "project/PrjConfiguration.h"
#include "project/SourceType.h"

class DesktopPeers;

// One element of the project's tree. Entry 0 is the project file itself.
struct ProjectEntry {
    QString path;  // a folder's display name, or a file's path as stored
    SourceType kind = kSourceOther;
    int32_t rebuild = 1;  // entry 0: configure again; a source: compile again
    int32_t parent = 0;   // index of the folder entry that holds it, 0 for the root

    bool operator==(const ProjectEntry& other) const {
        return path == other.path && kind == other.kind && rebuild == other.rebuild && parent == other.parent;
    }
};

class CProject {
public:
    CProject();

    // Resets the project for the project file at `projectFilePath`: entry 0,
    // the configurations "Debug" and "Release", and nothing else.
    void CreateNew(const QString& projectFilePath);

    QString GetName() const;
    QString GetDesktopFileName() const;
    const QString& GetDirectory() const { return directory_; }

    // The path relative to the project directory when it lies under it
    // (compared without regard to case); otherwise unchanged.
    QString MakeRelativePath(const QString& path) const;

    // The file a stored path names: a relative one lies in the project
    // folder, and one that does not exist as written is looked up in its
    // folder without regard to case. Unchanged when there is no such file.
    QString LocateFile(const QString& storedPath) const;
    // A file name in the project folder.
    QString PathInDirectory(const QString& name) const;

    int GetEntryCount() const { return entries_.size(); }
    const QList<ProjectEntry>& GetEntries() const { return entries_; }
    // Appends an entry: kind 0 decides by the extension, a negative parent
    // puts it into the default folder of its kind. Returns its index, or 0
    // when the path is empty (nothing is added).
    int AddEntry(const QString& path, int kind = 0, int parent = -1);
    void RemoveEntryAt(int i);
    // The first file entry whose stored path equals `path` made relative,
    // without regard to case; -1 when there is none.
    int FindEntry(const QString& path) const;

    SourceType GetEntryKind(int i) const;       // kSourceOther for an index outside the entries
    void SetEntryKind(int i, SourceType kind);  // an index outside the entries is ignored
    const QString& GetEntryPath(int i) const;
    void SetEntryPath(int i, const QString& path);
    int32_t GetRebuildFlag(int i) const;
    void SetRebuildFlag(int i, int32_t flag);
    void SetAllRebuildFlags();
    int32_t GetParent(int i) const;
    void SetParent(int i, int32_t parent);

    // The kind a new file in that folder gets by default.
    SourceType GetFolderSourceType(int folder) const;

    // Entry indexes in the order the project file lists them: entry 0, then
    // the tree depth first with each folder's contents in entry order.
    QList<int> GetTreeOrder() const;
    // Walks the tree depth first from the root, as the project file lists it.
    void VisitTree(const std::function<void(int folder)>& beginFolder, const std::function<void(int entry)>& file,
                   const std::function<void(int folder)>& endFolder) const;

    QList<CPrjConfiguration>& Configurations() { return configurations_; }
    const QList<CPrjConfiguration>& Configurations() const { return configurations_; }
    // Copies of the configurations, for editing apart from the project.
    void CopyConfigurations(QList<CPrjConfiguration>& copies) const { copies = configurations_; }
    // The configurations become copies of those given.
    void ReplaceConfigurations(const QList<CPrjConfiguration>& configurations) { configurations_ = configurations; }
    int GetActiveConfigurationIndex() const { return activeConfiguration_; }
    // An index outside the configurations selects the first.
    void SetActiveConfiguration(int index);
    CPrjConfiguration& GetActiveConfiguration();

    // Bookmarks are "(line)\"path\"" texts, each at most once.
    QStringList& Bookmarks() { return bookmarks_; }
    const QStringList& Bookmarks() const { return bookmarks_; }
    static QString FormatBookmark(int line, const QString& path);
    // Reads a bookmark's line and path; false when the text is not one.
    static bool ParseBookmark(const QString& bookmark, int& line, QString& path);
    // Removes the bookmark when one equal without regard to case exists,
    // otherwise appends it. Returns true when it was added.
    bool ToggleBookmark(int line, const QString& path);

    QList<BREAKINFO>& Breakpoints() { return breakpoints_; }
    const QList<BREAKINFO>& Breakpoints() const { return breakpoints_; }

    QList<UserTaskGroup>& TaskGroups() { return taskGroups_; }
    const QList<UserTaskGroup>& TaskGroups() const { return taskGroups_; }
    int GetActiveTaskGroupIndex() const { return activeTaskGroup_; }
    void SetActiveTaskGroupIndex(int index) { activeTaskGroup_ = index; }
    // The active user group; only valid while the active index names one.
    UserTaskGroup& GetActiveTaskGroup();

    const QString& GetTraceBaseName() const { return traceBaseName_; }
    void SetTraceBaseName(const QString& name) { traceBaseName_ = name; }

    // Writes the desktop file into the project folder through a temporary
    // file renamed into place; false when it cannot be written.
    bool WriteDesktopFile(DesktopPeers& peers, QString* error = nullptr) const;
    // The desktop file's bytes as WriteDesktopFile writes them.
    QByteArray GetDesktopText(DesktopPeers& peers) const;
    // Reads the desktop file. False when it is missing, not a regular file,
    // shorter than 4 bytes or of another kind: the project then has no
    // breakpoints or bookmarks and the peers no watches. A file that ends
    // early or holds impossible values throws ArchiveError naming the file;
    // what was restored until then stays.
    bool ReadDesktopFile(DesktopPeers& peers);

    // Used by the project file reader, which builds entries as it reads them.
    void SetDirectory(const QString& directory) { directory_ = directory; }
    ProjectEntry& EntryAt(int i);
    const ProjectEntry& EntryAt(int i) const;
    int AppendEntry(const ProjectEntry& entry);

private:
    void AssignDefaultFolder(int i);

    QString directory_;
    QList<CPrjConfiguration> configurations_;
    int activeConfiguration_ = 0;
    QList<ProjectEntry> entries_;
    QStringList bookmarks_;
    QList<BREAKINFO> breakpoints_;
    QList<UserTaskGroup> taskGroups_;
    int activeTaskGroup_ = -1;
    QString traceBaseName_;
};
