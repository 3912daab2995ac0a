#pragma once
// The Filter dialog of the table view: a column that may be filtered, the
// value to compare with (typed, or chosen from the column's first texts),
// how to compare, whether case matters, and which cells of a block of
// joined rows decide. "Apply filter" and "Undo filter" act at once and keep
// the dialog open; OK applies and closes.
#include <QDialog>

#include <cstdint>
#include <functional>

class CTableDocument;
class QCheckBox;
class QComboBox;

enum TableFilterControl : int {
    IDD_TABLE_FILTER = 257,
    IDC_FILTER_MATCH_CASE = 1135,
    IDC_FILTER_VALUE = 1168,
    IDC_FILTER_COLUMN = 1169,
    IDC_FILTER_APPLY = 1170,
    IDC_FILTER_UNDO = 1171,
    IDC_FILTER_COMPARE = 1172,
    IDC_FILTER_CELL = 1173,
};

class CFilterDialog : public QDialog {
    Q_OBJECT

public:
    // Sets (on) or clears the filter of a column with the options (compare
    // mode, cell mode and match case) and the value.
    using Apply = std::function<void(int column, uint32_t options, const QString& value, bool on)>;

    // The value list holds at most this many texts (one more may come in),
    // read from at most this many rows.
    static constexpr int kMaxValues = 30;
    static constexpr int kValueRows = 200;

    CFilterDialog(const CTableDocument& document, int column, const QString& value, uint32_t options, Apply apply,
                  QWidget* parent = nullptr);

    int GetColumn() const { return column_; }
    QString GetValue() const;
    // The compare and cell modes chosen, with match case.
    uint32_t GetOptions() const;

    void accept() override;

private:
    void FillValues();
    // The column of the selected item; -1 when none is selected.
    int SelectedColumn() const;

    const CTableDocument& document_;
    int column_;
    Apply apply_;
    QComboBox* columns_;
    QComboBox* values_;
    QComboBox* compare_;
    QComboBox* cells_;
    QCheckBox* matchCase_;
};
