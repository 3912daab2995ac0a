/*
 * Holds a table of rows and columns for Qt views and reports each change through the signals the
 * views rely on. Edits arriving through setData end in the same setters that direct callers use,
 * so both raise dataChanged. A row may store fewer texts than there are columns; the missing ones
 * read as empty, and the code that inserts, deletes or sets cells keeps to that rule. Both sorts
 * go through Reorder, which also moves the persistent indexes. The two functions at the end use no
 * model state and work only on their arguments.
 */
#include "platform/LinesListModel.h"

#include <algorithm>
#include <numeric>

CLinesListModel::CLinesListModel(QObject* parent) : QAbstractTableModel(parent) {}

// A valid parent is a cell, and cells of a table have no children, hence 0.
int CLinesListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int CLinesListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant CLinesListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_.size())
        return {};
    const Row& row = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    // value() instead of operator[], because the row's list may be shorter than the column number.
    case Qt::EditRole: return row.texts.value(index.column());
    case Qt::CheckStateRole:
        // An empty answer makes the view draw no box at all, which is how LL_NO_CHECK_BOX takes
        // effect for a single row.
        if (!checkBoxes_ || index.column() != 0 || row.state >= LL_NO_CHECK_BOX)
            return {};
        return row.state == LL_UNCHECKED ? Qt::Unchecked : row.state == LL_CHECKED ? Qt::Checked : Qt::PartiallyChecked;
    case Qt::TextAlignmentRole: return QVariant::fromValue(columns_[index.column()].alignment | Qt::AlignVCenter);
    case ItemDataRole: return QVariant::fromValue(row.data);
    case ImageRole: return index.column() == 0 ? row.image : -1;
    }
    return {};
}

// Only texts and item data can be set this way; a check state is refused with false and has to go
// through SetCheck.
bool CLinesListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid())
        return false;
    switch (role) {
    case Qt::EditRole: return SetItemText(index.row(), index.column(), value.toString());
    case ItemDataRole: return SetItemData(index.row(), value.value<qintptr>());
    }
    return false;
}

QVariant CLinesListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole: return columns_[section].title;
    case Qt::TextAlignmentRole: return QVariant::fromValue(columns_[section].alignment | Qt::AlignVCenter);
    case LeftEllipsisRole: return columns_[section].leftEllipsis;
    }
    return {};
}

