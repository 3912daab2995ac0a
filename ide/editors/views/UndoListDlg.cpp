/*
 * Shows a one-column pop-up of edit steps and keeps its selection a single run from the top row
 * down to the row last pointed at. Hovering, moving the current row and clicking all end in
 * SelectCount, which updates the label, the selection, the current row and chosenCount_ together;
 * a click then also accepts the dialog. Since SelectCount moves the current row itself, it
 * triggers its own signal handler, and selecting_ stops that second pass.
 */
#include "editors/views/UndoListDlg.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/views/DialogControls.h"
#include "platform/views/LinesListCtrl.h"

namespace {

enum : int { IDS_EDIT_KINDS = 179 };

constexpr int kColumnMargin = 18;

}  // namespace

CUndoListDlg::CUndoListDlg(QWidget* parent, bool isUndo, const std::vector<int>& kinds, int x, int y)
    : QDialog(parent, Qt::Popup),
      kinds_(kinds),
      list_(new CLinesListCtrl(this)),
      label_(new QLabel(this)),
      x_(x),
      y_(y),
      isUndo_(isUndo) {
    TagControl(this, IDD_UNDO_LIST);
    TagControl(label_, IDC_UNDO_LABEL);
    TagControl(list_, IDC_UNDO_STEPS);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(list_, 1);
    layout->addWidget(label_);
    resize(200, 220);

    list_->horizontalHeader()->hide();
    list_->setShowGrid(false);
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    // The entered signal is sent on plain hovering only while mouse tracking is on; without it a
    // button would have to be held down.
    list_->setMouseTracking(true);
    list_->viewport()->setMouseTracking(true);
    list_->InsertColumn(0, QString(), std::max(list_->viewport()->width() - kColumnMargin, 1));
    for (int kind : kinds_)
        list_->InsertItem(list_->GetItemCount(), LoadStringLine(IDS_EDIT_KINDS, kind));

    // Pointing at a step, or moving to it with the keys, selects the steps
    // up to it; a click takes them.
    connect(list_, &QAbstractItemView::entered, this,
            [this](const QModelIndex& index) { SelectCount(index.row() + 1); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            SelectCount(current.row() + 1);
    });
    list_->SetCellClickHandler([this](int row, int, const QRect&) {
        SelectCount(row + 1);
        accept();
        return true;
    });
    // One step is chosen before the pointer moves, so chosenCount_ matches what is shown; with an
    // empty list it stays 0.
    SelectCount(1);
    list_->setFocus();
}

void CUndoListDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The viewport gets its real width only once the layout has run, so the width set in the
    // constructor is worked out again here.
    list_->setColumnWidth(0, std::max(list_->viewport()->width() - kColumnMargin, 1));
    move(x_, y_);
}

void CUndoListDlg::SelectCount(int n) {
    const int count = list_->GetItemCount();
    // With 5 rows, 0 becomes 1 and 9 becomes 5; with no rows the lower bound drops to 0 as well,
    // so n is 0.
    n = std::clamp(n, count > 0 ? 1 : 0, count);
    if (selecting_)
        return;
    selecting_ = true;
    const QString text = isUndo_ ? (n == 1 ? QStringLiteral("Undoes %d action") : QStringLiteral("Undoes %d actions"))
                                 : (n == 1 ? QStringLiteral("Redoes %d action") : QStringLiteral("Redoes %d actions"));
    label_->setText(FormatText(text, {n}));
    QItemSelectionModel* selection = list_->selectionModel();
    QItemSelection chosen;
    // Rows count from 0, so n = 3 selects rows 0 to 2.
    if (n > 0)
        chosen.select(list_->Model()->index(0, 0), list_->Model()->index(n - 1, 0));
    selection->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the run just selected. This sends
    // currentRowChanged, which is why selecting_ must still be set here.
    if (n > 0)
        selection->setCurrentIndex(list_->Model()->index(n - 1, 0), QItemSelectionModel::NoUpdate);
    chosenCount_ = n;
    selecting_ = false;
}
