/*
 * Holds the document windows in one or more QMdiArea groups inside a splitter and makes them
 * behave as a single area. activeGroup_ names the group whose active window counts for the whole;
 * adding, activating and moving windows all start from it or update it. Windows change groups
 * through MoveWindow, and RemoveEmptyGroups then takes out groups left empty. Both call FillGroups
 * afterwards, because such changes give tabbed windows their normal size back. Signals of the
 * separate groups meet in OnGroupActivated, which decides what the frame hears.
 */
#include "shell/DocumentArea.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Marks a tab bar whose context menu is tied to its area already.
const char* const kTabMenuProperty = "velixTabMenu";

}  // namespace

CDocumentArea::CDocumentArea(QWidget* parent) : QWidget(parent), splitter_(new QSplitter(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("mdiarea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);
    splitter_->setChildrenCollapsible(false);
    // The first group exists from here on and RemoveEmptyGroups keeps at least one, so other
    // methods may call GetGroups().first() without a check.
    activeGroup_ = AddGroup(0);
}

CDocumentArea::~CDocumentArea() = default;

// The signal brings just the window, so the lambda adds the group it came from. It is connected
// before a window can enter the group, so the first activation is heard as well. The splitter
// becomes the group's parent.
QMdiArea* CDocumentArea::AddGroup(int index) {
    auto* group = new QMdiArea;
    group->setObjectName(QStringLiteral("documentgroup"));
    connect(group, &QMdiArea::subWindowActivated, this,
            [this, group](QMdiSubWindow* window) { OnGroupActivated(group, window); });
    splitter_->insertWidget(index, group);
    ConfigureGroup(group);
    return group;
}

// Runs for a new group and again for existing ones when the mode changes, so repeating it must do
// no harm.
void CDocumentArea::ConfigureGroup(QMdiArea* group) {
    if (!tabbed_) {
        group->setViewMode(QMdiArea::SubWindowView);
        return;
    }
    group->setViewMode(QMdiArea::TabbedView);
    group->setTabsClosable(true);
    group->setTabsMovable(true);
    group->setDocumentMode(true);
    auto* tabs = group->findChild<QTabBar*>();
    // The tab bar is looked up after the switch to tabbed view, which creates it. The mark sits on
    // the bar and not on the group: a second pass does not connect the menu twice, while a newly
    // made bar is still connected.
    if (!tabs || tabs->property(kTabMenuProperty).toBool())
        return;
    tabs->setProperty(kTabMenuProperty, true);
    tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabs, &QTabBar::customContextMenuRequested, this, [this, group, tabs](const QPoint& position) {
        // The area keeps its windows in the order of its tabs.
        const int index = tabs->tabAt(position);
        const QList<QMdiSubWindow*> windows = group->subWindowList();
        // A click beside the tabs gives index -1 and emits nothing.
        if (index >= 0 && index < windows.size())
            emit tabContextMenuRequested(windows.at(index), tabs->mapToGlobal(position));
    });
}

void CDocumentArea::SetTabbed(bool tabbed) {
    // Set before the windows move: with the flag already false, MoveWindow skips its tab handling
    // and FillGroups returns at once, so the joined windows are not maximized.
    tabbed_ = tabbed;
    const QList<QMdiArea*> groups = GetGroups();
    if (!tabbed) {
        // Remembered first, because each MoveWindow below makes the window it moves the active
        // one.
        QMdiSubWindow* active = activeSubWindow();
        for (QMdiArea* group : groups.mid(1)) {
            for (QMdiSubWindow* window : group->subWindowList())
                MoveWindow(window, groups.first());
        }
        RemoveEmptyGroups();
        if (active)
            setActiveSubWindow(active);
    }
    // The groups are asked for again, since RemoveEmptyGroups may have taken out some of those
    // listed above.
    for (QMdiArea* group : GetGroups())
        ConfigureGroup(group);
}

QList<QMdiArea*> CDocumentArea::GetGroups() const {
    QList<QMdiArea*> groups;
    for (int i = 0; i < splitter_->count(); ++i) {
        if (auto* group = qobject_cast<QMdiArea*>(splitter_->widget(i)))
            groups.append(group);
    }
    return groups;
}

// Null when no group holds the window; MoveWindow and setActiveSubWindow then do nothing.
QMdiArea* CDocumentArea::GroupOf(const QMdiSubWindow* window) const {
    for (QMdiArea* group : GetGroups()) {
        if (group->subWindowList().contains(const_cast<QMdiSubWindow*>(window)))
            return group;
    }
    return nullptr;
}

Qt::Orientation CDocumentArea::GetGroupOrientation() const { return splitter_->orientation(); }

QList<QMdiSubWindow*> CDocumentArea::subWindowList() const {
    QList<QMdiSubWindow*> windows;
    for (QMdiArea* group : GetGroups())
        windows += group->subWindowList();
    return windows;
}

QMdiSubWindow* CDocumentArea::activeSubWindow() const {
    return activeGroup_ ? activeGroup_->activeSubWindow() : nullptr;
}

// Null clears the active window of the current group. activeGroup_ is set before the call, so code
// run by the resulting signal already sees the right group.
void CDocumentArea::setActiveSubWindow(QMdiSubWindow* window) {
    QMdiArea* group = window ? GroupOf(window) : activeGroup_.data();
    if (!group)
        return;
    activeGroup_ = group;
    group->setActiveSubWindow(window);
}

// activeGroup_ turns null by itself if its group is destroyed; the first group then stands in.
// When a window is destroyed, the check for empty groups waits for the event loop, so that no
// group is taken apart from inside the window's destructor.
QMdiSubWindow* CDocumentArea::addSubWindow(QMdiSubWindow* window) {
    if (!activeGroup_)
        activeGroup_ = GetGroups().first();
    activeGroup_->addSubWindow(window);
    // A group left without windows goes.
    connect(window, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, [this] { RemoveEmptyGroups(); }); });
    return window;
}

