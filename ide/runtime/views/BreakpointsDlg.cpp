/*
 * Edits a copy of the breakpoints in a list with one set of fields for the current row. List rows
 * and `breakpoints_` share their indexes, so both must be changed together. `row_` names the
 * breakpoint the fields belong to: ApplyEdits writes them back to it before the row changes or the
 * dialog is accepted, and ShowSelected fills them from it. EditProjectBreakpoints runs the dialog
 * on the open project and hands the accepted list to the debugger.
 */
#include "runtime/views/BreakpointsDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/Format.h"
#include "platform/LinesListModel.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/SharedHelpers.h"
#include "platform/views/DialogControls.h"
#include "platform/views/LinesListCtrl.h"
#include "project/ProjectManager.h"
#include "project/ScanNumber.h"
#include "runtime/Breakpoints.h"
#include "runtime/Debugger.h"

namespace {

enum : int {
    IDS_BREAK_AT_ALL_PROGRAM = 286,
    IDS_EXPRESSION_LABELS = 272,
    IDS_BREAK_CHOICES = 294,
};

}  // namespace

CBreakpointsDlg::CBreakpointsDlg(const CProject& project, const QList<BREAKINFO>& breakpoints, QWidget* parent)
    : QDialog(parent), project_(project), breakpoints_(breakpoints) {
    setWindowTitle(QStringLiteral("Breakpoints"));
    TagControl(this, IDD_BREAKPOINTS);
    list_ = Tagged(new CLinesListCtrl(this), IDC_BREAK_LIST);
    place_ = Tagged(new QComboBox(this), IDC_BREAK_AT);
    placeLabel_ = new QLabel(QStringLiteral("Break at:"), this);
    lineLabel_ = new QLabel(QStringLiteral("Line:"), this);
    line_ = Tagged(new QLineEdit(this), IDC_BREAK_LINE);
    expressionLabel_ = Tagged(new QLabel(this), IDC_BREAK_EXPRESSION_LABEL);
    expression_ = Tagged(new QLineEdit(this), IDC_BREAK_EXPRESSION);
    group_ = Tagged(new QGroupBox(this), IDC_BREAK_GROUP);
    first_ = Tagged(new QRadioButton(group_), IDC_BREAK_FIRST_CHOICE);
    second_ = Tagged(new QRadioButton(group_), IDC_BREAK_SECOND_CHOICE);
    auto* add = Tagged(new QPushButton(QStringLiteral("&Add"), this), IDC_BREAK_ADD);
    remove_ = Tagged(new QPushButton(QStringLiteral("&Remove"), this), IDC_BREAK_REMOVE);
    removeAll_ = Tagged(new QPushButton(QStringLiteral("Remove A&ll"), this), IDC_BREAK_REMOVE_ALL);
    disableAll_ = Tagged(new QPushButton(QStringLiteral("&Disable All"), this), IDC_BREAK_DISABLE_ALL);
    enableAll_ = Tagged(new QPushButton(QStringLiteral("&Enable All"), this), IDC_BREAK_ENABLE_ALL);
    editCode_ = Tagged(new QPushButton(QStringLiteral("Edit &Code"), this), IDC_BREAK_EDIT_CODE);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* choices = new QVBoxLayout(group_);
    choices->addWidget(first_);
    choices->addWidget(second_);
    auto* fields = new QGridLayout;
    fields->addWidget(placeLabel_, 0, 0);
    fields->addWidget(place_, 0, 1);
    fields->addWidget(lineLabel_, 0, 2);
    fields->addWidget(line_, 0, 3);
    fields->addWidget(expressionLabel_, 1, 0, 1, 4);
    fields->addWidget(expression_, 2, 0, 1, 3);
    fields->addWidget(group_, 1, 4, 2, 1);
    auto* side = new QVBoxLayout;
    for (QPushButton* button : {add, remove_, removeAll_, disableAll_, enableAll_, editCode_})
        side->addWidget(button);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(list_, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    resize(560, 360);

    // The program-wide choice, then the project's sources by file name.
    place_->addItem(FormatText(LoadResString(IDS_BREAK_AT_ALL_PROGRAM), {QStringLiteral(" ")}), 0);
    for (int entry = 1; entry < project_.GetEntryCount(); ++entry) {
        if (project_.GetEntryKind(entry) >= kSourceVelix)
            place_->addItem(GetFileName(project_.GetEntryPath(entry)), entry);
    }
    list_->EnableCheckBoxes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->InsertColumn(0, QString(), 400);
    // Filled before the signals are connected, so none of the handlers below run for it.
    for (const BREAKINFO& breakpoint : breakpoints_) {
        const int row = list_->InsertItem(list_->GetItemCount(), DescribeBreakpoint(breakpoint, project_));
        list_->SetCheck(row, breakpoint.enabled ? LL_CHECKED : LL_UNCHECKED);
    }

    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { OnRowChanged(current.isValid() ? current.row() : -1); });
    // A check is stored at once, not through ApplyEdits, so it also works on a row that is not the
    // current one.
    connect(list_, &CLinesListCtrl::checkChanging, this, [this](int row, int, int newState) {
        if (row >= 0 && row < breakpoints_.size())
            breakpoints_[row].enabled = newState == LL_CHECKED ? 1 : 0;
    });
    connect(place_, &QComboBox::currentIndexChanged, this, [this] {
        if (!showing_)
            UpdateChoices();
    });
    // `clicked` comes from the user only, so the setChecked calls in UpdateChoices do not lead
    // back here. UpdateChoices then adjusts the flags to the place: the first choice ends with
    // both bits set for a file and with none for the whole program.
    connect(first_, &QRadioButton::clicked, this, [this] {
        flags_ = kBreakAllProcesses;
        UpdateChoices();
    });
    connect(second_, &QRadioButton::clicked, this, [this] {
        flags_ = kBreakWhenTrue;
        UpdateChoices();
    });
    connect(add, &QPushButton::clicked, this, &CBreakpointsDlg::Add);
    connect(remove_, &QPushButton::clicked, this, &CBreakpointsDlg::Remove);
    connect(removeAll_, &QPushButton::clicked, this, &CBreakpointsDlg::RemoveAll);
    connect(disableAll_, &QPushButton::clicked, this, [this] { SetAllEnabled(false); });
    connect(enableAll_, &QPushButton::clicked, this, [this] { SetAllEnabled(true); });
    connect(editCode_, &QPushButton::clicked, this, &CBreakpointsDlg::EditCode);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBreakpointsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Making row 0 current reaches ShowSelected through OnRowChanged. An empty list sends no such
    // signal, so the fields are blanked and disabled directly.
    if (!breakpoints_.isEmpty())
        list_->setCurrentIndex(list_->Model()->index(0, 0));
    else
        ShowSelected();
    list_->setFocus();
}

