/*
 * Holds a table as a list of columns, each with its description and its cells, and keeps merged
 * cells, undo and the modified state consistent as the table changes. A changing method alters the
 * cells, notes the place in change_ and calls Changed, which settles undo and the modified mark
 * and then tells the views. User edits come through EditCells, which records a step and applies it
 * with ApplyCells; Undo and Redo replay steps the same way. The other setters write directly and
 * record no step. A merge is stored as a pair of marks on the two neighbouring cells, so methods
 * that insert or delete rows or columns must mend the pairs.
 */
#include "editors/TableDocument.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "editors/EditorOptions.h"

namespace {

using Cells = CTableCells;

// The merge marks of a mark byte as cell flags.
uint32_t MarkFlags(uint8_t bits) {
    uint32_t flags = 0;
    if (bits & Cells::MARK_UNION_LEFT)
        flags |= CCell::UNION_LEFT;
    if (bits & Cells::MARK_UNION_RIGHT)
        flags |= CCell::UNION_RIGHT;
    if (bits & Cells::MARK_UNION_UP)
        flags |= CCell::UNION_UP;
    if (bits & Cells::MARK_UNION_DOWN)
        flags |= CCell::UNION_DOWN;
    return flags;
}

uint8_t WithMark(uint8_t bits, uint8_t mark, bool on) { return static_cast<uint8_t>(on ? bits | mark : bits & ~mark); }

// The width a column is given: at least the minimum, 0 when invisible.
int32_t ClampWidth(int32_t width, uint32_t flags) {
    if (flags & CColumn::INVISIBLE)
        return 0;
    return std::max(width, CColumn::MIN_WIDTH);
}

}  // namespace

CTableDocument::CTableDocument() {
    // A table from a file is edited and saved like a source; the analyzers
    // make their tables read-only.
    SetReadOnly(false);
    SetDocTypeField(DOCTYPE_TABLE);
    separator_ = GetEditorOptions().tableSeparator;
    // The qualified name makes it plain that this class's own version runs, as it would for a
    // virtual call in a constructor.
    CTableDocument::DeleteContents();
    // Forgets the changes that the emptying above has just recorded.
    change_ = TableChange();
}

CTableDocument::~CTableDocument() = default;

// The requested type is ignored: a table document stays a table.
int CTableDocument::SetDocType(int /*type*/) { return DOCTYPE_TABLE; }

// Call it after the data has changed and change_ holds the place, because the views are told from
// here. The callers set only the rows or columns that matter for their kind; the other fields keep
// earlier values.
void CTableDocument::Changed(int kind) {
    change_.kind = kind;
    const bool fromFile = reading_ || emptying_;
    if (!applyingEdits_) {
        // Other changes than the user's edits leave undo: rows and columns
        // that come or go make the steps' places wrong.
        if (kind != TABLE_CELLS_CHANGED && kind != TABLE_COLUMN_WIDTH)
            ClearUndo(fromFile);
        else if (!fromFile)
            savedPosition_ = -1;
    }
    if (!fromFile) {
        SetModifiedFlag(true);
        UpdateTitleMark(true);
    }
    UpdateAllViews(nullptr, kind);
}

// Position 0 as the saved one means that the present table is the file's. With -1 no position
// matches, and undoing can never clear the modified mark.
void CTableDocument::ClearUndo(bool fileState) {
    undo_.clear();
    undoPosition_ = 0;
    savedPosition_ = fileState ? 0 : -1;
}

// Text columns take the input as it stands, blanks included. For number columns a blank input is
// valid and gives an empty value, while "12.5" or 2147483648 in an integer column is refused. On
// refusal `value` is left empty.
bool CTableDocument::ParseCellInput(int type, const QString& text, QString& value) {
    if (type != CColumn::INT && type != CColumn::REAL) {
        value = text;
        return true;
    }
    const QString trimmed = text.trimmed();
    value.clear();
    if (trimmed.isEmpty())
        return true;
    bool ok = false;
    if (type == CColumn::INT) {
        const int32_t number = trimmed.toInt(&ok, 10);
        if (ok)
            value = CTableCells::IntText(number);
        return ok;
    }
    // Reals are kept in single precision, as the file holds them.
    const float number = static_cast<float>(trimmed.toDouble(&ok));
    // A number can be finite as a double and still too large for single precision, such as 1e39.
    if (!ok || !std::isfinite(number))
        return false;
    value = CTableCells::RealText(number);
    return true;
}

