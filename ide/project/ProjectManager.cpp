#include "project/ProjectManager.h"

#include <QDir>

CProjectManager& GetProjectManager() {
    static CProjectManager manager;
    return manager;
}

SourceType GetFolderSourceType(int folder) { return GetProjectManager().Project().GetFolderSourceType(folder); }

void CProjectManager::SetProjectOpen(bool open) {
    projectOpen_ = open;
    if (!open)
        bookmarkCursor_ = 0;
}

void CProjectManager::SetProjectDirectory() const {
    if (projectOpen_)
        QDir::setCurrent(project_.GetDirectory());
}

QString CProjectManager::MakeRelativePath(const QString& path, bool) const { return project_.MakeRelativePath(path); }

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
        if (!hooks_.addFile || !hooks_.addFile(path))
            return;
        entry = project_.FindEntry(path);
    }
    if (entry <= 0)
        return;
    QList<BREAKINFO>& breakpoints = project_.Breakpoints();
    for (qsizetype i = 0; i < breakpoints.size(); ++i) {
        if (breakpoints[i].file == entry && breakpoints[i].line == line + 1) {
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
    breakpoints.append(breakpoint);
    if (hooks_.sendBreakpoint)
        hooks_.sendBreakpoint(breakpoint, false);
}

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
    project_.Bookmarks().clear();
    if (hooks_.marksChanged)
        hooks_.marksChanged();
}