int CBreakpointsDlg::FileOfChoice() const { return place_->currentData().toInt(); }

// Fills the fields from the current row, or with blanks when there is none. While `showing_` is
// set, the place box does not call UpdateChoices, which would otherwise work with the previous
// row's flags; one call at the end does it with everything in place.
void CBreakpointsDlg::ShowSelected() {
    showing_ = true;
    if (row_ >= 0 && row_ < breakpoints_.size()) {
        const BREAKINFO& breakpoint = breakpoints_[row_];
        // An entry that is not in the box gives -1, which falls back to the program-wide choice.
        place_->setCurrentIndex(std::max(place_->findData(breakpoint.file), 0));
        line_->setText(QString::number(breakpoint.line));
        expression_->setText(breakpoint.expression);
        flags_ = breakpoint.flags;
    } else {
        place_->setCurrentIndex(0);
        line_->clear();
        expression_->clear();
        flags_ = kBreakWhenTrue;
    }
    showing_ = false;
    UpdateChoices();
}

// Brings `flags_` into line with the chosen place, then derives the texts and buttons from it.
// Both places share the two radio buttons, but with different meanings, so this must run after
// every change of place or flags.
void CBreakpointsDlg::UpdateChoices() {
    const bool fileBound = FileOfChoice() >= 1;
    // The file-bound rule keeps bit 0 on, the program-wide one bit 1 off.
    if (fileBound)
        flags_ |= kBreakWhenTrue;
    else
        flags_ &= ~kBreakAllProcesses;
    group_->setTitle(LoadStringLine(IDS_BREAK_CHOICES, fileBound ? 3 : 0));
    first_->setText(LoadStringLine(IDS_BREAK_CHOICES, fileBound ? 4 : 1));
    second_->setText(LoadStringLine(IDS_BREAK_CHOICES, fileBound ? 5 : 2));
    // For a file the first button follows bit 1, so flags of 3 check it and 1 checks the second.
    // For the whole program it is checked when bit 0 is off, so 0 means the first and 1 the
    // second.
    const bool firstChecked = fileBound ? (flags_ & kBreakAllProcesses) != 0 : (flags_ & kBreakWhenTrue) == 0;
    first_->setChecked(firstChecked);
    second_->setChecked(!firstChecked);
    // Bit 0 serves directly as the line number of the label text, 0 or 1.
    expressionLabel_->setText(LoadStringLine(IDS_EXPRESSION_LABELS, flags_ & kBreakWhenTrue));
    UpdateEnabled();
}

// Line and code editing need a file as well as a row, the other fields just a row, and the buttons
// for the whole list only a list that is not empty.
void CBreakpointsDlg::UpdateEnabled() {
    const bool selected = row_ >= 0 && row_ < breakpoints_.size();
    const bool fileBound = selected && FileOfChoice() >= 1;
    for (QWidget* control :
         {static_cast<QWidget*>(lineLabel_), static_cast<QWidget*>(line_), static_cast<QWidget*>(editCode_)})
        control->setEnabled(fileBound);
    for (QWidget* control :
         {static_cast<QWidget*>(expressionLabel_), static_cast<QWidget*>(expression_),
          static_cast<QWidget*>(placeLabel_), static_cast<QWidget*>(place_), static_cast<QWidget*>(group_),
          static_cast<QWidget*>(first_), static_cast<QWidget*>(second_), static_cast<QWidget*>(remove_)})
        control->setEnabled(selected);
    for (QWidget* control : {removeAll_, disableAll_, enableAll_})
        control->setEnabled(!breakpoints_.isEmpty());
}

