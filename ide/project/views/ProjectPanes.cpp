/*
 * Shows an open project's folders and files in one docked tree and the parts of a program, with
 * their references, in another. The project tree is rebuilt from the project manager, and its
 * items carry project entry numbers. A rename, new folder or drag changes the project, saves it
 * and then refreshes or extends the tree. The parts tree is built from text lines fed one at a
 * time, kept in a list that its items index, and a later pass resolves repeated references. In
 * both trees the picture number doubles as the item's kind, so changing a picture changes which
 * commands apply. CreatePane has to run before either pane can show anything.
 */
#include "project/views/ProjectPanes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>

#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/views/ContextMenu.h"
#include "platform/views/TreeCtrlEx.h"
#include "project/ProjectFile.h"
#include "project/ProjectManager.h"
#include "project/ProjectTree.h"
#include "project/ToolRunner.h"
#include "res/CommandTable.h"

namespace {

// Guarded pointers to the panes, set by their constructors. They turn null when a pane is
// destroyed, so the getters below can return null.
QPointer<CProjectBar> projectBar;
QPointer<CPartsBar> partsBar;

enum : int {
    IDS_NO_PROJECT = 148,
    IDS_FOLDER_NAMES = 161,
    IDS_ENTRY_KIND_NAMES = 164,
    IDS_PARTS_CAPTION = 289,
    IDS_PROJECT_CAPTION = 1044,
    ID_PROJECT_TREE = 1044,
    ID_PARTS_TREE = 1139,
    IDR_PROJECT_MENU = 147,
    // Index of the "?" picture in PartPictures. An item with this picture is a reference whose
    // definition has not been found yet.
    kReferencePicture = 6,
};

// The pictures of the two panes: the standard file and folder images with
// the letter of the kind, 17 by 17 pixels.
QIcon MakePicture(QStyle::StandardPixmap base, const QString& letter) {
    QPixmap pixmap(17, 17);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawPixmap(0, 0, QApplication::style()->standardIcon(base).pixmap(17, 17));
    if (!letter.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(9);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::darkBlue);
        painter.drawText(QRect(3, 5, 13, 12), Qt::AlignCenter, letter);
    }
    return QIcon(pixmap);
}

// The position in this list is the picture number stored in each item: 0 is the project, 1 a
// closed folder, 2 an open folder, 3 to 9 files. The order must stay in step with ProjectPicture
// and KindOfProjectPicture. The list is built on the first call, because pixmaps need a running
// application.
const QList<QIcon>& ProjectPictures() {
    static const QList<QIcon> pictures = {
        MakePicture(QStyle::SP_DirHomeIcon, QString()),        MakePicture(QStyle::SP_DirClosedIcon, QString()),
        MakePicture(QStyle::SP_DirOpenIcon, QString()),        MakePicture(QStyle::SP_FileIcon, QStringLiteral("V")),
        MakePicture(QStyle::SP_FileIcon, QStringLiteral("F")), MakePicture(QStyle::SP_FileIcon, QStringLiteral("C")),
        MakePicture(QStyle::SP_FileIcon, QStringLiteral("f")), MakePicture(QStyle::SP_FileIcon, QStringLiteral("h")),
        MakePicture(QStyle::SP_FileIcon, QStringLiteral("v")), MakePicture(QStyle::SP_FileIcon, QString()),
    };
    return pictures;
}

// The position is the picture number of a part, and the kind reported by GetSelectedItem is that
// number plus 10. Reordering the list would therefore change what the kind checks in CPartsBar
// mean.
const QList<QIcon>& PartPictures() {
    static const QList<QIcon> pictures = {
        MakePicture(QStyle::SP_ComputerIcon, QStringLiteral("M")),
        MakePicture(QStyle::SP_FileIcon, QStringLiteral("D")),
        MakePicture(QStyle::SP_FileIcon, QStringLiteral("T")),
        MakePicture(QStyle::SP_FileIcon, QStringLiteral("S")),
        MakePicture(QStyle::SP_FileIcon, QStringLiteral("F")),
        MakePicture(QStyle::SP_FileIcon, QStringLiteral("I")),
        MakePicture(QStyle::SP_FileLinkIcon, QStringLiteral("?")),
    };
    return pictures;
}

