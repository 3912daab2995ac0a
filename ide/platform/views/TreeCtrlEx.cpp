/*
 * Keeps a selection of several items on top of a tree widget whose own selection handling is
 * switched off. Mouse and key presses are turned into changes of the items' selected state, and
 * the current item, the caret, is moved separately without touching that state. There is no
 * separate anchor: a Shift range starts at the caret and leaves it at the clicked item. Tree order
 * comes from GetNextTreeItem, on which the range and the search for selected items are built.
 */
#include "platform/views/TreeCtrlEx.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    SetMultipleSelection(true);
}

void CTreeCtrlEx::SetMultipleSelection(bool on) {
    multiple_ = on;
    // With multiple selection the control alone decides what is selected;
    // the view only moves the current item.
    setSelectionMode(on ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
}

// Goes to the first child, else climbs until an ancestor has a next sibling. With A holding B and
// C, C holding D, and E after A, the item after D is E: neither D nor C has a next sibling, but A
// has.
QTreeWidgetItem* CTreeCtrlEx::GetNextTreeItem(QTreeWidgetItem* item) const {
    if (!item)
        return nullptr;
    if (item->childCount() > 0)
        return item->child(0);
    for (QTreeWidgetItem* at = item; at; at = at->parent()) {
        QTreeWidgetItem* parent = at->parent();
        const int index = parent ? parent->indexOfChild(at) : indexOfTopLevelItem(at);
        const int siblings = parent ? parent->childCount() : topLevelItemCount();
        if (index + 1 < siblings)
            return parent ? parent->child(index + 1) : topLevelItem(index + 1);
    }
    return nullptr;
}

QTreeWidgetItem* CTreeCtrlEx::GetFirstSelectedItem() const {
    for (QTreeWidgetItem* item = topLevelItem(0); item; item = GetNextTreeItem(item)) {
        if (item->isSelected())
            return item;
    }
    return nullptr;
}

QTreeWidgetItem* CTreeCtrlEx::GetNextSelectedItem(QTreeWidgetItem* item) const {
    for (item = GetNextTreeItem(item); item; item = GetNextTreeItem(item)) {
        if (item->isSelected())
            return item;
    }
    return nullptr;
}

void CTreeCtrlEx::MoveCaret(QTreeWidgetItem* item) {
    if (!item) {
        setCurrentItem(nullptr);
        return;
    }
    // The caret moves without changing any item's selected state.
    selectionModel()->setCurrentIndex(indexFromItem(item), QItemSelectionModel::NoUpdate);
}

void CTreeCtrlEx::ClearSelection() { selectionModel()->clearSelection(); }

// One pass over the whole tree sets every item's state, so the order of the ends does not matter.
// With five items in a row, a the fourth and b the second: the second opens the range, the third
// is selected inside it, the fourth is selected and closes it, the first and fifth are deselected.
void CTreeCtrlEx::SelectItemRange(QTreeWidgetItem* a, QTreeWidgetItem* b) {
    if (!a && !b) {
        ClearSelection();
        return;
    }
    if (!a)
        a = b;
    if (!b)
        b = a;
    MoveCaret(b);
    bool inside = false;
    for (QTreeWidgetItem* item = topLevelItem(0); item; item = GetNextTreeItem(item)) {
        const bool edge = item == a || item == b;
        if (edge && !inside) {
            inside = true;
            item->setSelected(true);
            // With one item at both ends no second edge will come to close the range.
            if (a == b)
                inside = false;
            continue;
        }
        item->setSelected(inside);
        if (edge)
            inside = false;
    }
}

void CTreeCtrlEx::SetItemSelected(QTreeWidgetItem* item, bool select, bool makeCaret) {
    if (!item)
        return;
    if (select) {
        if (makeCaret) {
            QTreeWidgetItem* old = Caret();
            const bool oldSelected = old && old->isSelected();
            MoveCaret(item);
            if (old)
                old->setSelected(oldSelected);
        }
        item->setSelected(true);
        return;
    }
    item->setSelected(false);
    // The item is deselected before the search, so it cannot be found as its own successor; with
    // nothing left selected the caret becomes null.
    if (item == Caret())
        MoveCaret(GetFirstSelectedItem());
}

// The item must not be null. With the caret on item 2, Shift+click on 5 selects 2 to 5 and moves
// the caret to 5; Shift+click on 3 then selects 3 to 5.
void CTreeCtrlEx::ClickSelect(QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers) {
    QTreeWidgetItem* caret = Caret();
    if (caret && (modifiers & Qt::ShiftModifier)) {
        SelectItemRange(caret, item);
        return;
    }
    if (caret && (modifiers & Qt::ControlModifier)) {
        // Both states are read before the caret moves. The clicked item is set last, so the toggle
        // also holds when it is the caret itself.
        const bool caretSelected = caret->isSelected();
        const bool itemSelected = item->isSelected();
        MoveCaret(item);
        caret->setSelected(caretSelected);
        item->setSelected(!itemSelected);
        return;
    }
    ClearSelection();
    MoveCaret(item);
    item->setSelected(true);
}

QTreeWidgetItem* CTreeCtrlEx::ItemOnLabel(const QPoint& point) const {
    QTreeWidgetItem* item = itemAt(point);
    if (!item)
        return nullptr;
    // Left of the item's rectangle lie the indentation and the expand button.
    return visualItemRect(item).contains(point) ? item : nullptr;
}

void CTreeCtrlEx::EndEditLabelNow(bool cancel) {
    if (state() != QAbstractItemView::EditingState)
        return;
    for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>()) {
        if (!editor->isVisible())
            continue;
        // The text has to be committed while the editor is still open, since closing gives the
        // editor up.
        if (!cancel)
            commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* event) {
    if (!multiple_ || state() == QAbstractItemView::EditingState) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    QTreeWidgetItem* item = ItemOnLabel(point);
    if (event->button() == Qt::RightButton) {
        if (item) {
            setFocus(Qt::MouseFocusReason);
            // On a selected item only the caret moves; an unselected one replaces the selection as
            // a plain click would.
            if (item->isSelected())
                SetItemSelected(item, true, true);
            else
                ClickSelect(item, Qt::NoModifier);
        } else {
            ClearSelection();
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    if (!item) {
        // On an expand button the tree opens or closes the branch; elsewhere
        // beside the items the press clears the selection.
        if (itemAt(point)) {
            QTreeWidget::mousePressEvent(event);
            return;
        }
        ClearSelection();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    ClickSelect(item, event->modifiers());
    // The view handles the press after the selection is set; in its NoSelection mode it leaves
    // that selection alone.
    QTreeWidget::mousePressEvent(event);
}

void CTreeCtrlEx::keyPressEvent(QKeyEvent* event) {
    const bool vertical = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (!multiple_ || !vertical) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    QTreeWidgetItem* caret = Caret();
    if (event->modifiers() & Qt::ShiftModifier) {
        // These neighbours are visible rows, so the arrow steps over collapsed branches. From 3,
        // Shift+Down selects 4 as well; Shift+Up then finds 3 selected, deselects 4 and returns
        // the caret to 3.
        QTreeWidgetItem* next = caret ? (event->key() == Qt::Key_Up ? itemAbove(caret) : itemBelow(caret)) : nullptr;
        if (next) {
            // Back onto the selection shrinks it; onto a new item grows it.
            if (next->isSelected())
                caret->setSelected(false);
            MoveCaret(next);
            next->setSelected(true);
            scrollToItem(next);
        }
        event->accept();
        return;
    }
    // The caret alone is selected and moves with its selection.
    ClearSelection();
    // On the first or last row the caret may stay where it is; it is then simply selected again.
    QTreeWidget::keyPressEvent(event);
    if (QTreeWidgetItem* moved = Caret())
        moved->setSelected(true);
}

// The item in `marked` is written to when the mark moves, so it must still exist then. An empty
// brush gives it back its normal background.
void MarkDropTarget(QTreeWidgetItem*& marked, QTreeWidgetItem* target, const QPalette& palette) {
    if (target == marked)
        return;
    if (marked)
        marked->setBackground(0, QBrush());
    marked = target;
    if (marked)
        marked->setBackground(0, palette.highlight().color().lighter(150));
}