// Writes the fields into the breakpoint of `row_` and refreshes its list text. Without a valid row
// it does nothing, which Remove and RemoveAll use to drop pending edits.
void CBreakpointsDlg::ApplyEdits() {
    if (row_ < 0 || row_ >= breakpoints_.size())
        return;
    BREAKINFO& breakpoint = breakpoints_[row_];
    breakpoint.file = FileOfChoice();
    breakpoint.expression = expression_->text();
    breakpoint.flags = flags_;
    int line = 0;
    // A text that is not accepted, or a line of 0 or less, keeps the former line, and so does a
    // program-wide breakpoint.
    if (breakpoint.file >= 1 && ScanInt(line_->text(), line) && line > 0)
        breakpoint.line = line;
    const QString description = DescribeBreakpoint(breakpoint, project_);
    if (list_->GetItemText(row_, 0) != description)
        list_->SetItemText(row_, 0, description);
}

void CBreakpointsDlg::OnRowChanged(int row) {
    // Must come before `row_` changes, as the fields still hold the old row's values and would
    // otherwise overwrite the new row's breakpoint.
    ApplyEdits();
    row_ = row;
    ShowSelected();
}

void CBreakpointsDlg::Add() {
    ApplyEdits();
    BREAKINFO breakpoint;
    breakpoint.line = 1;
    breakpoint.flags = kBreakWhenTrue;
    // Chosen against the list before the new entry joins it.
    breakpoint.id = NewBreakpointId(breakpoints_);
    // Appended before its row is made current, because that signal leads to OnRowChanged, which
    // looks the breakpoint up by row.
    breakpoints_.append(breakpoint);
    const int row = list_->InsertItem(list_->GetItemCount(), DescribeBreakpoint(breakpoint, project_));
    list_->SetCheck(row, LL_CHECKED);
    list_->setCurrentIndex(list_->Model()->index(row, 0));
    list_->scrollTo(list_->Model()->index(row, 0));
}

void CBreakpointsDlg::Remove() {
    if (row_ < 0 || row_ >= breakpoints_.size())
        return;
    const int removed = row_;
    row_ = -1;  // nothing to apply to a row that goes
    breakpoints_.removeAt(removed);
    list_->Model()->DeleteItem(removed);
    if (list_->GetItemCount() == 0) {
        ShowSelected();
        return;
    }
    // Removing row 3 selects row 2, and removing row 0 selects the new row 0.
    list_->setCurrentIndex(list_->Model()->index(std::max(removed - 1, 0), 0));
    // Called directly as well, since the selection model signals only a change of current row and
    // may already stand on this one.
    OnRowChanged(std::max(removed - 1, 0));
}

void CBreakpointsDlg::RemoveAll() {
    // Cleared first, so that row changes during the deletion find nothing to apply.
    row_ = -1;
    breakpoints_.clear();
    list_->Model()->DeleteAllItems();
    ShowSelected();
}

void CBreakpointsDlg::SetAllEnabled(bool enabled) {
    for (int row = 0; row < breakpoints_.size(); ++row) {
        breakpoints_[row].enabled = enabled ? 1 : 0;
        list_->SetCheck(row, enabled ? LL_CHECKED : LL_UNCHECKED);
    }
}

void CBreakpointsDlg::EditCode() {
    ApplyEdits();
    // Remembered so that the caller can open this breakpoint's source once the dialog has closed.
    editCodeRow_ = row_;
    accept();
}

void CBreakpointsDlg::accept() {
    // The current row's fields have not been stored yet if the user never left it.
    ApplyEdits();
    QDialog::accept();
}

void EditProjectBreakpoints(QWidget* parent) {
    CProjectManager& manager = GetProjectManager();
    if (!manager.IsProjectOpen())
        return;
    QList<BREAKINFO>& breakpoints = manager.Project().Breakpoints();
    // Done on the project's own list before the dialog copies it, so the copies carry the ids;
    // they stay assigned even after Cancel.
    AssignBreakpointIds(breakpoints);
    CBreakpointsDlg dialog(manager.Project(), breakpoints, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QList<BREAKINFO> edited = dialog.GetBreakpoints();
    const int editCode = dialog.GetEditCodeIndex();
    // Copied before the cleaning, which works on the same list and may leave the index pointing
    // elsewhere.
    const BREAKINFO shown = editCode >= 0 && editCode < edited.size() ? edited[editCode] : BREAKINFO();
    CleanEditedBreakpoints(edited);
    GetDebuger().ApplyEditedBreakpoints(edited);
    if (editCode >= 0 && shown.file >= 1)
        PostToMainFrame(WM_OPEN_PROJECT_SOURCE, shown.file, shown.line - 1);
}