// A missing item gives -1, which matches no picture and no entry, so callers may pass the result
// of itemAt or currentItem unchecked.
int PictureOf(const QTreeWidgetItem* item) { return item ? item->data(0, kTreePictureRole).toInt() : -1; }
int DataOf(const QTreeWidgetItem* item) { return item ? item->data(0, kTreeDataRole).toInt() : -1; }

// A new last child of `parent` (a root item without one) carrying its data.
QTreeWidgetItem* NewItem(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, int data) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, text);
    // The item is already in the tree here, so setting its text and data emits itemChanged. The
    // project pane must have filling_ set around such a call, or OnItemChanged would take it for a
    // rename.
    item->setData(0, kTreeDataRole, data);
    return item;
}

// The tree of a pane: a right click selects the item under the mouse and
// shows the pane's menu there.
template <class Pane>
CTreeCtrlEx* MakeTree(Pane& pane, int id, bool editLabels) {
    auto* tree = new CTreeCtrlEx(pane.GetClient());
    tree->setObjectName(QStringLiteral("tree-%1").arg(id));
    tree->SetMultipleSelection(false);
    tree->setIndentation(12);
    tree->setIconSize(QSize(17, 17));
    // A double click opens the item instead, through the handler that each pane connects.
    tree->setExpandsOnDoubleClick(false);
    tree->setEditTriggers(editLabels ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tree itself receives the keys and its viewport the mouse events, so the pane has to
    // filter both.
    tree->installEventFilter(&pane);
    tree->viewport()->installEventFilter(&pane);
    QObject::connect(tree, &QWidget::customContextMenuRequested, &pane, [tree, &pane](const QPoint& at) {
        // A right click on empty space leaves the selection as it was, and the menu then follows
        // that selection.
        if (QTreeWidgetItem* item = tree->itemAt(at))
            tree->setCurrentItem(item);
        const QPoint global = tree->viewport()->mapToGlobal(at);
        pane.ShowContextMenu(global.x(), global.y());
    });
    return tree;
}

// The screen point at the lower right corner of the selected item's text.
QPoint BelowSelection(CTreeCtrlEx* tree) {
    // Needs a current item; both key handlers check for one before they call this.
    const QRect rect = tree->visualItemRect(tree->currentItem());
    return tree->viewport()->mapToGlobal(rect.bottomRight());
}

bool IsMenuKey(const QKeyEvent* key) { return key->key() == Qt::Key_Menu; }
bool IsEnterKey(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// Removes the items of a menu whose commands are not kept; the separator
// stays when 0 is kept.
void KeepCommands(CContextMenu& menu, const QList<int>& kept) {
    // Runs backwards because deleting an item shifts the positions after it, and a forward loop
    // would skip the item that moves up.
    for (int position = menu.GetItemCount() - 1; position >= 0; --position) {
        if (!kept.contains(menu.GetItemId(position)))
            menu.DeleteItem(position, MF_BYPOSITION);
    }
}

void ShowMenu(std::unique_ptr<CContextMenu> menu, int x, int y) {
    if (!menu)
        return;
    QWidget* owner = nullptr;
    // The menu's owner is a main window among the top-level widgets. With several the last one
    // wins, and with none the owner stays null.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(top))
            owner = top;
    }
    menu->Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, owner);
}

}  // namespace

CProjectBar* GetProjectBar() { return projectBar; }
CPartsBar* GetPartsBar() { return partsBar; }

// ---- Project pane ----------------------------------------------------------

CProjectBar::CProjectBar() { projectBar = this; }

bool CProjectBar::CreatePane(QMainWindow* frame) {
    // The bar comes first, since MakeTree puts the tree into the bar's client area.
    if (!CreateBar(frame, LoadResString(IDS_PROJECT_CAPTION), Qt::LeftDockWidgetArea, {150, 150}, ID_PROJECT_PANE))
        return false;
    tree_ = MakeTree(*this, ID_PROJECT_TREE, true);
    connect(tree_, &QTreeWidget::itemChanged, this, &CProjectBar::OnItemChanged);
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnExpanded(item, true); });
    connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnExpanded(item, false); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelected(); });
    // Filled only after the signals are connected, so that expanding the folders reaches
    // OnExpanded and gives them the open picture.
    FillTree();
    setWindowIcon(ProjectPictures().at(0));
    return true;
}

void CProjectBar::Layout(const QRect& area) {
    // There is no tree until CreatePane has made one, so a layout before that does nothing.
    if (tree_)
        tree_->setGeometry(area);
}

