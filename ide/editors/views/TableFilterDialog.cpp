/*
 * Lets the user choose a table column, a value and how to compare them, and hands the choice to
 * the apply_ callback instead of changing any filter here. The constructor builds the controls,
 * then fills them from the arguments; the column list must be ready before its selection is set,
 * and the value list before the value is put in. Picking another column refills the values through
 * FillValues. GetOptions packs the two mode lists and the case box into one word, the reverse of
 * how the constructor unpacks it.
 */
#include "editors/views/TableFilterDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/TableDocument.h"
#include "editors/TableViewState.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"
#include "platform/views/DialogControls.h"

namespace {

enum : int {
    IDS_COMPARE_MODES = 309,
    IDS_CELL_MODES = 310,
};

// The compare mode counts in steps of 0x1000 and the cell mode in steps of 0x8000 within the same
// options word. A compare index must stay below 8, since 8 * 0x1000 is already one cell step.
constexpr int kModeStep = 0x1000;
constexpr int kCellStep = 0x8000;

}  // namespace

CFilterDialog::CFilterDialog(const CTableDocument& document, int column, const QString& value, uint32_t options,
                             Apply apply, QWidget* parent)
    : QDialog(parent), document_(document), column_(column), apply_(std::move(apply)) {
    setWindowTitle(QStringLiteral("Filter"));
    TagControl(this, IDD_TABLE_FILTER);
    columns_ = Tagged(new QComboBox(this), IDC_FILTER_COLUMN);
    values_ = Tagged(new QComboBox(this), IDC_FILTER_VALUE);
    values_->setEditable(true);
    values_->setInsertPolicy(QComboBox::NoInsert);
    compare_ = Tagged(new QComboBox(this), IDC_FILTER_COMPARE);
    cells_ = Tagged(new QComboBox(this), IDC_FILTER_CELL);
    matchCase_ = Tagged(new QCheckBox(QStringLiteral("Match &case"), this), IDC_FILTER_MATCH_CASE);
    auto* applyButton = Tagged(new QPushButton(QStringLiteral("Apply filter"), this), IDC_FILTER_APPLY);
    auto* undoButton = Tagged(new QPushButton(QStringLiteral("Undo filter"), this), IDC_FILTER_UNDO);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Tagged(buttons->button(QDialogButtonBox::Ok), IDOK);
    Tagged(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    // Push buttons in a dialog are auto-default, so Enter could press one of these; switching that
    // off leaves Enter to the button box.
    applyButton->setAutoDefault(false);
    undoButton->setAutoDefault(false);

    auto* grid = new QGridLayout;
    auto addRow = [&](int row, const QString& text, QWidget* control) {
        auto* label = new QLabel(text, this);
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
    };
    addRow(0, QStringLiteral("C&olumn:"), columns_);
    addRow(1, QStringLiteral("&Value:"), values_);
    addRow(2, QStringLiteral("Co&mpare:"), compare_);
    addRow(3, QStringLiteral("at ce&ll:"), cells_);
    grid->addWidget(matchCase_, 4, 1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(applyButton);
    actions->addWidget(undoButton);
    actions->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(actions);
    layout->addWidget(buttons);

    // The columns that may be filtered and show, each with its index.
    for (int c = 0; c < document_.GetColumnCount(); ++c) {
        const uint32_t flags = document_.GetColumnFlags(c);
        if ((flags & CColumn::FILTER) && !(flags & CColumn::INVISIBLE))
            columns_->addItem(document_.GetColumnNameText(c), c);
    }
    // findData gives -1 for a column that is not listed, which leaves the box with no selection.
    columns_->setCurrentIndex(columns_->findData(column_));
    FillValues();
    // The position of each text in the resource string is its mode number, so the order of the
    // lines there matters.
    compare_->addItems(LoadResString(IDS_COMPARE_MODES).split(QLatin1Char('\n')));
    cells_->addItems(LoadResString(IDS_CELL_MODES).split(QLatin1Char('\n')));
    // Must follow FillValues, because filling an empty editable box puts its first item into the
    // edit field.
    values_->setEditText(value);
    matchCase_->setChecked(options & CColumnAttrs::MATCH_CASE);
    compare_->setCurrentIndex(static_cast<int>((options & CColumnAttrs::COMPARE_MODE) / kModeStep));
    cells_->setCurrentIndex(static_cast<int>((options & CColumnAttrs::CELL_MODE) / kCellStep));
    if (value.isEmpty())
        values_->setFocus();

    // The signal comes only from the user's choice, not from setCurrentIndex. The typed text is
    // kept aside because refilling the list overwrites it.
    connect(columns_, &QComboBox::activated, this, [this] {
        column_ = SelectedColumn();
        const QString typed = values_->currentText();
        FillValues();
        values_->setEditText(typed);
    });
    // Without a column selected (the menu's column is not listed) the
    // buttons leave the filters as they are.
    connect(applyButton, &QPushButton::clicked, this, [this] {
        if (SelectedColumn() >= 0)
            apply_(SelectedColumn(), GetOptions(), GetValue(), true);
    });
    connect(undoButton, &QPushButton::clicked, this, [this] {
        if (SelectedColumn() >= 0)
            apply_(SelectedColumn(), 0, QString(), false);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CFilterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFilterDialog::reject);
}

// The index is tested first because the data of an empty selection converts to 0, which is a real
// column.
int CFilterDialog::SelectedColumn() const {
    return columns_->currentIndex() < 0 ? -1 : columns_->currentData().toInt();
}

void CFilterDialog::FillValues() {
    values_->clear();
    if (column_ < 0 || column_ >= document_.GetColumnCount())
        return;
    // The first different texts of the column, hidden rows included.
    QSet<QString> seen;
    const int rows = std::min(document_.GetRowCount(), kValueRows);
    // Repeated texts do not count towards the limit on values, but they do use up the rows looked
    // at.
    for (int row = 0; row < rows && seen.size() <= kMaxValues; ++row) {
        if (document_.IsUnionUp(row, column_) || document_.IsUnionLeft(row, column_))
            continue;
        const QString text = document_.GetCellText(row, column_);
        if (seen.contains(text))
            continue;
        seen.insert(text);
        values_->addItem(text);
    }
}

QString CFilterDialog::GetValue() const { return values_->currentText(); }

uint32_t CFilterDialog::GetOptions() const {
    // An empty selection has index -1 and counts as mode 0; unclamped it would wrap to a huge
    // unsigned number. Compare index 2 with cell index 1 gives 0x2000 + 0x8000 = 0xA000.
    uint32_t options = static_cast<uint32_t>(std::max(compare_->currentIndex(), 0)) * kModeStep +
                       static_cast<uint32_t>(std::max(cells_->currentIndex(), 0)) * kCellStep;
    if (matchCase_->isChecked())
        options |= CColumnAttrs::MATCH_CASE;
    return options;
}

void CFilterDialog::accept() {
    if (column_ >= 0)
        apply_(column_, GetOptions(), GetValue(), true);
    QDialog::accept();
}
