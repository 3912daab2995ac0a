#pragma once
// The one owner of the open project, and the project commands: new, open,
// close and save a project, add new and existing files, remove an entry.
// Every operation that changes the project is refused while a tool job runs,
// so that the worker never sees the entries change under it.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "project/Project.h"

class DesktopPeers;

// What a file dialog the manager asks for offers.
struct FileChoice {
    bool save = false;      // a save-as dialog; otherwise an open dialog
    bool multiple = false;  // several files may be chosen
    bool mustExist = true;  // open dialogs: only existing files
    QList<int> filterIds;   // string resources of the filters, in order
    int titleId = 0;        // string resource of the title
    QString defaultExtension;
    QString folder;  // where the dialog starts; empty: where it was last
};

class CProjectManager {
public:
    // What the manager asks of the windows around it; the shell fills these
    // in, and each may stay empty.
    struct Hooks {
        // Opens a source at a line (the workspace manager's PostOpenSource).
        std::function<void(const QString& path, int line)> openSource;
        // Tells every view that bookmark and breakpoint marks changed.
        std::function<void()> marksChanged;
        // Withdraws a breakpoint from the running program (remove) or sends
        // it again; nothing outside a debugger session.
        std::function<void(const BREAKINFO& breakpoint, bool remove)> sendBreakpoint;
        // Shows a file dialog; the chosen paths, none when cancelled.
        std::function<QStringList(const FileChoice& choice)> chooseFiles;
        // The main window's title shows the project's name (empty: none).
        std::function<void(const QString& name)> setTitle;
        // The project pane follows the project.
        std::function<void()> fillTree;
        // The project settings sheet on the active configuration.
        std::function<void()> projectSettings;
        // The configurations dialog.
        std::function<void()> configurations;
        // The windows the desktop file describes; none: nothing is kept.
        std::function<DesktopPeers*()> desktopPeers;
        // Before a project closes: the modified documents are saved with
        // questions when the option says so; false when the user cancelled.
        std::function<bool()> saveDocumentsBeforeClose;
        // After it closed: the documents are closed when the option says so.
        std::function<void()> closeDocumentsAfterClose;
        std::function<void(const QString& path)> addRecentProject;
        // Ends the debugger's session.
        std::function<void()> stopDebugging;
    };

    bool IsProjectOpen() const { return projectOpen_; }
    // The full path of the open project's file.
    QString GetProjectFilePath() const;

    // Writes the project file, asking Retry/Cancel while it cannot be
    // written; false when the user gave up.
    bool SaveProject();
    // The New Project command: asks for the file, closes the open project,
    // writes the new one and shows its settings.
    void NewProject();
    // The Open Project command: asks for the file and opens it.
    bool OnOpenProject();
    // Opens a project file; with `report` failures are told to the user.
    bool OpenProject(const QString& path, bool report);
    // True when no project is open afterwards; false when refused or cancelled.
    bool CloseProject();
    // Adds a file (asking first with `ask`) under `parent` (negative: the
    // default folder of its kind); true when it is in the project afterwards.
    bool AddFile(const QString& path, bool ask, int parent = -1);
    // Asks for existing or new files and adds them under `parent`.
    void InsertFiles(int parent);
    // Asks for a new file, adds it and opens it.
    void AddNewFile();
    // Removes a folder or file entry after asking.
    void RemoveEntry(int index);
    void OnProjectSettings();
    // Project/Configurations: the configurations dialog, with a project open.
    void OnConfigurations();
    // The project is not to change now: a tool job runs.
    static bool IsJobRunning();
    void SetProjectOpen(bool open);

    CProject& Project() { return project_; }
    const CProject& Project() const { return project_; }
    Hooks& GetHooks() { return hooks_; }

    // Makes the project directory the current one, with a project open.
    void SetProjectDirectory() const;
    // The path relative to the project directory when it lies under it.
    // Linux has no short folder form, so `useLong` changes nothing.
    QString MakeRelativePath(const QString& path, bool useLong = true) const;

    CPrjConfiguration& GetActiveConfiguration() { return project_.GetActiveConfiguration(); }
    // The active configuration's intervals with a project open, otherwise
    // the manager's own.
    AnalyzerIntervalList& GetAnalyzerIntervals();

    // The breakpoint at a 0-based line of a file: removed when there is one,
    // otherwise set (a file outside the project is added to it first).
    void ToggleBreakpoint(const QString& path, int line);
    // Disables or enables the breakpoint at a 0-based line; with `query`
    // only tells whether there is one. False when there is none.
    bool ToggleBreakpointEnabled(const QString& path, int line, bool query);

    void GoToBookmark(int index);
    void NextBookmark();
    void PreviousBookmark();
    void ClearAllBookmarks();
    bool CanMoveBetweenBookmarks() const { return projectOpen_ && !project_.Bookmarks().isEmpty(); }
    int GetBookmarkCursor() const { return bookmarkCursor_; }

private:
    void StepBookmark(int step);
    bool IsDebugging() const;
    // The source filters of the file dialogs: Velix sources and headers, the
    // active target's language, all files.
    QList<int> SourceFilters() const;
    QString ChooseFile(const FileChoice& choice) const;
    void FillTree() const;
    void SetTitle(const QString& name) const;

    enum class FileWrite { Written, Unneeded, Failed };
    // Writes `text` to the file at `path` unless it holds it already or
    // nothing of this environment's changed since `lastSeen` (what it last
    // read or wrote there); a file another program changed since then is
    // replaced only when the user agrees.
    FileWrite WriteIfChanged(const QString& path, const QByteArray& text, QByteArray& lastSeen, QString& error);

    bool projectOpen_ = false;
    CProject project_;
    QByteArray projectFileText_;  // null: not read or written yet
    QByteArray desktopFileText_;
    AnalyzerIntervalList intervalsWithoutProject_;
    int bookmarkCursor_ = 0;
    Hooks hooks_;
};

CProjectManager& GetProjectManager();

// The kind a new file in that folder of the open project gets by default.
SourceType GetFolderSourceType(int folder);