void CDocumentArea::closeAllSubWindows() {
    for (QMdiArea* group : GetGroups())
        group->closeAllSubWindows();
}

// A single group uses QMdiArea's own stepping; several groups are walked as one list, group after
// group, wrapping at both ends.
void CDocumentArea::ActivateStep(int step) {
    const QList<QMdiArea*> groups = GetGroups();
    if (groups.size() == 1) {
        step > 0 ? groups.first()->activateNextSubWindow() : groups.first()->activatePreviousSubWindow();
        return;
    }
    const QList<QMdiSubWindow*> windows = subWindowList();
    if (windows.isEmpty())
        return;
    const int count = static_cast<int>(windows.size());
    const int at = static_cast<int>(windows.indexOf(activeSubWindow()));
    // Adding count before the second remainder keeps the index from going negative: with 3
    // windows, at 0 and step -1, the result is (-1 + 3) % 3 = 2, the last window. Without an
    // active window the first is taken, whichever the direction.
    setActiveSubWindow(windows.at(((at < 0 ? 0 : at + step) % count + count) % count));
}

void CDocumentArea::activateNextSubWindow() { ActivateStep(1); }
void CDocumentArea::activatePreviousSubWindow() { ActivateStep(-1); }

void CDocumentArea::cascadeSubWindows() {
    if (!tabbed_)
        GetGroups().first()->cascadeSubWindows();
}

void CDocumentArea::TileHorizontally() { Tile(true); }
void CDocumentArea::TileVertically() { Tile(false); }

void CDocumentArea::Tile(bool rows) {
    if (tabbed_)
        return;
    QMdiArea* group = GetGroups().first();
    // Hidden and minimized windows get no share of the room. If none remain, the loop below does
    // not run and nothing is divided by zero.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : group->subWindowList()) {
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    }
    const QRect room = group->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows.at(i);
        // A maximized window must return to normal first, or the geometry set next would not be
        // what it shows.
        window->showNormal();
        if (rows) {
            // Both edges are computed from the full height, so rounding leaves no gap: 100 pixels
            // for 3 windows give tops 0, 33 and 66 and heights 33, 33 and 34.
            const int top = room.height() * i / count;
            window->setGeometry(0, top, room.width(), room.height() * (i + 1) / count - top);
        } else {
            const int left = room.width() * i / count;
            window->setGeometry(left, 0, room.width() * (i + 1) / count - left, room.height());
        }
    }
}

void CDocumentArea::OnGroupActivated(QMdiArea* group, QMdiSubWindow* window) {
    if (window) {
        activeGroup_ = group;
        emit subWindowActivated(window);
        return;
    }
    // Another group's window stays active when this group loses its last one
    // or the focus.
    if (group == activeGroup_ && group->subWindowList().isEmpty()) {
        // The first other group, in splitter order, that has an active window takes over.
        for (QMdiArea* other : GetGroups()) {
            if (other != group && other->activeSubWindow()) {
                activeGroup_ = other;
                emit subWindowActivated(other->activeSubWindow());
                return;
            }
        }
    }
    // A null from a group that is not the active one is dropped, so the frame keeps its current
    // window.
    if (group == activeGroup_)
        emit subWindowActivated(nullptr);
}

// Two windows are required, because moving a lone one would just leave an empty group behind.
bool CDocumentArea::CanNewGroup(bool horizontal) const {
    if (!tabbed_ || !activeGroup_ || !activeGroup_->activeSubWindow() || activeGroup_->subWindowList().size() < 2)
        return false;
    // A horizontal group lies below the other, so its splitter is vertical. A single group may
    // still turn the splitter; with two side by side, a horizontal group is refused.
    const Qt::Orientation wanted = horizontal ? Qt::Vertical : Qt::Horizontal;
    return GetGroups().size() == 1 || splitter_->orientation() == wanted;
}

