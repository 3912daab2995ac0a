#pragma once
// The table document: a rectangular table of typed columns (text, whole
// numbers, reals), each with a name, a width, presentation flags and
// optional check boxes; each cell holds a value, a check state and the marks
// that join it with its left or upper neighbour into one merged cell. Rows
// joined through such marks form blocks that sorting and filtering keep
// together. Every change is kept as the document's last change and sent to
// the views as its kind. The document reads and writes the `.tbl` text
// (TableFile.cpp) and compares a file with the table it shows.
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

#include "editors/SimpleDocument.h"
#include "editors/TableCells.h"

// One column's description, a value type: a copy carries no cells.
struct CColumn {
    // The type; other values show their cells as texts.
    enum Type : int32_t { STRING = 0, INT = 1, REAL = 2 };
    // The presentation flags, named by their `.tbl` keywords.
    enum Flag : uint32_t {
        RIGHT = 0x1,          // text aligned right
        CENTER = 0x2,         // text centred (with RIGHT as well: left)
        TRIMLEFT = 0x4,       // a text too long loses its beginning
        TRIMCENTER = 0x8,     // a text too long keeps its middle
        INVISIBLE = 0x10,     // not shown; its width is 0
        RESIZEBLE = 0x20,     // the user may drag its edge; the document keeps the width
        SINGLERESIZE = 0x40,  // the user may drag its edge; the view keeps the width
        EDITOR = 0x80,        // cells may be edited in place
        SORT = 0x100,         // a click on its header sorts
        FILTER = 0x400,       // it may be filtered
        POPUP_WND = 0x1000000,
    };
    static constexpr uint32_t DEFAULT_FLAGS = SINGLERESIZE | EDITOR | SORT | FILTER;
    static constexpr int32_t DEFAULT_WIDTH = 100;
    static constexpr int32_t MIN_WIDTH = 5;

    QString name;
    int32_t type = STRING;
    int32_t width = DEFAULT_WIDTH;
    uint32_t flags = 0;
    int32_t check = 0;  // 1: the cells carry check boxes

    bool operator==(const CColumn& other) const {
        return name == other.name && type == other.type && width == other.width && flags == other.flags &&
               check == other.check;
    }
};

// One cell as the reader parses it: its value, its flags (the column's flags
// it took and its merge marks) and its check state.
struct CCell {
    enum Mark : uint32_t {
        UNION_LEFT = 0x100000,   // joined to its left neighbour
        UNION_RIGHT = 0x200000,  // its right neighbour is joined to it
        UNION_UP = 0x400000,     // joined to the cell above
        UNION_DOWN = 0x800000,   // the cell below is joined to it
    };
    static constexpr uint32_t MARKS = UNION_LEFT | UNION_RIGHT | UNION_UP | UNION_DOWN;
    // The check state of a cell in a column without check boxes.
    static constexpr int32_t NO_CHECK_BOX = 3;

    QString value;
    uint32_t flags = 0;
    int32_t check = 0;  // 0 unchecked, 1 checked, 2 checked and greyed
};

// The kinds of change, each also the hint the views get.
enum TableChangeKind : int {
    TABLE_EMPTIED = 1,
    TABLE_COLUMN_INSERTED = 3,
    TABLE_COLUMN_DELETED = 4,
    TABLE_COLUMN_WIDTH = 5,
    TABLE_ROW_INSERTED = 6,
    TABLE_ROWS_DELETED = 7,
    TABLE_CELLS_CHANGED = 9,
};

// The last change: its kind (0 before the first) and the columns and rows it
// concerns; a change keeps the fields it does not set.
struct TableChange {
    int kind = 0;
    int firstColumn = 0;
    int lastColumn = 0;
    int firstRow = 0;
    int lastRow = 0;
};

// A cell's stored value and check state, as an undoable edit sets them.
struct TableCellEdit {
    int row = 0;
    int column = 0;
    QString value;   // the stored form (a number in binary form)
    int check = -1;  // -1 keeps the cell's check state
};

// Something of a file that reading had to drop or guess: the table shows
// what could be read and is kept from being saved over the file.
struct TableReadProblem {
    int line = 0;  // 1-based line of the file
    QString text;
};