TableCellEdit CTableDocument::CurrentCell(int row, int column) const {
    const CTableCells& cells = columns_[column].cells;
    return TableCellEdit{row, column, cells.GetValue(row), cells.GetMarks(row) & Cells::MARK_CHECK};
}

// Writes the values and check states and leaves the merge and column-flag marks alone. The
// reported range is the rectangle around all cells: edits at row 2, column 1 and row 5, column 3
// report rows 2 to 5 and columns 1 to 3, untouched cells included.
void CTableDocument::ApplyCells(const std::vector<TableCellEdit>& cells) {
    if (cells.empty())
        return;
    TableChange range{TABLE_CELLS_CHANGED, cells.front().column, cells.front().column, cells.front().row,
                      cells.front().row};
    for (const TableCellEdit& cell : cells) {
        CTableCells& column = columns_[cell.column].cells;
        column.SetValue(cell.row, cell.value);
        column.SetMarks(cell.row, static_cast<uint8_t>((column.GetMarks(cell.row) & ~Cells::MARK_CHECK) |
                                                       (cell.check & Cells::MARK_CHECK)));
        range.firstColumn = std::min(range.firstColumn, cell.column);
        range.lastColumn = std::max(range.lastColumn, cell.column);
        range.firstRow = std::min(range.firstRow, cell.row);
        range.lastRow = std::max(range.lastRow, cell.row);
    }
    change_ = range;
    // While this is set, Changed leaves the undo list alone. That also keeps `cells` valid, since
    // it may refer to a step inside that list.
    applyingEdits_ = true;
    Changed(TABLE_CELLS_CHANGED);
    applyingEdits_ = false;
}

// All edits are checked and compared before the first is written, so a bad index throws with the
// table unchanged. A negative check state means keep the present one. Edits that change nothing
// are dropped, and if none is left no step is recorded.
bool CTableDocument::EditCells(const std::vector<TableCellEdit>& edits) {
    if (IsReadOnly())
        return false;
    UndoStep step;
    for (const TableCellEdit& edit : edits) {
        CheckIndex(edit.row, edit.column);
        const TableCellEdit before = CurrentCell(edit.row, edit.column);
        TableCellEdit after = edit;
        after.check = edit.check < 0 ? before.check : edit.check & Cells::MARK_CHECK;
        if (before.value == after.value && before.check == after.check)
            continue;
        step.before.push_back(before);
        step.after.push_back(std::move(after));
    }
    if (step.after.empty())
        return false;
    // A new edit discards the steps that could be redone. If the table was saved after step 5 and
    // undone to 3, the saved state is lost with them; keeping 5 would later make a different table
    // look unmodified.
    undo_.resize(undoPosition_);
    if (savedPosition_ > static_cast<int64_t>(undoPosition_))
        savedPosition_ = -1;
    undo_.push_back(std::move(step));
    ++undoPosition_;
    ApplyCells(undo_.back().after);
    return true;
}

// ApplyCells marks the document modified through Changed, so the true state is set only
// afterwards: unmodified exactly when the position is the saved one.
void CTableDocument::ReplayStep(const std::vector<TableCellEdit>& cells, size_t position) {
    undoPosition_ = position;
    ApplyCells(cells);
    const bool modified = static_cast<int64_t>(undoPosition_) != savedPosition_;
    SetModifiedFlag(modified);
    UpdateTitleMark(modified);
}

bool CTableDocument::Undo() {
    if (!CanUndo() || IsReadOnly())
        return false;
    // undoPosition_ counts the steps in effect: the last of them is at undoPosition_ - 1, and the
    // next one to redo is at undoPosition_.
    ReplayStep(undo_[undoPosition_ - 1].before, undoPosition_ - 1);
    return true;
}

bool CTableDocument::Redo() {
    if (!CanRedo() || IsReadOnly())
        return false;
    ReplayStep(undo_[undoPosition_].after, undoPosition_ + 1);
    return true;
}

bool CTableDocument::InRange(int row, int column) const {
    return column >= 0 && column < GetColumnCount() && row >= 0 && row < GetRowCount();
}

void CTableDocument::CheckIndex(int row, int column) const {
    if (!InRange(row, column))
        throw std::invalid_argument("table cell (" + std::to_string(row) + ", " + std::to_string(column) +
                                    ") lies outside the table");
}