bool CDocumentArea::NewGroup(bool horizontal) {
    if (!CanNewGroup(horizontal))
        return false;
    // Taken now, because MoveWindow changes activeGroup_.
    QMdiSubWindow* window = activeGroup_->activeSubWindow();
    splitter_->setOrientation(horizontal ? Qt::Vertical : Qt::Horizontal);
    QMdiArea* group = AddGroup(splitter_->indexOf(activeGroup_) + 1);
    MoveWindow(window, group);
    // The groups share the room equally.
    const int count = splitter_->count();
    const int size = (horizontal ? splitter_->height() : splitter_->width()) / count;
    // A width of 900 with 3 groups gives 300 each. If the splitter has no size yet, equal values
    // of 1 still ask for equal shares.
    splitter_->setSizes(QList<int>(count, size > 0 ? size : 1));
    // Sizing the groups gives their windows their normal size back.
    FillGroups();
    return true;
}

bool CDocumentArea::CanMoveToGroup(bool next) const {
    if (!tabbed_ || !activeGroup_ || !activeGroup_->activeSubWindow())
        return false;
    const int at = splitter_->indexOf(activeGroup_);
    return next ? at + 1 < splitter_->count() : at > 0;
}

bool CDocumentArea::MoveToGroup(bool next) {
    if (!CanMoveToGroup(next))
        return false;
    auto* to = qobject_cast<QMdiArea*>(splitter_->widget(splitter_->indexOf(activeGroup_) + (next ? 1 : -1)));
    MoveWindow(activeGroup_->activeSubWindow(), to);
    // MoveWindow has already made the target the active group, so removing an emptied source needs
    // no successor.
    RemoveEmptyGroups();
    return true;
}

void CDocumentArea::MoveWindow(QMdiSubWindow* window, QMdiArea* to) {
    QMdiArea* from = GroupOf(window);
    if (!from || from == to)
        return;
    // Removing does not delete the window; it has no parent until the target group adopts it
    // below.
    from->removeSubWindow(window);
    // The group left behind makes the window of its current tab its active
    // one, quietly: the moved window stays the active one of all groups.
    const QList<QMdiSubWindow*> left = from->subWindowList();
    if (tabbed_ && !left.isEmpty()) {
        const auto* tabs = from->findChild<QTabBar*>();
        const int current = tabs ? tabs->currentIndex() : -1;
        // Without the blocker, OnGroupActivated would make the old group active again and report
        // its window.
        const QSignalBlocker quiet(from);
        from->setActiveSubWindow(left.at(current >= 0 && current < left.size() ? current : 0));
    }
    activeGroup_ = to;
    to->addSubWindow(window);
    // A widget that changes its parent is hidden, so it has to be shown again.
    window->show();
    to->setActiveSubWindow(window);
    FillGroups();
    if (QWidget* content = window->widget())
        content->setFocus();
}

void CDocumentArea::FillGroups() {
    if (!tabbed_)
        return;
    // A window that changed groups, or stayed behind when its active
    // neighbour left, keeps its normal size: it would show loose behind
    // the tabs.
    for (QMdiArea* group : GetGroups()) {
        // currentSubWindow also answers while the application is inactive, when activeSubWindow
        // can be null.
        QMdiSubWindow* shown = group->currentSubWindow();
        if (shown && !shown->isMaximized())
            shown->showMaximized();
    }
}

void CDocumentArea::RemoveEmptyGroups() {
    QList<QMdiArea*> empty;
    for (QMdiArea* group : GetGroups()) {
        if (group->subWindowList().isEmpty())
            empty.append(group);
    }
    // One group always stays.
    if (empty.size() == splitter_->count())
        empty.removeFirst();
    if (empty.isEmpty())
        return;
    // Both values are read before the groups leave the splitter; afterwards the index would be
    // lost.
    const bool activeGone = empty.contains(activeGroup_);
    const int activeIndex = static_cast<int>(splitter_->indexOf(activeGroup_));
    for (QMdiArea* group : empty) {
        group->hide();
        // Dropping the parent takes the group out of GetGroups at once, while deletion waits for
        // the event loop in case one of its signals is still being handled.
        group->setParent(nullptr);
        group->deleteLater();
    }
    // Taking a group out of the splitter gives the others' windows their
    // normal size back.
    FillGroups();
    if (!activeGone)
        return;
    // The group before the one that went takes over.
    const QList<QMdiArea*> groups = GetGroups();
    // If group 1 of 0, 1 and 2 goes, index 0 takes over; if group 0 goes, -1 is clamped to 0, the
    // group that moved up.
    QMdiArea* next = groups.at(std::clamp(activeIndex - 1, 0, static_cast<int>(groups.size()) - 1));
    activeGroup_ = next;
    QMdiSubWindow* window = next->activeSubWindow();
    if (!window && !next->subWindowList().isEmpty())
        window = next->subWindowList().first();
    if (window)
        next->setActiveSubWindow(window);
    FillGroups();
    // Emitted here because activating a window that its group already holds active sends no
    // signal. It is null when the remaining group is empty.
    emit subWindowActivated(window);
}