class CTableDocument : public CSimpleDocument {
public:
    // A table line (with the quoted line breaks it holds) longer than this
    // many bytes is refused, and so is a header of more columns.
    static constexpr qsizetype kMaxLineBytes = qsizetype{16} << 20;
    static constexpr int kMaxColumns = 65536;
    // Reading keeps this many problems; it counts the rest.
    static constexpr int kMaxKeptProblems = 1000;

    CTableDocument();
    ~CTableDocument() override;

    // Always 7; the type cannot be changed.
    int GetDocType() const override { return DOCTYPE_TABLE; }
    int SetDocType(int type) override;

    // Reading. Indices out of range raise std::out_of_range, except where a
    // reader says it gives an empty or zero result.
    int GetColumnCount() const { return static_cast<int>(columns_.size()); }
    int GetRowCount() const { return columns_.empty() ? 0 : columns_.front().cells.Size(); }
    const CColumn& GetColumn(int column) const;
    const QString& GetColumnNameText(int column) const { return GetColumn(column).name; }
    int GetColumnValueType(int column) const { return GetColumn(column).type; }
    int GetColumnWidth(int column) const { return GetColumn(column).width; }
    uint32_t GetColumnFlags(int column) const { return GetColumn(column).flags; }
    int GetColumnCheck(int column) const { return GetColumn(column).check; }
    // The stored value (empty out of range).
    QString GetCellValue(int row, int column) const;
    // The text form: texts as they are, an INT as "%d", a REAL as "%f" of
    // its single-precision value (empty out of range).
    QString GetCellText(int row, int column) const;
    int32_t GetCellInt(int row, int column) const;
    double GetCellReal(int row, int column) const;
    // 3 in a column without check boxes, else the cell's state.
    int GetCellCheck(int row, int column) const;
    // The column's flags the cell took (or 0) with its merge marks.
    uint32_t GetCellFlags(int row, int column) const;
    bool IsUnionLeft(int row, int column) const { return HasMark(row, column, CTableCells::MARK_UNION_LEFT); }
    bool IsUnionRight(int row, int column) const { return HasMark(row, column, CTableCells::MARK_UNION_RIGHT); }
    bool IsUnionUp(int row, int column) const { return HasMark(row, column, CTableCells::MARK_UNION_UP); }
    bool IsUnionDown(int row, int column) const { return HasMark(row, column, CTableCells::MARK_UNION_DOWN); }
    // Whether any cell of the row is joined to the cell above it.
    bool IsContinuationRow(int row) const;
    // down: the rows of the block that starts at the row; up: the distance
    // (0 or negative) to the first row of its block.
    int GetRowGroupOffset(int row, bool down) const;

    // Changing; each stores the change and tells the views its kind.
    int InsertColumn(int index, const CColumn& column);
    int InsertColumn(int index, const QString& name, int width, uint32_t flags, int type);
    int AppendColumn(const CColumn& column) { return InsertColumn(GetColumnCount(), column); }
    int AppendColumn(const QString& name, int width, uint32_t flags, int type) {
        return InsertColumn(GetColumnCount(), name, width, flags, type);
    }
    bool DeleteColumn(int column);
    void SetColumnWidth(int column, int width);
    // -1 without columns.
    int InsertRow(int index, const QString& firstValue);
    int InsertRowInt(int index, int32_t value) { return InsertRow(index, CTableCells::IntText(value)); }
    int AppendRow() { return InsertRow(GetRowCount(), QString()); }
    int AppendRowInt(int32_t value) { return InsertRowInt(GetRowCount(), value); }
    bool DeleteRows(int first, int count);
    bool SetCellText(int row, int column, const QString& text);
    bool SetCellInt(int row, int column, int32_t value);
    bool SetCellReal(int row, int column, double value);
    void SetCellCheck(int row, int column, int state);
    void SetUnionLeft(int row, int column, bool on);
    void SetUnionUp(int row, int column, bool on);
    // Empties the table and gives it the default column (empty name, width
    // 100, the default flags, STRING).
    void DeleteContents() override;