// Call this with filling_ set. SetPicture guards only its own changes, while the text, the entry
// number and the flags set here also emit itemChanged.
QTreeWidgetItem* CProjectBar::AddItem(QTreeWidgetItem* parent, const QString& text, int picture, int entry) {
    QTreeWidgetItem* item = NewItem(tree_, parent, text, entry);
    SetPicture(item, picture);
    // Only folders are renamed in place.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (picture == 1 || picture == 2)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

void CProjectBar::SetPicture(QTreeWidgetItem* item, int picture) {
    // Restores the earlier value instead of clearing the flag, because FillTree and NewFolder
    // reach this through AddItem while their own guard must stay in force.
    const bool wasFilling = filling_;
    filling_ = true;
    item->setData(0, kTreePictureRole, picture);
    item->setIcon(0, ProjectPictures().value(picture));
    filling_ = wasFilling;
}

void CProjectBar::FillTree() {
    if (!tree_)
        return;
    // Must come before clear(), which deletes the items that dragged_, pressed_ and the drop
    // target point to.
    EndDrag();
    filling_ = true;
    tree_->clear();
    CProjectManager& manager = GetProjectManager();
    if (!manager.IsProjectOpen()) {
        AddItem(nullptr, LoadResString(IDS_NO_PROJECT), 0, 0);
        filling_ = false;
        return;
    }
    CProject& project = manager.Project();
    // Maps entry numbers to their items. A node's parent has to come earlier in the list than the
    // node itself, otherwise the lookup yields null and the node lands at the top level.
    QHash<int, QTreeWidgetItem*> items;
    for (const ProjectTreeItem& node : BuildProjectTree(project)) {
        if (node.entry == 0) {
            items.insert(0,
                         AddItem(nullptr, FormatText(LoadStringLine(IDS_FOLDER_NAMES, 0), {project.GetName()}), 0, 0));
            continue;
        }
        const SourceType kind = project.GetEntryKind(node.entry);
        items.insert(node.entry, AddItem(items.value(node.parent), project.GetEntryPath(node.entry),
                                         ProjectPicture(kind), node.entry));
    }
    filling_ = false;
    // Only the project item and the folders are expanded. The guard is already off here, but the
    // picture change that follows in OnExpanded sets it again for itself.
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (it.key() == 0 || project.GetEntryKind(it.key()) == kSourceFolder)
            it.value()->setExpanded(true);
    }
}

void CProjectBar::OnExpanded(QTreeWidgetItem* item, bool expanded) {
    // Switches between the closed picture 1 and the open picture 2. The project item with picture
    // 0 and the files keep theirs.
    const int picture = PictureOf(item);
    if (picture == 1 || picture == 2)
        SetPicture(item, expanded ? 2 : 1);
}

void CProjectBar::OnItemChanged(QTreeWidgetItem* item, int) {
    // itemChanged is emitted for every change of text, data, icon or flags, so changes made by the
    // pane itself are left out here.
    if (filling_)
        return;
    // The end of a label edit: a folder takes the new name, anything else
    // (or an empty name) goes back to what it was. So does a name that the
    // project file cannot hold: taken, it would fail every later save.
    CProjectManager& manager = GetProjectManager();
    CProject& project = manager.Project();
    const int entry = DataOf(item);
    const QString text = item->text(0);
    // Entry 0 is the project item, and the upper bound keeps a number that the project does not
    // have from reaching GetEntryKind.
    const bool folder = manager.IsProjectOpen() && entry > 0 && entry < project.GetEntryCount() &&
                        project.GetEntryKind(entry) == kSourceFolder;
    // Putting the old name back below emits itemChanged again; the guard keeps that from
    // re-entering this method.
    filling_ = true;
    if (folder && IsStorableProjectName(text) && !CProjectManager::IsJobRunning()) {
        project.SetEntryPath(entry, text);
        manager.SaveProject();
    } else if (folder) {
        // An empty or unchanged name is restored silently. The beep is for a real new name that
        // was refused, either because it cannot be stored or because a job is running.
        if (!text.isEmpty() && text != project.GetEntryPath(entry))
            QApplication::beep();
        item->setText(0, project.GetEntryPath(entry));
    }
    filling_ = false;
}

int CProjectBar::GetSelectedIndex() const {
    if (!tree_)
        return -1;
    QTreeWidgetItem* item = tree_->currentItem();
    // The current item counts only while it is also selected. The result is 0 for the project item
    // and -1 for no selection.
    return item && item->isSelected() ? DataOf(item) : -1;
}

