#pragma once
// The environment's grid: a report list over a CLinesListModel with check
// boxes in front of the rows, dotted grid lines, texts shortened with "..."
// to fit their cells, in-place editing of a cell with a text field or a
// drop-down list, and rows whose trailing cells merge into one. It tells its
// owner about check changes, cell clicks and finished edits through signals
// (and the virtual functions behind them); the owner decides what an edit
// changes. While an editor is open the edit commands act on it, and any
// other command first ends the edit.
#include <QPixmap>
#include <QPointer>
#include <QTableView>

#include <functional>

#include "platform/Commands.h"
#include "platform/LinesListModel.h"

class QComboBox;
class QLineEdit;

enum : int { IDC_LINES_EDIT = 5123, IDC_LINES_COMBO = 5124 };

class CLinesListCtrl : public QTableView, public CommandTarget {
    Q_OBJECT

public:
    enum EditMode { EditNone = 0, EditText = 1, EditCombo = 2 };

    explicit CLinesListCtrl(QWidget* parent = nullptr);
    ~CLinesListCtrl() override;

    CLinesListModel* Model() const { return model_; }

    // Columns and rows, as a report list has them.
    int InsertColumn(int column, const QString& title, int width, Qt::Alignment alignment = Qt::AlignLeft);
    int InsertItem(int row, const QString& text, qintptr data = 0) { return model_->InsertItem(row, text, data); }
    bool SetItemText(int row, int column, const QString& text) { return model_->SetItemText(row, column, text); }
    QString GetItemText(int row, int column) const { return model_->GetItemText(row, column); }
    bool SetItemData(int row, qintptr data) { return model_->SetItemData(row, data); }
    qintptr GetItemData(int row) const { return model_->GetItemData(row); }
    int GetItemCount() const { return model_->GetItemCount(); }
    // The selected rows in ascending order.
    QList<int> GetSelectedRows() const;

    // The pictures rows show in front of their first cell (SetItemImage).
    void SetImageList(const QList<QPixmap>& images);
    const QList<QPixmap>& GetImageList() const { return images_; }
    bool SetItemImage(int row, int image) { return model_->SetItemImage(row, image); }
    int GetItemImage(int row) const { return model_->GetItemImage(row); }

    void EnableCheckBoxes(bool on);
    bool CheckBoxesEnabled() const { return model_->GetCheckBoxesShown(); }
    void SetCheck(int row, int state) { model_->SetCheck(row, state); }
    int GetCheck(int row) const { return model_->GetCheck(row); }
    void SetGridLines(bool on);
    void SetColumnLeftEllipsis(int column, bool on) { model_->SetColumnLeftEllipsis(column, on); }
    // With merging on, a row whose item data d lies between 2 and the column
    // count - 1 shows its columns d - 1 and following as one cell.
    void SetMergeTrailingCells(bool on);
    // Cell 0 then edits as the row's label, in the list's own editor.
    void SetLabelEditing(bool on);

    // The cell's rectangle in viewport coordinates, after making the row and
    // the cell visible; empty when the row cannot be shown.
    QRect GetCellRect(int row, int column);
    void EditCell(int row, int column, bool readOnly);
    void EditCellCombo(int row, int column, const QStringList& texts, int index);
    // Ends an in-place edit; unless cancelled, reports the text or the chosen
    // line. The cell itself is not changed.
    void EndEdit(bool cancel);
    EditMode GetEditMode() const { return mode_; }
    int GetEditRow() const { return editRow_; }
    int GetEditColumn() const { return editColumn_; }
    void FitColumnsToWidth(int width);

    // The open text editor: the in-place field, or the label editor; null
    // when neither is open.
    QLineEdit* GetActiveEdit() const;
    QComboBox* GetActiveCombo() const;

    // The owner's answer to a cell click: true when it handled the click
    // (the press then does not select).
    void SetCellClickHandler(std::function<bool(int row, int column, const QRect& cell)> handler) {
        cellClickHandler_ = std::move(handler);
    }

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

Q_SIGNALS:
    void checkChanging(int row, int oldState, int newState);
    void cellClicked(int row, int column, const QRect& cell);
    void cellEdited(int row, int column, const QString& text);
    void comboSelected(int row, int column, int index);

protected:
    virtual void OnCheckChanging(int row, int oldState, int newState);
    virtual bool OnCellClicked(int row, int column, const QRect& cell);
    virtual void OnCellEdited(int row, int column, const QString& text);
    virtual void OnComboSelected(int row, int column, int index);

    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateEditors();
    void UpdateSpans();
    int MergeStart(int row) const;  // the first merged column, -1 when none
    // The cell's rectangle without scrolling, merged rows as one cell.
    QRect CellRectAt(int row, int column) const;
    QRect CheckBoxRect(const QModelIndex& index) const;
    void SelectOnly(int row);
    // Ends an open edit and selects and focuses the row; false when there
    // is no such row.
    bool StartEdit(int row);
    QRect PrepareEdit(int row, int& column);
    void CommitOnScroll();

    CLinesListModel* model_;
    QList<QPixmap> images_;
    EditMode mode_ = EditNone;
    QPointer<QLineEdit> edit_;
    QPointer<QComboBox> combo_;
    int editRow_ = -1;
    int editColumn_ = -1;
    bool merge_ = false;
    std::function<bool(int, int, const QRect&)> cellClickHandler_;
};
