#pragma once
// The data of the lines list control, without windows: columns with their
// titles and the left-ellipsis flag, rows with one text per column, an item
// data value and a check state, and the item sort of a report list. The
// control (platform/views/LinesListCtrl.h) shows and edits it.
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Check states of a row, as the state-image field holds them.
enum : int { LL_UNCHECKED = 0, LL_CHECKED = 1, LL_GREY_CHECKED = 2, LL_NO_CHECK_BOX = 3 };

class CLinesListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The role of a row's item data (column 0) and of a column's
    // left-ellipsis flag (header data).
    static constexpr int ItemDataRole = Qt::UserRole;
    static constexpr int LeftEllipsisRole = Qt::UserRole + 1;
    // The index of a row's image in the control's image list (column 0).
    static constexpr int ImageRole = Qt::UserRole + 2;

    explicit CLinesListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Columns.
    int InsertColumn(int column, const QString& title, Qt::Alignment alignment = Qt::AlignLeft);
    // Removes a column with its cells; false when there is no such column.
    bool DeleteColumn(int column);
    int GetColumnCount() const;
    QString GetColumnTitle(int column) const;
    void SetColumnTitle(int column, const QString& title);
    void SetColumnLeftEllipsis(int column, bool on);
    bool GetColumnLeftEllipsis(int column) const;
    Qt::Alignment GetColumnAlignment(int column) const;

    // Rows. InsertItem puts the row at `row` (the end when beyond it) and
    // returns where it went.
    int GetItemCount() const { return int(rows_.size()); }
    int InsertItem(int row, const QString& text, qintptr data = 0);
    bool DeleteItem(int row);
    void DeleteAllItems();
    QString GetItemText(int row, int column) const;
    bool SetItemText(int row, int column, const QString& text);
    qintptr GetItemData(int row) const;
    bool SetItemData(int row, qintptr data);
    // The row's image: an index into the control's image list, -1 for none.
    int GetItemImage(int row) const;
    bool SetItemImage(int row, int image);

    // The check state field of a row (0 to 15); SetCheck takes 0 to 3, any
    // other state becomes 1.
    int GetCheck(int row) const;
    void SetCheck(int row, int state);
    // Whether the check boxes are shown (the check state role answers).
    void SetCheckBoxesShown(bool on);
    bool GetCheckBoxesShown() const { return checkBoxes_; }
    // Whether cell 0 can be edited as the row's label.
    void SetLabelEditing(bool on) { labelEditing_ = on; }

    // Sorts the rows with a comparison of their item data (negative: the
    // first goes first), as the platform's item sort does; stable.
    void SortItems(const std::function<int(qintptr, qintptr)>& compare);
    // Sorts the rows ascending by the texts of one column, compared by
    // UTF-16 code unit (case-sensitive); stable.
    void SortByColumnText(int column);

private:
    struct Column {
        QString title;
        Qt::Alignment alignment;
        bool leftEllipsis = false;
    };
    struct Row {
        QStringList texts;
        qintptr data = 0;
        int state = LL_UNCHECKED;
        int image = -1;
    };
    void Reorder(const std::function<bool(const Row&, const Row&)>& less);

    QList<Column> columns_;
    QList<Row> rows_;
    bool checkBoxes_ = false;
    bool labelEditing_ = false;
};

// A text shortened with "..." to fit `width` as measured by `measure`: the
// text itself when it fits (or is empty), nothing when "..." alone does not
// fit, otherwise its longest start (or, leftward, its longest end) that fits
// together with "...".
QString FitText(const QString& text, int width, bool leftward, const std::function<int(const QString&)>& measure);

// Column widths fitted to `width`: unchanged when they sum up to between
// width - 20 and width; otherwise every column but the first gets
// width / count and the first the rest.
QList<int> FitColumnWidths(const QList<int>& widths, int width);