// Returns the kind of the selected item, derived from its picture, and puts the entry's path into
// `text`. For an item without a valid entry, such as the project, `text` is the label shown. A
// hidden pane or a missing selection returns 0 and leaves `text` alone, so commands built on this
// do nothing while the pane is hidden.
int CProjectBar::GetSelectedEntry(QString& text) const {
    if (!tree_ || !isVisible())
        return 0;
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item || !item->isSelected())
        return 0;
    const int kind = KindOfProjectPicture(PictureOf(item));
    const CProjectManager& manager = GetProjectManager();
    const int entry = DataOf(item);
    text = manager.IsProjectOpen() && entry > 0 && entry < manager.Project().GetEntryCount()
               ? manager.Project().GetEntryPath(entry)
               : item->text(0);
    return kind;
}

void CProjectBar::OpenSelected() {
    QString path;
    const int kind = GetSelectedEntry(path);
    // Folders and the project fall outside this range of kinds, so a double click on them opens
    // nothing. The hook may be empty and is tested before the call.
    if (kind >= kSourceVelix && kind <= kSourceOther && GetProjectManager().GetHooks().openSource)
        GetProjectManager().GetHooks().openSource(path, -1);
}

void CProjectBar::AddFiles() {
    const int entry = GetSelectedIndex();
    const CProject& project = GetProjectManager().Project();
    const bool folder = entry > 0 && entry < project.GetEntryCount() && project.GetEntryKind(entry) == kSourceFolder;
    // Files go into the selected folder. With a file, the project or nothing selected, -1 is
    // passed instead of a folder.
    GetProjectManager().InsertFiles(folder ? entry : -1);
}

void CProjectBar::NewFolder() {
    CProjectManager& manager = GetProjectManager();
    QString text;
    const int kind = GetSelectedEntry(text);
    if (!manager.IsProjectOpen() || (kind != kSourceFolder && kind != kSourceProjectFile) ||
        CProjectManager::IsJobRunning())
        return;
    QTreeWidgetItem* parent = tree_->currentItem();
    const QString name = LoadStringLine(IDS_ENTRY_KIND_NAMES, 1);
    // The folder is added and saved under its default name before the user edits the label. If the
    // edit is abandoned, the folder stays with that name; a new name comes through OnItemChanged
    // and is saved there.
    const int entry = manager.Project().AddEntry(name, kSourceFolder, DataOf(parent));
    manager.SaveProject();
    filling_ = true;
    QTreeWidgetItem* item = AddItem(parent, name, 1, entry);
    filling_ = false;
    // The parent is opened first so that the new item is visible when its label editor starts.
    parent->setExpanded(true);
    tree_->setCurrentItem(item);
    tree_->editItem(item);
}

void CProjectBar::RemoveSelected() {
    QString text;
    const int kind = GetSelectedEntry(text);
    const int entry = GetSelectedIndex();
    // The entry test keeps the project item, whose entry is 0, from being removed.
    if ((kind == kSourceFolder || (kind >= kSourceVelix && kind <= kSourceOther)) && entry > 0)
        GetProjectManager().RemoveEntry(entry);
}

// Returns null when no command applies to the selection or the menu resource does not load;
// ShowMenu then shows nothing.
std::unique_ptr<CContextMenu> CProjectBar::MakeContextMenu() const {
    QString text;
    const int kind = GetSelectedEntry(text);
    const QList<int> kept = ProjectMenuCommands(kind, GetProjectManager().IsProjectOpen());
    if (kept.isEmpty())
        return nullptr;
    auto menu = std::make_unique<CContextMenu>(IDR_PROJECT_MENU);
    if (!menu->IsLoaded())
        return nullptr;
    KeepCommands(*menu, kept);
    if (kind >= kSourceVelix)
        menu->SetDefaultItem(ID_POPUP_OPEN);
    return menu;
}

void CProjectBar::ShowContextMenu(int x, int y) {
    GetProjectManager().SetProjectDirectory();
    ShowMenu(MakeContextMenu(), x, y);
}

