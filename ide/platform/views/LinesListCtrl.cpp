/*
 * A row-selecting table over its own model, with shortened texts, row pictures, check boxes,
 * merged trailing cells and editing in place. A line edit and a combo box live in the viewport and
 * are reused; mode_, editRow_ and editColumn_ say which is open and where. EditCell and
 * EditCellCombo open one, and EndEdit closes it and hands the value to OnCellEdited or
 * OnComboSelected. Enter, scrolling, resizing, a press in the list or losing the focus commits;
 * Esc cancels. Edit commands go to the open text editor first.
 */
#include "platform/views/LinesListCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "platform/views/DialogControls.h"

namespace {

// Draws a cell with its text shortened with "..." (at the start in columns
// with the left-ellipsis flag) instead of the style's own elision.
class LinesListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // The picture must be in the option before the text rectangle is asked for, because it
        // takes room away from the text.
        AddImage(cell, index);
        const QWidget* widget = cell.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The style keeps this margin on both sides of an item's text, so it is taken off twice
        // below; otherwise a text that just fits would be cut.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int width = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget).width() - 2 * margin;
        const bool leftward =
            index.model()->headerData(index.column(), Qt::Horizontal, CLinesListModel::LeftEllipsisRole).toBool();
        const QFontMetrics metrics(cell.font);
        cell.text = FitText(cell.text, width, leftward,
                            [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
        // The text already fits, so the style must not shorten it a second time. Drawing goes
        // straight to the style because the base paint would fill the option from the model again
        // and lose the fitted text.
        cell.textElideMode = Qt::ElideNone;
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }

    // The row's picture from the control's image list, in front of cell 0.
    static void AddImage(QStyleOptionViewItem& cell, const QModelIndex& index) {
        const auto* list = qobject_cast<const CLinesListCtrl*>(cell.widget);
        const int image = index.data(CLinesListModel::ImageRole).toInt();
        // No picture is drawn in another kind of view or for a number outside the image list.
        if (!list || image < 0 || image >= list->GetImageList().size())
            return;
        const QPixmap& picture = list->GetImageList().at(image);
        cell.features |= QStyleOptionViewItem::HasDecoration;
        cell.icon = QIcon(picture);
        cell.decorationSize = picture.size();
    }

    // Asks the style for the place of the check box, so that a mouse press is tested against the
    // box as the style lays it out. Empty when the cell has no check box.
    QRect CheckBoxRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        if (!(cell.features & QStyleOptionViewItem::HasCheckIndicator))
            return {};
        const QWidget* widget = cell.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, widget);
    }
};

// The same six commands that OnCommand carries out in an editor; OnUpdateCommand leaves the state
// of other commands alone.
bool IsEditCommand(int id) {
    switch (id) {
    case ID_EDIT_CLEAR:
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE:
    case ID_EDIT_SELECT_ALL:
    case ID_EDIT_UNDO: return true;
    }
    return false;
}

}  // namespace

CLinesListCtrl::CLinesListCtrl(QWidget* parent) : QTableView(parent), model_(new CLinesListModel(this)) {
    setModel(model_);
    // CheckBoxRect casts the item delegate to this class without a check, so the list must keep
    // this delegate.
    setItemDelegate(new LinesListDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The view never opens an editor by itself; editing starts only through EditCell and
    // EditCellCombo.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setGridStyle(Qt::DotLine);
    setShowGrid(true);

    // Spans are stored in the view by row and column number, so they are rebuilt when rows or
    // columns shift, and below also when a row's item data changes, since that holds the start of
    // the merge.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &CLinesListCtrl::UpdateSpans);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &CLinesListCtrl::UpdateSpans);
    connect(model_, &QAbstractItemModel::columnsInserted, this, &CLinesListCtrl::UpdateSpans);
    connect(model_, &QAbstractItemModel::modelReset, this, &CLinesListCtrl::UpdateSpans);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &CLinesListCtrl::UpdateSpans);
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.contains(CLinesListModel::ItemDataRole))
                    UpdateSpans();
            });
    // An open editor has a fixed place in the viewport and would stay behind while its cell moves
    // away.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &CLinesListCtrl::CommitOnScroll);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CLinesListCtrl::CommitOnScroll);
    CreateEditors();
}

