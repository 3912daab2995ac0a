/*
 * Keeps a project's bookmarks and breakpoints on their lines while a document is edited, and
 * connects documents to the project and the tool runner. InstallVelixDocumentHooks fills the hook
 * table through which CVelixDocument reaches this code. An edit arrives as a LineShift and moves
 * the marks in the project's own lists. A snapshot for each document, held in one static table,
 * lets its marks be put back as they stood when it was taken. Bookmarks name their file by path
 * and breakpoints by entry index, so the two are handled separately.
 */
#include "project/DocumentMarks.h"

#include <QHash>
#include <QSet>

#include "platform/SharedHelpers.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"

namespace {

// Where a mark on `line` goes: -1 when its line lost its start.
int ShiftedLine(int line, const LineShift& shift) {
    if (line < shift.first)
        return line;
    if (line <= shift.last)
        return -1;
    return line + shift.delta;
}

}  // namespace

// Works on line numbers as ParseBookmark returns them. Returns true when at least one bookmark
// moved or was dropped; bookmarks of other files and text that does not parse keep their place in
// the list.
bool ShiftBookmarks(QStringList& bookmarks, const QString& path, const LineShift& shift) {
    // The lines of the file's bookmarks that keep their place are taken
    // first, so that a moved one landing on one of them is the one that goes.
    QList<int> lines(bookmarks.size(), -1);
    QSet<int> taken;
    taken.reserve(static_cast<int>(bookmarks.size() * 1.2) + 1);
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        QString file;
        int line = 0;
        if (CProject::ParseBookmark(bookmarks[i], line, file) && file.compare(path, Qt::CaseInsensitive) == 0) {
            lines[i] = line;
            if (ShiftedLine(line, shift) == line)
                taken.insert(line);
        }
    }
    bool changed = false;
    QStringList kept;
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        // A negative entry in `lines` marks a bookmark that is not this file's, and it is kept
        // untouched.
        const int moved = lines[i] < 0 ? -1 : ShiftedLine(lines[i], shift);
        if (lines[i] < 0 || moved == lines[i]) {
            kept.append(bookmarks[i]);
            continue;
        }
        changed = true;
        if (moved < 0 || taken.contains(moved))
            continue;
        // Claims the new line, so a later bookmark moved onto it is dropped and the earlier one in
        // the list wins.
        taken.insert(moved);
        // The file part comes from the old bookmark rather than from `path`, which matched without
        // regard to case and may be spelled differently.
        kept.append(CProject::FormatBookmark(moved, GetQuotedField(bookmarks[i], 1)));
    }
    bookmarks = kept;
    return changed;
}

bool ShiftBreakpoints(QList<BREAKINFO>& breakpoints, int entry, const LineShift& shift, const BreakpointSender& send) {
    QSet<int> taken;
    for (const BREAKINFO& breakpoint : breakpoints) {
        if (breakpoint.file == entry && breakpoint.line - 1 < shift.first)
            taken.insert(breakpoint.line);
    }
    bool changed = false;
    // The index advances only when the breakpoint stays, because removeAt brings the next one to
    // the same position.
    for (int i = 0; i < breakpoints.size();) {
        BREAKINFO& breakpoint = breakpoints[i];
        if (breakpoint.file != entry || breakpoint.line - 1 < shift.first) {
            ++i;
            continue;
        }
        changed = true;
        // Sent with true while it still holds the old line, then with false once the new line is
        // set. A breakpoint that is dropped gets only the first call.
        if (send)
            send(breakpoint, true);
        const int moved = ShiftedLine(breakpoint.line - 1, shift);
        if (moved < 0 || taken.contains(moved + 1)) {
            breakpoints.removeAt(i);
            continue;
        }
        breakpoint.line = moved + 1;
        taken.insert(breakpoint.line);
        if (send)
            send(breakpoint, false);
        ++i;
    }
    return changed;
}

