#pragma once
// The one owner of the open project.
#include <QString>

#include <functional>

#include "project/Project.h"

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
        // Adds a file to the project after asking; false when refused.
        std::function<bool(const QString& path)> addFile;
        // Removes a project entry.
        std::function<void(int index)> removeEntry;
    };

    bool IsProjectOpen() const { return projectOpen_; }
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

    bool projectOpen_ = false;
    CProject project_;
    AnalyzerIntervalList intervalsWithoutProject_;
    int bookmarkCursor_ = 0;
    Hooks hooks_;
};

CProjectManager& GetProjectManager();

// The kind a new file in that folder of the open project gets by default.
SourceType GetFolderSourceType(int folder);