CLinesListCtrl::~CLinesListCtrl() = default;

void CLinesListCtrl::CreateEditors() {
    // StartEdit calls this again before each edit; it does nothing while both editors exist.
    if (edit_ && combo_)
        return;
    // As children of the viewport, the editors take the rectangles of CellRectAt without
    // conversion. The event filter is what brings their keys and focus changes to the list.
    edit_ = new QLineEdit(viewport());
    TagControl(edit_, IDC_LINES_EDIT);
    edit_->hide();
    edit_->installEventFilter(this);
    combo_ = new QComboBox(viewport());
    TagControl(combo_, IDC_LINES_COMBO);
    combo_->setEditable(false);
    combo_->hide();
    combo_->installEventFilter(this);
}

void CLinesListCtrl::SetImageList(const QList<QPixmap>& images) {
    images_ = images;
    viewport()->update();
}

int CLinesListCtrl::InsertColumn(int column, const QString& title, int width, Qt::Alignment alignment) {
    column = model_->InsertColumn(column, title, alignment);
    // Uses the column number the model returned, which need not be the one asked for.
    setColumnWidth(column, width);
    return column;
}

QList<int> CLinesListCtrl::GetSelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model promises no order for its rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CLinesListCtrl::EnableCheckBoxes(bool on) { model_->SetCheckBoxesShown(on); }

void CLinesListCtrl::SetGridLines(bool on) {
    if (showGrid() != on)
        setShowGrid(on);
}

void CLinesListCtrl::SetMergeTrailingCells(bool on) {
    merge_ = on;
    UpdateSpans();
}

void CLinesListCtrl::SetLabelEditing(bool on) { model_->SetLabelEditing(on); }

// The first merged column of a row, or -1. Item data d merges from column d - 1 to the last one,
// and only values that leave at least two columns to merge count: with 5 columns, 4 merges columns
// 3 and 4, while 1 and 5 merge nothing.
int CLinesListCtrl::MergeStart(int row) const {
    if (!merge_)
        return -1;
    const qintptr d = model_->GetItemData(row);
    return d >= 2 && d <= model_->columnCount() - 1 ? int(d) - 1 : -1;
}

void CLinesListCtrl::UpdateSpans() {
    // Old spans go first, since a row that no longer merges would otherwise keep its span.
    clearSpans();
    const int columns = model_->columnCount();
    for (int row = 0; row < model_->GetItemCount(); ++row) {
        const int start = MergeStart(row);
        if (start >= 0 && columns - start > 1)
            setSpan(row, start, 1, columns - start);
    }
}

// The cell in viewport coordinates, which may lie partly or wholly outside the visible area. A
// column within a merge gives the whole merged area: with 5 columns of 60 pixels, no scrolling and
// a merge from column 3, both 3 and 4 give left 180 and width 120.
QRect CLinesListCtrl::CellRectAt(int row, int column) const {
    const int columns = model_->columnCount();
    if (row < 0 || row >= model_->GetItemCount() || column < 0 || column >= columns)
        return {};
    const int top = rowViewportPosition(row);
    const int height = rowHeight(row);
    const int start = MergeStart(row);
    if (start >= 0 && column >= start) {
        const int last = columns - 1;
        const int left = columnViewportPosition(start);
        return QRect(left, top, columnViewportPosition(last) + columnWidth(last) - left, height);
    }
    return QRect(columnViewportPosition(column), top, columnWidth(column), height);
}