namespace {

// The project's marks of a file as they stand for its saved text.
struct SavedMarks {
    QStringList bookmarks;
    QList<BREAKINFO> breakpoints;
};

// Keyed by the document's address, which is not followed. An entry lasts until forgetSavedMarks
// removes it, which must happen before another document can take that address.
QHash<const CVelixDocument*, SavedMarks>& SavedMarksOfDocuments() {
    static QHash<const CVelixDocument*, SavedMarks> saved;
    return saved;
}

bool IsBookmarkOf(const QString& bookmark, const QString& path) {
    QString file;
    int line = 0;
    return CProject::ParseBookmark(bookmark, line, file) && file.compare(path, Qt::CaseInsensitive) == 0;
}

void KeepSavedMarks(CVelixDocument& document) {
    const CProject& project = GetProjectManager().Project();
    const QString& path = document.GetPathName();
    const int entry = project.FindEntry(path);
    SavedMarks saved;
    for (const QString& bookmark : project.Bookmarks()) {
        if (IsBookmarkOf(bookmark, path))
            saved.bookmarks.append(bookmark);
    }
    for (const BREAKINFO& breakpoint : project.Breakpoints()) {
        // File 0 means the whole program, so breakpoints are gathered only for an entry above 0.
        if (entry > 0 && breakpoint.file == entry)
            saved.breakpoints.append(breakpoint);
    }
    // Replaces an earlier snapshot. One without marks is stored as well, so restoring it clears
    // marks set since.
    SavedMarksOfDocuments().insert(&document, saved);
}

void RestoreSavedMarks(CVelixDocument& document) {
    const auto found = SavedMarksOfDocuments().constFind(&document);
    CProjectManager& manager = GetProjectManager();
    if (found == SavedMarksOfDocuments().constEnd() || !manager.IsProjectOpen())
        return;
    CProject& project = manager.Project();
    const QString& path = document.GetPathName();
    const int entry = project.FindEntry(path);
    // The file's current marks go before the saved ones are appended, or those in both would
    // appear twice. The snapshot stays in the table and can be used again.
    project.Bookmarks().removeIf([&path](const QString& bookmark) { return IsBookmarkOf(bookmark, path); });
    project.Bookmarks().append(found->bookmarks);
    if (entry > 0) {
        project.Breakpoints().removeIf([entry](const BREAKINFO& breakpoint) { return breakpoint.file == entry; });
        project.Breakpoints().append(found->breakpoints);
    }
    if (manager.GetHooks().marksChanged)
        manager.GetHooks().marksChanged();
}

}  // namespace

void InstallVelixDocumentHooks() {
    CVelixDocument::Hooks& hooks = CVelixDocument::GetHooks();
    hooks.isProjectOpen = [] { return GetProjectManager().IsProjectOpen(); };
    hooks.shiftProjectMarks = [](CVelixDocument& document, const LineShift& shift) {
        CProjectManager& manager = GetProjectManager();
        CProject& project = manager.Project();
        const QString& path = document.GetPathName();
        bool changed = ShiftBookmarks(project.Bookmarks(), path, shift);
        const int entry = project.FindEntry(path);
        // ShiftBreakpoints stands left of the || so that it runs even when bookmarks have already
        // changed.
        if (entry > 0)
            changed =
                ShiftBreakpoints(project.Breakpoints(), entry, shift, manager.GetHooks().sendBreakpoint) || changed;
        if (changed && manager.GetHooks().marksChanged)
            manager.GetHooks().marksChanged();
    };
    hooks.keepSavedMarks = KeepSavedMarks;
    hooks.restoreSavedMarks = RestoreSavedMarks;
    hooks.forgetSavedMarks = [](CVelixDocument& document) { SavedMarksOfDocuments().remove(&document); };
    hooks.toolsBusy = [] {
        CToolRunner& runner = GetToolRunner();
        return !runner.IsIdle() || (runner.GetHooks().debuggerInSession && runner.GetHooks().debuggerInSession());
    };
    hooks.findProjectEntry = [](const QString& path) {
        const CProjectManager& manager = GetProjectManager();
        return manager.IsProjectOpen() ? manager.Project().FindEntry(path) : -1;
    };
    hooks.compile = [](CVelixDocument& document) {
        CToolRunner& runner = GetToolRunner();
        const QString path = document.GetPathName();
        const CToolRunner::Hooks& runnerHooks = runner.GetHooks();
        // Saving comes first, then adding the file to an open project that lacks it, then the
        // compile. A refusal at either earlier step ends the command.
        if (runnerHooks.saveDocumentsForCompile &&
            !runnerHooks.saveDocumentsForCompile(path, runner.promptBeforeSaving != 0))
            return;
        CProjectManager& manager = GetProjectManager();
        if (manager.IsProjectOpen() && manager.Project().FindEntry(path) < 0 && !manager.AddFile(path, true, -1))
            return;
        runner.StartCompile(path);
    };
    // A negative index adds the file, a positive one removes that entry, and 0 does nothing.
    hooks.addOrRemove = [](const QString& path, int index) {
        CProjectManager& manager = GetProjectManager();
        if (index < 0)
            manager.AddFile(path, true, -1);
        else if (index > 0)
            manager.RemoveEntry(index);
    };
}