Qt::ItemFlags CLinesListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Check boxes change by the control's own click rule, not the view's.
    if (labelEditing_ && index.column() == 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// An out-of-range position is clamped, so the caller must use the returned index and not the one
// it passed.
int CLinesListModel::InsertColumn(int column, const QString& title, Qt::Alignment alignment) {
    column = std::clamp(column, 0, int(columns_.size()));
    beginInsertColumns({}, column, column);
    columns_.insert(column, Column{title, alignment, false});
    for (Row& row : rows_) {
        // Only rows with a text at or after the new column need a gap. With texts {a, b},
        // inserting at 1 gives {a, empty, b}, while inserting at 2 changes nothing because the
        // missing text already reads as empty.
        if (row.texts.size() > column)
            row.texts.insert(column, QString());
    }
    endInsertColumns();
    return column;
}

bool CLinesListModel::DeleteColumn(int column) {
    if (column < 0 || column >= columns_.size())
        return false;
    // The range check comes first because a begin call must be matched by its end call and by a
    // real removal.
    beginRemoveColumns({}, column, column);
    columns_.removeAt(column);
    for (Row& row : rows_) {
        if (row.texts.size() > column)
            row.texts.removeAt(column);
    }
    endRemoveColumns();
    return true;
}

void CLinesListModel::SetColumnTitle(int column, const QString& title) {
    if (column < 0 || column >= columns_.size())
        return;
    columns_[column].title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

int CLinesListModel::GetColumnCount() const { return int(columns_.size()); }

QString CLinesListModel::GetColumnTitle(int column) const {
    return column >= 0 && column < columns_.size() ? columns_[column].title : QString();
}

void CLinesListModel::SetColumnLeftEllipsis(int column, bool on) {
    if (column < 0 || column >= columns_.size())
        return;
    columns_[column].leftEllipsis = on;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

bool CLinesListModel::GetColumnLeftEllipsis(int column) const {
    return column >= 0 && column < columns_.size() && columns_[column].leftEllipsis;
}

Qt::Alignment CLinesListModel::GetColumnAlignment(int column) const {
    return column >= 0 && column < columns_.size() ? columns_[column].alignment : Qt::AlignLeft;
}

int CLinesListModel::InsertItem(int row, const QString& text, qintptr data) {
    row = std::clamp(row, 0, int(rows_.size()));
    beginInsertRows({}, row, row);
    Row added;
    added.texts.append(text);
    added.data = data;
    rows_.insert(row, added);
    endInsertRows();
    return row;
}

int CLinesListModel::GetItemImage(int row) const { return row >= 0 && row < rows_.size() ? rows_[row].image : -1; }

bool CLinesListModel::SetItemImage(int row, int image) {
    if (row < 0 || row >= rows_.size())
        return false;
    rows_[row].image = image;
    const QModelIndex cell = index(row, 0);
    Q_EMIT dataChanged(cell, cell, {ImageRole});
    return true;
}

bool CLinesListModel::DeleteItem(int row) {
    if (row < 0 || row >= rows_.size())
        return false;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
    return true;
}

void CLinesListModel::DeleteAllItems() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

QString CLinesListModel::GetItemText(int row, int column) const {
    if (row < 0 || row >= rows_.size())
        return {};
    return rows_[row].texts.value(column);
}

// Fills a short row with empty texts up to the column before storing: a row with one text that
// gets column 3 set grows to four texts, with columns 1 and 2 empty.
bool CLinesListModel::SetItemText(int row, int column, const QString& text) {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size())
        return false;
    QStringList& texts = rows_[row].texts;
    while (texts.size() <= column)
        texts.append(QString());
    texts[column] = text;
    Q_EMIT dataChanged(index(row, column), index(row, column), {Qt::DisplayRole, Qt::EditRole});
    return true;
}

qintptr CLinesListModel::GetItemData(int row) const { return row >= 0 && row < rows_.size() ? rows_[row].data : 0; }

bool CLinesListModel::SetItemData(int row, qintptr data) {
    if (row < 0 || row >= rows_.size())
        return false;
    rows_[row].data = data;
    Q_EMIT dataChanged(index(row, 0), index(row, 0), {ItemDataRole});
    return true;
}

int CLinesListModel::GetCheck(int row) const { return row >= 0 && row < rows_.size() ? rows_[row].state : 0; }

void CLinesListModel::SetCheck(int row, int state) {
    if (row < 0 || row >= rows_.size())
        return;
    rows_[row].state = state >= LL_UNCHECKED && state <= LL_NO_CHECK_BOX ? state : LL_CHECKED;
    Q_EMIT dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

void CLinesListModel::SetCheckBoxesShown(bool on) {
    if (checkBoxes_ == on)
        return;
    checkBoxes_ = on;
    // Without rows the last index would be row -1, so the signal is sent only when there is
    // something to repaint.
    if (!rows_.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(rows_.size()) - 1, 0), {Qt::CheckStateRole});
}

// Sorts row numbers instead of the rows, so that the old place of each row stays known and
// persistent indexes (selection, current cell) can follow. Item data 30, 10, 20 sorted ascending
// gives order {1, 2, 0} and its inverse newRowOf {2, 0, 1}: old row 0 is now row 2. `less` must be
// a strict ordering and must not change the model, since rows_ is read throughout the sort.
void CLinesListModel::Reorder(const std::function<bool(const Row&, const Row&)>& less) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(rows_[a], rows_[b]); });
    QList<Row> sorted;
    sorted.reserve(rows_.size());
    QList<int> newRowOf(rows_.size());
    for (int i = 0; i < order.size(); ++i) {
        sorted.append(rows_[order[i]]);
        newRowOf[order[i]] = i;
    }
    rows_ = sorted;
    // Read only after layoutAboutToBeChanged, because views may create persistent indexes in
    // answer to that signal; they must be remapped before layoutChanged tells the views to use
    // them again.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& old : before)
        after.append(index(newRowOf.value(old.row()), old.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CLinesListModel::SortItems(const std::function<int(qintptr, qintptr)>& compare) {
    // A result of 0 counts as "not less" both ways, which leaves such rows in their previous
    // order.
    Reorder([&compare](const Row& a, const Row& b) { return compare(a.data, b.data) < 0; });
}

void CLinesListModel::SortByColumnText(int column) {
    Reorder([column](const Row& a, const Row& b) {
        // Rows without a text in this column compare as empty and so come first.
        return QString::compare(a.texts.value(column), b.texts.value(column), Qt::CaseSensitive) < 0;
    });
}

// Halves the length until a part fits, then counts down from the last length that failed, which
// saves measuring every length of a long text. With ten characters of width 1, width 8 and dots of
// width 3, room is 5: length 10 fails, 5 fits, and the count from 9 down stops at 5, giving 5 + 3
// = 8. It relies on longer parts not measuring narrower.
QString FitText(const QString& text, int width, bool leftward, const std::function<int(const QString&)>& measure) {
    if (text.isEmpty() || measure(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    const int room = width - measure(dots);
    if (room <= 0)
        return {};
    auto part = [&](int n) { return leftward ? text.right(n) : text.left(n); };
    int n = int(text.size());
    int tooMany = n;
    while (n > 0 && measure(part(n)) > room) {
        tooMany = n;
        n /= 2;
    }
    // Count down from the last length that did not fit to the first that does.
    for (n = tooMany - 1; n > 0 && measure(part(n)) > room; --n) {
    }
    // n may have reached 0 when not even one character fits; the result is then the dots alone.
    return leftward ? dots + part(n) : part(n) + dots;
}

QList<int> FitColumnWidths(const QList<int>& widths, int width) {
    // Also keeps the divisions by count below from dividing by zero.
    if (widths.isEmpty())
        return widths;
    const int sum = std::accumulate(widths.begin(), widths.end(), 0);
    if (sum >= width - 20 && sum <= width)
        return widths;
    const int count = int(widths.size());
    QList<int> fitted(count, width / count);
    // The first column takes what the integer division leaves over, so the sum is exactly width:
    // three columns in 100 become 34, 33, 33.
    fitted[0] = width - (count - 1) * (width / count);
    return fitted;
}