// Scrolls the cell into view and returns the part an editor can cover, one pixel narrower on each
// side. Empty when the indexes are out of range or the row can't be shown at full height.
QRect CLinesListCtrl::GetCellRect(int row, int column) {
    if (row < 0 || row >= model_->GetItemCount() || column < 0 || column >= model_->columnCount())
        return {};
    scrollTo(model_->index(row, 0), QAbstractItemView::EnsureVisible);
    const int top = rowViewportPosition(row);
    if (top < 0 || top + rowHeight(row) > viewport()->height())
        return {};
    QRect cell = CellRectAt(row, column);
    const int clientWidth = viewport()->width();
    // Scrolling comes first and cutting after it, so a cell wider than the viewport ends up
    // showing its start. A 300 pixel cell at 0 in a 200 pixel viewport is scrolled to -100 in the
    // first pass, back to 0 and cut at 199 in the second, and comes out as 1 to 198.
    for (int pass = 0; pass < 3; ++pass) {
        if (cell.left() < 0) {
            if (pass < 2) {
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() + cell.left());
                cell = CellRectAt(row, column);
            } else {
                cell.setLeft(0);
            }
        }
        if (cell.right() >= clientWidth) {
            if (pass == 0) {
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() + cell.right() + 1 - clientWidth);
                cell = CellRectAt(row, column);
            } else {
                cell.setRight(clientWidth - 1);
            }
        }
    }
    return cell.adjusted(1, 0, -1, 0);
}

QRect CLinesListCtrl::CheckBoxRect(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    // Fills in the widget and font, which the delegate needs to ask the right style.
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return static_cast<LinesListDelegate*>(itemDelegate())->CheckBoxRect(option, index);
}

void CLinesListCtrl::SelectOnly(int row) {
    const QModelIndex index = model_->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Also moves `column` to the start of the merge when it lies inside one, so the text is read from,
// and the result reported for, the column that the merged cell shows.
QRect CLinesListCtrl::PrepareEdit(int row, int& column) {
    const QRect cell = GetCellRect(row, column);
    const int start = MergeStart(row);
    if (start >= 0 && column > start)
        column = start;
    return cell;
}

bool CLinesListCtrl::StartEdit(int row) {
    if (row < 0 || row >= model_->GetItemCount())
        return false;
    // Commits an edit still open, so its result is reported under its own row and column before
    // the fields are overwritten.
    EndEdit(false);
    CreateEditors();
    SelectOnly(row);
    setFocus();
    return true;
}

void CLinesListCtrl::EditCell(int row, int column, bool readOnly) {
    if (column < 0 || column >= model_->columnCount() || !StartEdit(row))
        return;
    // An editable label uses the view's own editor. mode_ stays EditNone then, so EndEdit doesn't
    // handle it and its text goes to the model through the delegate.
    if (column == 0 && (model_->flags(model_->index(row, 0)) & Qt::ItemIsEditable)) {
        edit(model_->index(row, 0));
        return;
    }
    const QRect cell = PrepareEdit(row, column);
    // Without a visible cell no editor opens, but the row stays selected.
    if (cell.width() <= 0)
        return;
    editRow_ = row;
    editColumn_ = column;
    edit_->setGeometry(cell);
    edit_->setText(model_->GetItemText(row, column));
    edit_->setReadOnly(readOnly);
    // Set only after PrepareEdit, whose scrolling calls CommitOnScroll; with the mode already set,
    // that would end the edit before it is shown.
    mode_ = EditText;
    edit_->show();
    edit_->setFocus();
    edit_->selectAll();
}

void CLinesListCtrl::EditCellCombo(int row, int column, const QStringList& texts, int index) {
    if (column < 0 || column >= model_->columnCount() || !StartEdit(row))
        return;
    const QRect cell = PrepareEdit(row, column);
    if (cell.width() <= 0)
        return;
    editRow_ = row;
    editColumn_ = column;
    combo_->clear();
    combo_->addItems(texts);
    combo_->setCurrentIndex(index);
    // A combo box may need more height than the row: with rows of 20 and a hint of 26 it is 26
    // high and covers part of the row below.
    combo_->setGeometry(cell.x(), cell.y(), cell.width(), std::max(cell.height(), combo_->minimumSizeHint().height()));
    mode_ = EditCombo;
    combo_->show();
    combo_->setFocus();
}

void CLinesListCtrl::EndEdit(bool cancel) {
    if (mode_ == EditNone)
        return;
    // The state is copied and cleared before anything is hidden. Hiding a focused editor or moving
    // the focus sends FocusOut, and the event filter calls EndEdit again; that inner call must
    // find EditNone, or the value would be reported twice. It also lets a handler start a new
    // edit.
    const EditMode mode = mode_;
    const int row = editRow_;
    const int column = editColumn_;
    mode_ = EditNone;
    editRow_ = editColumn_ = -1;
    const bool hadFocus = edit_->hasFocus() || combo_->hasFocus();
    edit_->hide();
    combo_->hide();
    // The list takes the focus only from its own editor; when the user has already moved to
    // another control, the focus stays there.
    if (hadFocus)
        setFocus();
    if (cancel)
        return;
    // The hidden editors still hold their values, which are read only now.
    switch (mode) {
    case EditText: OnCellEdited(row, column, edit_->text()); break;
    case EditCombo: OnComboSelected(row, column, combo_->currentIndex()); break;
    case EditNone: break;
    }
}

void CLinesListCtrl::CommitOnScroll() { EndEdit(false); }

void CLinesListCtrl::FitColumnsToWidth(int width) {
    QList<int> widths;
    for (int column = 0; column < model_->columnCount(); ++column)
        widths.append(columnWidth(column));
    const QList<int> fitted = FitColumnWidths(widths, width);
    for (int column = 0; column < fitted.size(); ++column)
        setColumnWidth(column, fitted[column]);
}

QLineEdit* CLinesListCtrl::GetActiveEdit() const {
    if (mode_ == EditText)
        return edit_;
    // With no text edit of its own open, the list can only have a label editor, and that exists
    // only in the editing state.
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    // The list's own label editor.
    for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>()) {
        // edit_ is a child of the viewport too and must not be taken for the label editor.
        if (editor != edit_ && editor->isVisible())
            return editor;
    }
    return nullptr;
}