// Returns false and changes nothing when the move is not allowed. After a successful move FillTree
// has deleted every old item, so neither pointer may be used once this returns true.
bool CProjectBar::MoveEntry(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
    CProjectManager& manager = GetProjectManager();
    if (!dragged || !target || !manager.IsProjectOpen() || CProjectManager::IsJobRunning())
        return false;
    CProject& project = manager.Project();
    if (!CanMoveEntry(project, DataOf(dragged), DataOf(target)))
        return false;
    project.SetParent(DataOf(dragged), DataOf(target));
    manager.SaveProject();
    FillTree();
    return true;
}

void CProjectBar::SetDropTarget(QTreeWidgetItem* target) { MarkDropTarget(dropTarget_, target, palette()); }

// Ends a drag and forgets the pressed item. The drop mark is taken off first, while the item that
// carries it still exists.
void CProjectBar::EndDrag() {
    SetDropTarget(nullptr);
    if (dragged_ && tree_)
        tree_->viewport()->unsetCursor();
    dragged_ = nullptr;
    pressed_ = nullptr;
}

// Returns true for the events that belong to a drag, which keeps them from the tree. A press is
// passed on, because the tree must still make the pressed item current.
bool CProjectBar::HandleMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton)
            pressed_ = tree_->itemAt(at);
        pressPoint_ = at;
        return false;
    case QEvent::MouseMove: {
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        if (!dragged_) {
            // A drag starts with the selected item, never the project's.
            const CProjectManager& manager = GetProjectManager();
            QTreeWidgetItem* item = tree_->currentItem();
            // The drag begins only when the pressed item is the current one and the mouse has
            // moved far enough. With a start distance of 10, a move by (3, 4) counts as 7 and is
            // still a click, while (6, 5) counts as 11 and starts the drag.
            if (!pressed_ || pressed_ != item || !manager.IsProjectOpen() ||
                (at - pressPoint_).manhattanLength() < QApplication::startDragDistance() || DataOf(item) <= 0 ||
                DataOf(item) >= manager.Project().GetEntryCount())
                return false;
            dragged_ = item;
            tree_->viewport()->setCursor(Qt::DragMoveCursor);
        }
        QTreeWidgetItem* candidate = tree_->itemAt(at);
        const int kind = KindOfProjectPicture(PictureOf(candidate));
        // Only folders and the project can take a drop. Over a file or empty space the mark is
        // removed, and a release there moves nothing.
        SetDropTarget(candidate && (kind == kSourceFolder || kind == kSourceProjectFile) ? candidate : nullptr);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!dragged_)
            return false;
        // Both pointers are copied because EndDrag resets the members. EndDrag has to run before
        // MoveEntry, which rebuilds the tree and deletes these items.
        QTreeWidgetItem* dragged = dragged_;
        QTreeWidgetItem* target = dropTarget_;
        EndDrag();
        if (target && target != dragged)
            MoveEntry(dragged, target);
        return true;
    }
    default: return false;
    }
}

bool CProjectBar::HandleKey(QKeyEvent* key) {
    // The keypad modifier is left out of the test, so Insert and Delete on the numeric keypad work
    // as well.
    const bool plain = (key->modifiers() & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier)) == 0;
    if (IsEnterKey(key)) {
        QString path;
        const int kind = GetSelectedEntry(path);
        // Enter on a folder or the project is left to the tree.
        if (kind < kSourceVelix)
            return false;
        OpenSelected();
        return true;
    }
    if (key->key() == Qt::Key_Insert && plain) {
        AddFiles();
        return true;
    }
    if (key->key() == Qt::Key_Delete && plain) {
        RemoveSelected();
        return true;
    }
    if (IsMenuKey(key) && isVisible() && tree_->currentItem()) {
        const QPoint at = BelowSelection(tree_);
        ShowContextMenu(at.x(), at.y());
        return true;
    }
    return false;
}

bool CProjectBar::eventFilter(QObject* watched, QEvent* event) {
    // While a label is edited the keys go to its editor, not the tree.
    if (tree_ && watched == tree_ && event->type() == QEvent::KeyPress)
        return HandleKey(static_cast<QKeyEvent*>(event));
    // tree_ is assigned only after MakeTree has installed the filters, so an event that arrives
    // during creation finds it null and goes to the base class.
    if (tree_ && watched == tree_->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
         event->type() == QEvent::MouseButtonRelease))
        return HandleMouse(event);
    return CResizeBar::eventFilter(watched, event);
}

// ---- Parts pane --------------------------------------------------------------

CPartsBar::CPartsBar() { partsBar = this; }