    // Editing by the user, with undo and redo. A typed text in the stored
    // form of a column of the type: a text as it is; for INT and REAL the
    // whole text (blanks around it aside) must be a number the type holds,
    // and an empty text empties the cell. False when the text does not fit.
    static bool ParseCellInput(int type, const QString& text, QString& value);
    // Sets the cells' values and check states as one step of undo; cells
    // that would not change are left out. False when nothing changed.
    bool EditCells(const std::vector<TableCellEdit>& edits);
    bool CanUndo() const { return undoPosition_ > 0; }
    bool CanRedo() const { return undoPosition_ < undo_.size(); }
    // One step back or forward; the document is unmodified again when it
    // reaches the state its file holds.
    bool Undo();
    bool Redo();

    const TableChange& GetLastChange() const { return change_; }

    // The `.tbl` file.
    bool HasChangedOnDisk() override;
    bool OnOpenDocument(const QString& path, int encoding = ENCODING_AUTO) override;
    // Save of a document without changes whose file still is the one it
    // read or wrote leaves that file as it is.
    bool DoSave(const QString& path, bool replace) override;
    // The problems of the last read, in file order (at most kMaxKeptProblems).
    const QList<TableReadProblem>& GetReadProblems() const { return problems_; }
    int GetReadProblemCount() const { return problemCount_; }

    // One header or row field from `position`; the position is left after
    // the field and the separator that follows it.
    void ParseColumnHeader(QStringView line, qsizetype& position, CColumn& column);
    void ParseCell(int column, QStringView line, qsizetype& position, CCell& cell);
    // A text between double quotes (quotes doubled) when it holds a line
    // break, a bracket, a comma, a semicolon or a double quote.
    static QString QuoteTableField(QStringView text);
    static QString UnquoteTableField(QStringView text);
    // A real as the writer stores it: "%f" of its single-precision value, or
    // the shortest "%g" form that reads back as that value when "%f" does not.
    static QString RealFileText(double value);

protected:
    void Serialize(Archive& archive) override;
    QString GetDefaultExtension() const override { return QStringLiteral(".tbl"); }
    void OnDocumentSaved(bool copy) override;
    // Lists in the output window what reading dropped or guessed.
    void NoteReadProblems();

private:
    struct ColumnData {
        CColumn column;
        CTableCells cells;
    };
    class FileReader;

    void Changed(int kind);
    struct UndoStep {
        std::vector<TableCellEdit> before;
        std::vector<TableCellEdit> after;
    };
    TableCellEdit CurrentCell(int row, int column) const;
    // Stores the cells and tells the views once, with the range they span.
    void ApplyCells(const std::vector<TableCellEdit>& cells);
    void ReplayStep(const std::vector<TableCellEdit>& cells, size_t position);
    void ClearUndo(bool fileState);
    void CheckIndex(int row, int column) const;
    bool InRange(int row, int column) const;
    bool HasMark(int row, int column, uint8_t mark) const;
    void SetMarkPair(int row, int column, uint8_t mark, int otherRow, int otherColumn, uint8_t otherMark, bool on);
    static bool IsSameCell(const ColumnData& data, int row, const CCell& cell);
    void ReadTable(Archive& archive);
    void WriteTable(Archive& archive);
    bool WritesByteOrderMark() const;
    void AddProblem(int line, const QString& text);

    std::vector<ColumnData> columns_;
    TableChange change_;
    std::vector<UndoStep> undo_;
    size_t undoPosition_ = 0;
    // The undo position at which the table is what its file holds; -1 when
    // no position is.
    int64_t savedPosition_ = 0;
    // Set while undoable edits are applied: they keep the undo steps.
    bool applyingEdits_ = false;
    // Set while a file is read: the changes are not the user's.
    bool reading_ = false;
    bool emptying_ = false;
    // While a file is read: the line being parsed, for the problems.
    int problemLine_ = 0;
    QList<TableReadProblem> problems_;
    int problemCount_ = 0;
    QString separator_;
    // The encoding of the file last read or written and whether it began
    // with a byte-order mark; a Unicode file is written with one unless
    // the file it came from had none.
    int fileEncoding_ = ENCODING_AUTO;
    bool fileByteOrderMark_ = false;
};