const CColumn& CTableDocument::GetColumn(int column) const {
    if (column < 0 || column >= GetColumnCount())
        throw std::invalid_argument("table column " + std::to_string(column) + " lies outside the table");
    return columns_[column].column;
}

// Outside the table the two text getters give a null string, while the number, check and flag
// getters throw.
QString CTableDocument::GetCellValue(int row, int column) const {
    if (!InRange(row, column))
        return QString();
    return columns_[column].cells.GetValue(row);
}

QString CTableDocument::GetCellText(int row, int column) const {
    if (!InRange(row, column))
        return QString();
    const ColumnData& data = columns_[column];
    // Without this test an empty number cell would show as 0, which GetCellInt and GetCellReal
    // return for it.
    if (data.cells.IsEmpty(row))
        return QString();
    switch (data.column.type) {
    case CColumn::INT: return QString::number(GetCellInt(row, column));
    case CColumn::REAL:
        // "%f" of the single-precision value, in the C locale.
        return QString::number(static_cast<double>(static_cast<float>(GetCellReal(row, column))), 'f', 6);
    default: return data.cells.GetValue(row);
    }
}

int32_t CTableDocument::GetCellInt(int row, int column) const {
    CheckIndex(row, column);
    int32_t value = 0;
    return columns_[column].cells.GetInt(row, value) ? value : 0;
}

double CTableDocument::GetCellReal(int row, int column) const {
    CheckIndex(row, column);
    double value = 0;
    return columns_[column].cells.GetReal(row, value) ? value : 0.0;
}

int CTableDocument::GetCellCheck(int row, int column) const {
    CheckIndex(row, column);
    if (!columns_[column].column.check)
        return CCell::NO_CHECK_BOX;
    return columns_[column].cells.GetMarks(row) & Cells::MARK_CHECK;
}

uint32_t CTableDocument::GetCellFlags(int row, int column) const {
    CheckIndex(row, column);
    const ColumnData& data = columns_[column];
    const uint8_t marks = data.cells.GetMarks(row);
    // The column's flags count only for cells marked to take them; the merge flags come from the
    // cell's own marks.
    return ((marks & Cells::MARK_COLUMN_FLAGS) ? data.column.flags : 0) | MarkFlags(marks);
}

bool CTableDocument::HasMark(int row, int column, uint8_t mark) const {
    CheckIndex(row, column);
    return (columns_[column].cells.GetMarks(row) & mark) != 0;
}

// One column merged with the row above is enough to make the whole row a continuation. The row
// must exist in every column.
bool CTableDocument::IsContinuationRow(int row) const {
    return std::any_of(columns_.begin(), columns_.end(), [row](const ColumnData& data) {
        return (data.cells.GetMarks(row) & Cells::MARK_UNION_UP) != 0;
    });
}

// Gives the distance to the group's first row, or with `down` to the first row after the group. If
// rows 4 and 5 continue row 3, row 4 gives -1 upwards and 2 downwards. At the end of the table the
// downward result leads to the row count, which is no valid row.
int CTableDocument::GetRowGroupOffset(int row, bool down) const {
    if (row < 0 || row >= GetRowCount())
        throw std::invalid_argument("table row " + std::to_string(row) + " lies outside the table");
    int at = row;
    if (down) {
        ++at;
        while (at < GetRowCount() && IsContinuationRow(at))
            ++at;
    } else {
        while (at > 0 && IsContinuationRow(at))
            --at;
    }
    return at - row;
}

int CTableDocument::InsertColumn(int index, const QString& name, int width, uint32_t flags, int type) {
    CColumn column;
    column.name = name;
    column.width = width;
    column.flags = flags;
    column.type = type;
    return InsertColumn(index, column);
}