bool CPartsBar::CreatePane(QMainWindow* frame) {
    if (!CreateBar(frame, LoadStringLine(IDS_PARTS_CAPTION, 1), Qt::LeftDockWidgetArea, {150, 150}, ID_PARTS_PANE))
        return false;
    tree_ = MakeTree(*this, ID_PARTS_TREE, false);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        QString name;
        const int kind = GetSelectedItem(name);
        // Kinds 10 to 15 are pictures 0 to 5, the parts with a known definition. An unresolved
        // reference is 16, and a double click on it does nothing.
        if (kind >= 10 && kind <= 15)
            GoToSelectedPart();
    });
    setWindowIcon(PartPictures().at(0));
    return true;
}

void CPartsBar::Layout(const QRect& area) {
    if (tree_)
        tree_->setGeometry(area);
}

QTreeWidgetItem* CPartsBar::AddItem(QTreeWidgetItem* parent, const QString& text, int picture, int data) {
    QTreeWidgetItem* item = NewItem(tree_, parent, text, data);
    SetPicture(item, picture);
    return item;
}

void CPartsBar::SetPicture(QTreeWidgetItem* item, int picture) {
    item->setData(0, kTreePictureRole, picture);
    item->setIcon(0, PartPictures().value(picture));
}

// The tree and lines_ are emptied together, since the items hold indexes into lines_.
// currentGroup_ would otherwise point to a deleted item.
void CPartsBar::Clear() {
    if (tree_)
        tree_->clear();
    lines_.clear();
    currentGroup_ = nullptr;
}

void CPartsBar::AddPartLine(const QString& text) {
    QChar letter;
    QString name;
    if (!tree_ || !ParsePartLine(text, letter, name))
        return;
    QTreeWidgetItem* item = nullptr;
    switch (letter.unicode()) {
    case 'M':
        // Clearing also empties lines_, so the M line is stored at index 0.
        Clear();
        item = AddItem(nullptr, name, 0, 0);
        currentGroup_ = item;
        break;
    case 'C':
        if (currentGroup_)
            item = AddItem(currentGroup_, name, kReferencePicture, 0);
        break;
    case 'E': currentGroup_ = nullptr; break;
    case 'D':
    case 'T':
    case 'S':
    case 'F':
    case 'I': {
        // The first reference of that name, in tree order, is defined here.
        QTreeWidgetItem* found = nullptr;
        // The walk goes on after the match because it also expands each item it passes.
        for (QTreeWidgetItem* at = tree_->topLevelItem(0); at; at = tree_->GetNextTreeItem(at)) {
            at->setExpanded(true);
            if (!found && PictureOf(at) == kReferencePicture && at->text(0).compare(name, Qt::CaseInsensitive) == 0)
                found = at;
        }
        // Without a matching reference the group becomes null, and the C lines that follow add no
        // items until another group begins.
        currentGroup_ = found;
        item = found;
        if (found)
            SetPicture(found, PartKindOfLetter(letter) - 10);
        break;
    }
    default: break;
    }
    // The size before the append is the index this line is about to get, so this must stay ahead
    // of the append.
    if (item)
        item->setData(0, kTreeDataRole, static_cast<int>(lines_.size()));
    // Every parsed line is kept, even one that made no item; the stored indexes count those lines
    // too.
    lines_.append(text);
}

// Steps through the tree in display order without entering collapsed items. If A is expanded and
// holds a collapsed B and then C, the order is A, B, C, and B's children are skipped. Returns null
// after the last row.
QTreeWidgetItem* CPartsBar::NextShown(QTreeWidgetItem* item) const {
    if (item->childCount() > 0 && item->isExpanded())
        return item->child(0);
    for (QTreeWidgetItem* at = item; at; at = at->parent()) {
        QTreeWidgetItem* parent = at->parent();
        const int index = parent ? parent->indexOfChild(at) : tree_->indexOfTopLevelItem(at);
        const int siblings = parent ? parent->childCount() : tree_->topLevelItemCount();
        if (index + 1 < siblings)
            return parent ? parent->child(index + 1) : tree_->topLevelItem(index + 1);
    }
    return nullptr;
}