QComboBox* CLinesListCtrl::GetActiveCombo() const { return mode_ == EditCombo ? combo_.data() : nullptr; }

void CLinesListCtrl::OnCheckChanging(int row, int oldState, int newState) {
    Q_EMIT checkChanging(row, oldState, newState);
}

// The signal goes out in any case; the handler then decides. True means the press is used up, and
// mousePressEvent skips the usual selection.
bool CLinesListCtrl::OnCellClicked(int row, int column, const QRect& cell) {
    Q_EMIT cellClicked(row, column, cell);
    return cellClickHandler_ && cellClickHandler_(row, column, cell);
}

void CLinesListCtrl::OnCellEdited(int row, int column, const QString& text) { Q_EMIT cellEdited(row, column, text); }

void CLinesListCtrl::OnComboSelected(int row, int column, int index) { Q_EMIT comboSelected(row, column, index); }

void CLinesListCtrl::mousePressEvent(QMouseEvent* event) {
    // A press outside the editor (presses on it never reach the list) ends
    // the edit and is then handled as usual.
    EndEdit(false);
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QTableView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int row = index.row();
    if (CheckBoxesEnabled() && index.column() == 0) {
        const QRect box = CheckBoxRect(model_->index(row, 0));
        // Everything left of the box counts as well, and two pixels to its right: with the right
        // edge at 17, presses up to x = 19 toggle it.
        if (!box.isEmpty() && point.x() <= box.right() + 2) {
            const int state = model_->GetCheck(row);
            const int changed = state == LL_CHECKED ? LL_UNCHECKED : LL_CHECKED;
            if (state != LL_NO_CHECK_BOX) {
                // Announced before the model changes, so a receiver still finds the old state
                // there. The press ends here and doesn't select the row.
                OnCheckChanging(row, state, changed);
                model_->SetCheck(row, changed);
            }
            return;
        }
    }
    // Only the visible part, trimmed like the result of GetCellRect but without scrolling.
    const QRect cell = CellRectAt(row, index.column()).intersected(viewport()->rect()).adjusted(1, 0, -1, 0);
    if (OnCellClicked(row, index.column(), cell))
        return;
    QTableView::mousePressEvent(event);
}