int CTableDocument::InsertColumn(int index, const CColumn& column) {
    if (GetColumnCount() >= kMaxColumns)
        throw std::length_error("a table holds at most " + std::to_string(kMaxColumns) + " columns");
    // Taken before the insertion: the new column must get as many cells as the others have, since
    // all columns share the same rows.
    const int rows = GetRowCount();
    ColumnData data;
    data.column = column;
    data.column.width = ClampWidth(column.width, column.flags);
    if (index < 0 || index >= GetColumnCount())
        index = GetColumnCount();
    // Cells of a column added to rows that exist take no flags: they are
    // not editable in place.
    data.cells.Reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
        data.cells.Insert(row, QStringView(), 0);
    columns_.insert(columns_.begin() + index, std::move(data));
    // A column inserted into a merged cell joins it.
    if (rows > 0 && index > 0 && index + 1 < GetColumnCount()) {
        // A right mark on the left neighbour means that the merge crossed this gap. The new cell
        // gets both marks, and the right neighbour already has its left one. A column at either
        // edge joins nothing.
        CTableCells& left = columns_[index - 1].cells;
        CTableCells& cells = columns_[index].cells;
        for (int row = 0; row < rows; ++row) {
            if (left.GetMarks(row) & Cells::MARK_UNION_RIGHT)
                cells.SetMarks(row, cells.GetMarks(row) | Cells::MARK_UNION_LEFT | Cells::MARK_UNION_RIGHT);
        }
    }
    change_.firstColumn = change_.lastColumn = index;
    Changed(TABLE_COLUMN_INSERTED);
    return index;
}

bool CTableDocument::DeleteColumn(int column) {
    if (column < 0 || column >= GetColumnCount())
        return false;
    columns_.erase(columns_.begin() + column);
    const int count = GetColumnCount();
    const int rows = count > 0 ? GetRowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        if (column == 0) {
            CTableCells& first = columns_[0].cells;
            first.SetMarks(row, WithMark(first.GetMarks(row), Cells::MARK_UNION_LEFT, false));
        } else if (column == count) {
            CTableCells& last = columns_[count - 1].cells;
            last.SetMarks(row, WithMark(last.GetMarks(row), Cells::MARK_UNION_RIGHT, false));
        } else {
            // After the erase `column` is the former right neighbour. If both marks are set, the
            // deleted cell lay inside a merge and its neighbours stay joined. If only one is set,
            // its partner is gone and the mark is cleared.
            CTableCells& left = columns_[column - 1].cells;
            CTableCells& right = columns_[column].cells;
            const bool joins = left.GetMarks(row) & Cells::MARK_UNION_RIGHT;
            const bool joined = right.GetMarks(row) & Cells::MARK_UNION_LEFT;
            if (joins != joined) {
                left.SetMarks(row, WithMark(left.GetMarks(row), Cells::MARK_UNION_RIGHT, false));
                right.SetMarks(row, WithMark(right.GetMarks(row), Cells::MARK_UNION_LEFT, false));
            }
        }
    }
    change_.firstColumn = change_.lastColumn = column;
    Changed(TABLE_COLUMN_DELETED);
    return true;
}

void CTableDocument::SetColumnWidth(int column, int width) {
    // Called for its range check alone, which throws for a column outside the table.
    GetColumn(column);
    CColumn& described = columns_[column].column;
    if (described.width == width)
        return;
    described.width = ClampWidth(width, described.flags);
    change_.firstColumn = change_.lastColumn = column;
    Changed(TABLE_COLUMN_WIDTH);
}

// An index outside the rows appends. The value goes into the first column, and every new cell
// takes its column's flags. Without columns there is nowhere to put a row, and the result is -1.
int CTableDocument::InsertRow(int index, const QString& firstValue) {
    if (columns_.empty())
        return -1;
    const int rows = GetRowCount();
    if (index < 0 || index >= rows)
        index = rows;
    for (size_t c = 0; c < columns_.size(); ++c)
        columns_[c].cells.Insert(index, c == 0 ? QStringView(firstValue) : QStringView(), Cells::MARK_COLUMN_FLAGS);
    // A row inserted into a merged cell joins it; an appended row does not.
    if (index >= 1 && index < rows) {
        for (ColumnData& data : columns_) {
            if (data.cells.GetMarks(index - 1) & Cells::MARK_UNION_DOWN)
                data.cells.SetMarks(index, data.cells.GetMarks(index) | Cells::MARK_UNION_UP | Cells::MARK_UNION_DOWN);
        }
    }
    change_.firstRow = change_.lastRow = index;
    Changed(TABLE_ROW_INSERTED);
    return index;
}

