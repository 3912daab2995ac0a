#pragma once
// The main frame's document area: the document windows either as tabs in
// one or more tab groups, side by side or one above the other, or as
// overlapping windows in one area. A new window opens in the group of the
// active one; a tab moves to a new group or to the next or previous group,
// and a group left empty goes. The calls the frame makes of its windows have
// the names and meanings of QMdiArea's, taken over all groups.
#include <QList>
#include <QMdiArea>
#include <QPointer>
#include <QWidget>

class QMdiSubWindow;
class QSplitter;
class QTabBar;

class CDocumentArea : public QWidget {
    Q_OBJECT

public:
    explicit CDocumentArea(QWidget* parent = nullptr);
    ~CDocumentArea() override;

    // Tabbed groups (true) or overlapping windows in one area (false); the
    // groups are joined into one when the tabs go.
    void SetTabbed(bool tabbed);
    bool IsTabbed() const { return tabbed_; }

    // Every window, group by group, each group's in its tabs' order.
    QList<QMdiSubWindow*> subWindowList() const;
    // The active window of the group used last; null when there is none.
    QMdiSubWindow* activeSubWindow() const;
    void setActiveSubWindow(QMdiSubWindow* window);
    // Adds the window to the group of the active window.
    QMdiSubWindow* addSubWindow(QMdiSubWindow* window);
    // Each window is asked to close; one may refuse and stay.
    void closeAllSubWindows();
    // The next or previous window of all groups.
    void activateNextSubWindow();
    void activatePreviousSubWindow();
    // Arranges the overlapping windows: cascaded, in rows one above the
    // other, or in columns side by side. Nothing with tabs.
    void cascadeSubWindows();
    void TileHorizontally();
    void TileVertically();

    // The groups, in order, and the one of the active window.
    QList<QMdiArea*> GetGroups() const;
    QMdiArea* GetActiveGroup() const { return activeGroup_; }
    QMdiArea* GroupOf(const QMdiSubWindow* window) const;
    // Qt::Vertical: groups one above the other ("horizontal" groups).
    Qt::Orientation GetGroupOrientation() const;

    // A new group beside the active one (below it for a horizontal group),
    // holding the active window: possible in tabbed mode when the active
    // window's group holds another window too and the groups so far lie the
    // same way.
    bool CanNewGroup(bool horizontal) const;
    bool NewGroup(bool horizontal);
    // The active window to the next (or previous) group: possible when there
    // is one.
    bool CanMoveToGroup(bool next) const;
    bool MoveToGroup(bool next);

signals:
    // The active window changed; null when no window is left.
    void subWindowActivated(QMdiSubWindow* window);
    // A tab was clicked with the right button at the global point.
    void tabContextMenuRequested(QMdiSubWindow* window, const QPoint& globalPosition);

private:
    QMdiArea* AddGroup(int index);
    void ConfigureGroup(QMdiArea* group);
    void OnGroupActivated(QMdiArea* group, QMdiSubWindow* window);
    void MoveWindow(QMdiSubWindow* window, QMdiArea* to);
    void RemoveEmptyGroups();
    // Shows the window of each group's current tab filling its group.
    void FillGroups();
    void ActivateStep(int step);
    void Tile(bool rows);

    QSplitter* splitter_;
    QPointer<QMdiArea> activeGroup_;
    bool tabbed_ = true;
};