void CLinesListCtrl::resizeEvent(QResizeEvent* event) {
    // The editor's geometry was computed for the old size, so the edit is committed before the
    // layout changes.
    EndEdit(false);
    QTableView::resizeEvent(event);
}

bool CLinesListCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ && watched != combo_)
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Break cancels like Esc; it may arrive as either of these two keys.
        const bool ctrlBreak =
            (key->modifiers() & Qt::ControlModifier) && (key->key() == Qt::Key_Pause || key->key() == Qt::Key_Cancel);
        if (key->key() == Qt::Key_Escape || ctrlBreak) {
            EndEdit(true);
            // True stops the key here, so the editor and its parents don't act on it too.
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            EndEdit(false);
            return true;
        }
        break;
    }
    case QEvent::ShortcutOverride: {
        // Esc and Enter belong to the editor, not to a dialog around the list.
        auto* key = static_cast<QKeyEvent*>(event);
        // An accepted override makes Qt send the key on as a normal KeyPress, which the case above
        // handles, instead of triggering a shortcut.
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            key->accept();
        break;
    }
    case QEvent::FocusOut:
        // The drop-down list of the combo box takes the focus while it is open.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            EndEdit(false);
        // The event still goes on to the editor, which needs it for its own focus handling.
        break;
    default: break;
    }
    return QTableView::eventFilter(watched, event);
}

// Returns true when the command was meant for the open editor, even if it had nothing to do, so it
// doesn't travel further along the route.
bool CLinesListCtrl::OnCommand(int id) {
    QLineEdit* editor = GetActiveEdit();
    if (!editor)
        return false;
    switch (id) {
    case ID_EDIT_CLEAR:
        // Without a selection del() would remove the character after the cursor.
        if (editor->hasSelectedText())
            editor->del();
        return true;
    case ID_EDIT_COPY: editor->copy(); return true;
    case ID_EDIT_CUT: editor->cut(); return true;
    case ID_EDIT_PASTE: editor->paste(); return true;
    case ID_EDIT_SELECT_ALL: editor->selectAll(); return true;
    case ID_EDIT_UNDO: editor->undo(); return true;
    }
    // Any other command ends the edit first and then goes on as usual.
    if (mode_ == EditText)
        EndEdit(false);
    else
        setFocus();  // the label editor commits when it loses the focus
    return false;
}

// True means the state was set here. Without an open text editor, or for other commands, false
// leaves the decision to others.
bool CLinesListCtrl::OnUpdateCommand(int id, CommandState& state) {
    const QLineEdit* editor = GetActiveEdit();
    if (!editor || !IsEditCommand(id))
        return false;
    const bool selection = editor->hasSelectedText();
    const bool writable = !editor->isReadOnly();
    switch (id) {
    case ID_EDIT_UNDO: state.enabled = editor->isUndoAvailable(); break;
    // Copying needs no writable editor, so it stays available in a read-only cell, unlike cut,
    // clear and paste.
    case ID_EDIT_COPY: state.enabled = selection; break;
    case ID_EDIT_CUT:
    case ID_EDIT_CLEAR: state.enabled = selection && writable; break;
    case ID_EDIT_PASTE: {
        const QMimeData* clip = QApplication::clipboard()->mimeData();
        state.enabled = writable && clip && clip->hasText();
        break;
    }
    case ID_EDIT_SELECT_ALL: state.enabled = !editor->text().isEmpty(); break;
    }
    return true;
}