bool CTableDocument::DeleteRows(int first, int count) {
    // Every column holds the same rows.
    if (first < 0 || first >= GetRowCount())
        return false;
    // The count is cut to the rows that exist: 5 rows from row 8 of 10 erase only 2. A negative
    // count erases none.
    for (ColumnData& data : columns_)
        data.cells.Erase(first, std::min(std::max(count, 0), data.cells.Size() - first));
    for (ColumnData& data : columns_) {
        CTableCells& cells = data.cells;
        const int rows = cells.Size();
        if (rows == 0)
            continue;
        if (first == 0) {
            cells.SetMarks(0, WithMark(cells.GetMarks(0), Cells::MARK_UNION_UP, false));
        } else if (first >= rows) {
            cells.SetMarks(rows - 1, WithMark(cells.GetMarks(rows - 1), Cells::MARK_UNION_DOWN, false));
        } else {
            // Row `first` is now the one that followed the deleted rows. As with columns, a pair
            // of marks stays and a single one is cleared, for each column on its own.
            const bool joins = cells.GetMarks(first - 1) & Cells::MARK_UNION_DOWN;
            const bool joined = cells.GetMarks(first) & Cells::MARK_UNION_UP;
            if (joins != joined) {
                cells.SetMarks(first - 1, WithMark(cells.GetMarks(first - 1), Cells::MARK_UNION_DOWN, false));
                cells.SetMarks(first, WithMark(cells.GetMarks(first), Cells::MARK_UNION_UP, false));
            }
        }
    }
    change_.firstRow = first;
    change_.lastRow = first + count - 1;
    Changed(TABLE_ROWS_DELETED);
    return true;
}

// Stores the characters without parsing them, so a number column needs the binary form that
// SetCellInt and SetCellReal pass.
bool CTableDocument::SetCellText(int row, int column, const QString& text) {
    if (!InRange(row, column))
        return false;
    columns_[column].cells.SetValue(row, text);
    change_.firstColumn = change_.lastColumn = column;
    change_.firstRow = change_.lastRow = row;
    Changed(TABLE_CELLS_CHANGED);
    return true;
}

bool CTableDocument::SetCellInt(int row, int column, int32_t value) {
    return SetCellText(row, column, CTableCells::IntText(value));
}

bool CTableDocument::SetCellReal(int row, int column, double value) {
    return SetCellText(row, column, CTableCells::RealText(value));
}

void CTableDocument::SetCellCheck(int row, int column, int state) {
    CheckIndex(row, column);
    CTableCells& cells = columns_[column].cells;
    // Only the two check bits are replaced; merge marks and column flags stay.
    cells.SetMarks(row, static_cast<uint8_t>((cells.GetMarks(row) & ~Cells::MARK_CHECK) | (state & Cells::MARK_CHECK)));
    change_.firstColumn = change_.lastColumn = column;
    change_.firstRow = change_.lastRow = row;
    Changed(TABLE_CELLS_CHANGED);
}

// Sets or clears both halves of a merge together, which the mending after deletions relies on.
// Only the first cell is checked here; the callers make sure that the other, to the left or above,
// exists. It therefore gives the start of the reported range.
void CTableDocument::SetMarkPair(int row, int column, uint8_t mark, int otherRow, int otherColumn, uint8_t otherMark,
                                 bool on) {
    CheckIndex(row, column);
    CTableCells& cells = columns_[column].cells;
    CTableCells& other = columns_[otherColumn].cells;
    cells.SetMarks(row, WithMark(cells.GetMarks(row), mark, on));
    other.SetMarks(otherRow, WithMark(other.GetMarks(otherRow), otherMark, on));
    change_.firstColumn = otherColumn;
    change_.lastColumn = column;
    change_.firstRow = otherRow;
    change_.lastRow = row;
    Changed(TABLE_CELLS_CHANGED);
}

// The first column has no left neighbour, so nothing happens there; SetUnionUp treats the first
// row alike.
void CTableDocument::SetUnionLeft(int row, int column, bool on) {
    if (column == 0)
        return;
    SetMarkPair(row, column, Cells::MARK_UNION_LEFT, row, column - 1, Cells::MARK_UNION_RIGHT, on);
}

void CTableDocument::SetUnionUp(int row, int column, bool on) {
    if (row == 0)
        return;
    SetMarkPair(row, column, Cells::MARK_UNION_UP, row - 1, column, Cells::MARK_UNION_DOWN, on);
}

// Leaves one column with default flags and no rows. The flag stays set until that column is in
// place, so that adding it does not mark the document modified either.
void CTableDocument::DeleteContents() {
    // Emptying makes the document new, not changed.
    emptying_ = true;
    columns_.clear();
    // The views are told while the table has no columns at all, so they must cope with that state.
    Changed(TABLE_EMPTIED);
    CColumn column;
    column.flags = CColumn::DEFAULT_FLAGS;
    AppendColumn(column);
    emptying_ = false;
}
