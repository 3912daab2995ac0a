/*
 * Builds a fixed-size dialog around a two-column list of labels and values held in a
 * CPropertyList. exec() fills the list from the rows before it runs the dialog, so rows must be
 * added before that. A click on a value opens an editor in its cell, and a line picked from a
 * drop-down goes back into the rows and then into the cell.
 */
#include "project/views/Properties.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "platform/views/DialogControls.h"
#include "platform/views/LinesListCtrl.h"

CProperties::CProperties(QWidget* parent) : QDialog(parent), list_(new CLinesListCtrl(this)) {
    setWindowTitle(tr("Properties"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TagControl(this, IDD_PROPERTIES);
    TagControl(list_, IDC_PROPERTIES_LIST);
    // The list is as high as eight rows, whatever the font's row height.
    list_->horizontalHeader()->hide();
    const int left = DialogUnitsToPixelsX(this, 7);
    const int top = DialogUnitsToPixelsY(this, 7);
    const int listHeight =
        CPropertyList::kShownRows * list_->verticalHeader()->defaultSectionSize() + 2 * list_->frameWidth();
    list_->setGeometry(left, top, DialogUnitsToPixelsX(this, 294) - left, listHeight);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedSize(DialogUnitsToPixelsX(this, 301), top + listHeight + top);
    list_->SetCellClickHandler([this](int row, int column, const QRect&) { return OnValueClicked(row, column); });
    connect(list_, &CLinesListCtrl::comboSelected, this, [this](int row, int column, int index) {
        // The row takes the choice first, because the cell's new text is read back from it.
        rows_.Choose(row, index);
        list_->SetItemText(row, column, rows_.GetValueText(row));
    });
}

void CProperties::FillList() {
    list_->Model()->DeleteAllItems();
    // The columns are made on the first fill only; a later fill finds them and replaces just the
    // rows.
    if (list_->Model()->columnCount() == 0) {
        list_->InsertColumn(0, QString(), 95);
        list_->InsertColumn(1, QString(), std::max(list_->viewport()->width() - 95, 10));
        list_->horizontalHeader()->setStretchLastSection(true);
        list_->SetColumnLeftEllipsis(1, true);
    }
    // A short list is padded to kShownRows, so the fixed height has no gap below the last row.
    const int rows = std::max(rows_.GetRowCount(), int(CPropertyList::kShownRows));
    for (int row = 0; row < rows; ++row) {
        list_->InsertItem(row, rows_.GetLabelText(row));
        list_->SetItemText(row, 1, rows_.GetValueText(row));
    }
}

int CProperties::exec() {
    FillList();
    return QDialog::exec();
}

bool CProperties::OnValueClicked(int row, int column) {
    // Labels and empty values open no editor, nor does a click while another cell is being edited.
    if (column != 1 || list_->GetEditMode() != CLinesListCtrl::EditNone || list_->GetItemText(row, 1).isEmpty())
        return false;
    if (rows_.IsChoice(row))
        list_->EditCellCombo(row, 1, rows_.GetChoiceLines(row), rows_.GetChoiceIndex(row));
    else
        list_->EditCell(row, 1, true);
    return true;
}

void CProperties::keyPressEvent(QKeyEvent* event) {
    // No buttons: Enter is OK; Esc stays Cancel.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
