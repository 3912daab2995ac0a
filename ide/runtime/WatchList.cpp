/*
 * Keeps all watch data in the list model itself: the expression in column 0, the value from column
 * 1 on, and the column need and watch state beside them. The input row is known only by being
 * last, so every insertion has to leave it there. Values come from outside: a new expression or a
 * checked box calls requestValue, and SetValue or SetFields stores a value in the row.
 * UpdateColumns then fits the column count to the item data of all rows.
 */
#include "runtime/WatchList.h"

#include <algorithm>

#include "platform/LinesListModel.h"
#include "platform/Resources.h"

namespace {

enum : int { IDS_VARIABLES_TEXTS = 1045 };

}  // namespace

CWatchList::CWatchList(CLinesListModel& model) : model_(model) {}

void CWatchList::Initialize() {
    if (model_.GetItemCount() == 0)
        AppendInputRow();
    UpdateColumns();
}

void CWatchList::AppendInputRow() {
    const int row = model_.InsertItem(model_.GetItemCount(), QString(), kWatchSingleValue);
    model_.SetItemText(row, 1, QString());
    model_.SetCheck(row, LL_NO_CHECK_BOX);
}

// Gives -1 for an empty list, so loops running up to it do nothing.
int CWatchList::GetInputRow() const { return model_.GetItemCount() - 1; }

void CWatchList::SetWatchExpression(int row, const QString& text) {
    if (row < 0 || row >= model_.GetItemCount() || text == model_.GetItemText(row, 0))
        return;
    if (text.isEmpty()) {
        if (!IsInputRow(row)) {
            DeleteRow(row);
            return;
        }
        ClearValue(row);
        model_.SetCheck(row, LL_NO_CHECK_BOX);
        return;
    }
    // The typed row becomes an ordinary watch once a new input row stands below it. This comes
    // before the search further down, whose bound is the new input row.
    if (IsInputRow(row)) {
        model_.SetCheck(row, LL_CHECKED);
        AppendInputRow();
    }
    model_.SetItemText(row, 0, text);
    // The old value belonged to the former expression, so it goes, and an unwatched row asks for
    // no new one.
    if (model_.GetCheck(row) != LL_CHECKED) {
        ClearValue(row);
        UpdateColumns();
        return;
    }
    // The first other row with the same text lends its cells, and no request is made.
    for (int other = 0; other < GetInputRow(); ++other) {
        if (other != row && model_.GetItemText(other, 0) == text) {
            CopyValue(other, row);
            UpdateColumns();
            return;
        }
    }
    if (requestValue)
        requestValue(row);
}

void CWatchList::OnCheckChanged(int row, int newState) {
    // The input row has no watch state of its own to act on.
    if (row < 0 || IsInputRow(row))
        return;
    if (newState == LL_CHECKED) {
        if (requestValue)
            requestValue(row);
        return;
    }
    ClearValue(row);
    UpdateColumns();
}

bool CWatchList::DeleteRow(int row) {
    if (row < 0 || row >= GetInputRow())
        return false;
    model_.DeleteItem(row);
    UpdateColumns();
    return true;
}

void CWatchList::Clear() {
    model_.DeleteAllItems();
    // Deleting all items took the input row too, so it is put back.
    AppendInputRow();
    UpdateColumns();
}

QList<WatchedExpression> CWatchList::GetWatches() const {
    QList<WatchedExpression> watches;
    for (int row = 0; row < GetInputRow(); ++row)
        watches.append({model_.GetCheck(row), model_.GetItemText(row, 0)});
    return watches;
}

void CWatchList::AddWatch(const WatchedExpression& watch) {
    // The input row stays last.
    const int row = model_.InsertItem(std::max(GetInputRow(), 0), watch.expression, kWatchSingleValue);
    model_.SetItemText(row, 1, QString());
    model_.SetCheck(row, watch.checkState);
    if (model_.GetItemCount() == 1)
        AppendInputRow();
    UpdateColumns();
}

// Clearing first removes cells left by a split value; the column count stays until UpdateColumns
// next runs.
void CWatchList::SetValue(int row, const QString& value) {
    ClearValue(row);
    model_.SetItemText(row, 1, value);
}

void CWatchList::SetFields(int row, const QStringList& fields) {
    ClearValue(row);
    // Three fields need four columns, the first being the expression.
    model_.SetItemData(row, fields.size() + 1);
    // The columns first: a column added later would shift the cells.
    UpdateColumns();
    for (int k = 0; k < fields.size(); ++k)
        model_.SetItemText(row, k + 1, fields[k]);
}

void CWatchList::ClearValue(int row) {
    for (int column = 1; column < model_.GetColumnCount(); ++column)
        model_.SetItemText(row, column, QString());
    model_.SetItemData(row, kWatchSingleValue);
}

void CWatchList::CopyValue(int from, int to) {
    const qintptr data = model_.GetItemData(from);
    model_.SetItemData(to, data);
    UpdateColumns();
    // Runs through the last column, so blank source cells also overwrite what the target held.
    const int last = std::max<int>(model_.GetColumnCount() - 1, int(data) - 1);
    for (int column = 1; column <= last; ++column)
        model_.SetItemText(to, column, model_.GetItemText(from, column));
}

// The widest row decides, with two columns as the minimum: item data of 2, 4 and 2 give four
// columns, the last three titled 0, 1 and 2.
int CWatchList::UpdateColumns() {
    int count = kWatchSingleValue;
    for (int row = 0; row < model_.GetItemCount(); ++row)
        count = std::max<int>(count, int(model_.GetItemData(row)));
    if (count == model_.GetColumnCount())
        return count;
    // The cells stay; only columns at the end come and go.
    while (model_.GetColumnCount() > count)
        model_.DeleteColumn(model_.GetColumnCount() - 1);
    while (model_.GetColumnCount() < count)
        model_.InsertColumn(model_.GetColumnCount(), QString());
    // All titles are set again, because column 1 changes its meaning between a single and a split
    // value.
    model_.SetColumnTitle(0, LoadStringLine(IDS_VARIABLES_TEXTS, 1));
    if (count == kWatchSingleValue) {
        model_.SetColumnTitle(1, LoadStringLine(IDS_VARIABLES_TEXTS, 2));
    } else {
        for (int k = 0; k < count - 1; ++k)
            model_.SetColumnTitle(k + 1, QString::number(k));
    }
    if (columnsChanged)
        columnsChanged();
    return count;
}