// Gives each remaining reference the picture, line index and children of a definition with the
// same name. The copied children are references themselves, and the walk resolves them when it
// reaches them. Names are compared without regard to case.
void CPartsBar::ResolveReferences() {
    if (!tree_)
        return;
    for (QTreeWidgetItem* item = tree_->topLevelItem(0); item; item = tree_->GetNextTreeItem(item)) {
        if (PictureOf(item) == kReferencePicture) {
            const QString name = item->text(0);
            bool recursive = false;
            // A name that already occurs among the ancestors is left as a reference. If a refers
            // to b and b to a, the inner a keeps its "?" picture; copying its children would go on
            // without end.
            for (QTreeWidgetItem* up = item->parent(); up && !recursive; up = up->parent())
                recursive = up->text(0).compare(name, Qt::CaseInsensitive) == 0;
            QTreeWidgetItem* definition = nullptr;
            for (QTreeWidgetItem* at = recursive ? nullptr : tree_->topLevelItem(0); at && !definition;
                 at = NextShown(at)) {
                if (PictureOf(at) != kReferencePicture && at->text(0).compare(name, Qt::CaseInsensitive) == 0)
                    definition = at;
            }
            if (definition) {
                // Sharing the definition's line index makes this item lead to the same source
                // place.
                item->setData(0, kTreeDataRole, DataOf(definition));
                SetPicture(item, PictureOf(definition));
                // Only the names of the direct children are copied. Each copy starts as a plain
                // reference, even where the definition's own child is already resolved.
                for (int i = 0; i < definition->childCount(); ++i)
                    AddItem(item, definition->child(i)->text(0), kReferencePicture, 0);
            }
        }
        item->setExpanded(true);
    }
}

int CPartsBar::GetSelectedItem(QString& text) const {
    if (!tree_ || !isVisible())
        return 0;
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item || !item->isSelected())
        return 0;
    text = item->text(0);
    // Adding 10 keeps picture 0 apart from the result 0, which means that nothing is selected or
    // the pane is hidden.
    return PictureOf(item) + 10;
}

bool CPartsBar::GetSelectedPart(QString& file, int& line) const {
    if (!tree_ || !isVisible())
        return false;
    QTreeWidgetItem* item = tree_->currentItem();
    const int index = item && item->isSelected() ? DataOf(item) : -1;
    // Covers both a missing selection, which gives -1, and an index beyond the stored lines.
    if (index < 0 || index >= lines_.size())
        return false;
    return ParsePartLocation(lines_.at(index), file, line);
}

void CPartsBar::GoToSelectedPart() {
    QString file;
    int line = 0;
    const CProjectManager::Hooks& hooks = GetProjectManager().GetHooks();
    // The beep answers a missing selection, a line without a readable location and a missing hook
    // alike.
    if (!GetSelectedPart(file, line) || !hooks.openSource) {
        QApplication::beep();
        return;
    }
    hooks.openSource(file, line - 1);
}

std::unique_ptr<CContextMenu> CPartsBar::MakeContextMenu() const {
    QString name;
    // Kind 16 is an unresolved reference, which gets no menu. With nothing selected the kind is 0
    // and the menu is still made.
    if (GetSelectedItem(name) == 16)
        return nullptr;
    auto menu = std::make_unique<CContextMenu>(IDR_PROJECT_MENU);
    if (!menu->IsLoaded())
        return nullptr;
    // The menu is the project pane's, cut down to Open. The loop relies on the command numbers
    // from ID_POPUP_NEW_PROJECT to ID_POPUP_REMOVE being consecutive; a command numbered outside
    // that range would stay in the menu.
    for (int id = ID_POPUP_NEW_PROJECT; id <= ID_POPUP_REMOVE; ++id) {
        if (id != ID_POPUP_OPEN)
            menu->DeleteItem(id);
    }
    menu->SetDefaultItem(ID_POPUP_OPEN);
    return menu;
}

void CPartsBar::ShowContextMenu(int x, int y) {
    GetProjectManager().SetProjectDirectory();
    ShowMenu(MakeContextMenu(), x, y);
}

bool CPartsBar::eventFilter(QObject* watched, QEvent* event) {
    if (tree_ && watched == tree_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter is consumed here whatever is selected; GoToSelectedPart beeps if there is nowhere
        // to go.
        if (IsEnterKey(key)) {
            GoToSelectedPart();
            return true;
        }
        if (IsMenuKey(key) && tree_->currentItem()) {
            const QPoint at = BelowSelection(tree_);
            ShowContextMenu(at.x(), at.y());
            return true;
        }
    }
    return CResizeBar::eventFilter(watched, event);
}
