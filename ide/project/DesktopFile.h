#pragma once
// The desktop file (project name + ".dsk"): the session around a project,
// in the class library's binary archive form. The project keeps its own
// part (breakpoints, task groups, bookmarks, trace base name, active
// configuration); the windows around it give and take the rest through
// DesktopPeers.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class Archive;
class CProject;

// One document window.
struct DocViewArrtibute {
    QString path;             // relative to the project folder when it lies under it
    int32_t firstLine = 0;    // the selection (for a table: the current cell's row ...
    int32_t firstColumn = 0;  // ... and column)
    int32_t lastLine = 0;
    int32_t lastColumn = 0;
    int32_t columnBlock = 0;  // not stored; reads back as 0
    int32_t topLine = 0;      // first scroll value
    int32_t leftColumn = 0;   // second scroll value
    int32_t documentType = 0;
    int32_t encoding = -1;

    bool operator==(const DocViewArrtibute& other) const;
};

// One row of the watched-variables pane.
struct WatchedExpression {
    int32_t checkState = 0;  // 0 to 3
    QString expression;

    bool operator==(const WatchedExpression& other) const {
        return checkState == other.checkState && expression == other.expression;
    }
};

// What the desktop file asks of the windows around the project. The default
// stands for an environment without windows: nothing to collect or restore.
class DesktopPeers {
public:
    virtual ~DesktopPeers() = default;
    // The open documents' windows; returns the index of the active one.
    virtual int CollectViewAttributes(QList<DocViewArrtibute>& documents) { return 0; }
    virtual void RestoreViewAttributes(const QList<DocViewArrtibute>& documents, int active) {}
    virtual QList<WatchedExpression> GetWatches() { return {}; }
    virtual void ClearWatches() {}
    virtual void AddWatch(const WatchedExpression& watch) {}
    // The parts pane's list; the pane is emptied once it is written.
    virtual QStringList GetParts() { return {}; }
    virtual void ClearParts() {}
    virtual void AddPart(const QString& part) {}
    // Loading shows its text and the wait cursor; the end shows "Ready" and
    // refreshes the parts and processes panes.
    virtual void BeginLoading() {}
    virtual void EndLoading() {}
};

constexpr int32_t kDesktopFileMagic = 1840141;

// The desktop file's content on an archive; CProject::WriteDesktopFile and
// CProject::ReadDesktopFile put it into the project folder and take it back.
void StoreDesktop(Archive& archive, const CProject& project, DesktopPeers& peers);
void LoadDesktop(Archive& archive, CProject& project, DesktopPeers& peers);
