/*
 * Runs a dialog of tabbed pages in which the user's changes pass through two gates, OnKillActive
 * and OnApply. The sheet keeps its own index of the shown page, separate from the tab widget's, so
 * that a tab change can be compared with it and undone. OK and Apply both go through Apply, and OK
 * closes the dialog only when that succeeds. Pages must be added with AddPage, which links them to
 * the sheet; after that their changed marks drive the Apply button. The field helpers at the end
 * serve a page's OnKillActive.
 */
#include "platform/views/PropertySheet.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/UserPrompts.h"
#include "platform/views/DialogControls.h"

namespace {

enum : int { IDC_APPLY_NOW = 12321, IDC_SHEET_TABS = 12320 };

}  // namespace

// ---- Page ---------------------------------------------------------------------

CPropertyPage::CPropertyPage(int templateId, const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption) {
    TagControl(this, templateId);
}

// Before AddPage there is no sheet, and only the mark is stored.
void CPropertyPage::SetModified(bool changed) {
    modified_ = changed;
    if (sheet_)
        sheet_->UpdateApplyButton();
}

// ---- Sheet --------------------------------------------------------------------

CPropertySheet::CPropertySheet(const QString& title, QWidget* parent)
    : QDialog(parent), tabs_(Tagged(new QTabWidget(this), IDC_SHEET_TABS)), buttons_(new QDialogButtonBox(this)) {
    setWindowTitle(title);
    ok_ = Tagged(buttons_->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), IDOK);
    cancel_ = Tagged(buttons_->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), IDCANCEL);
    apply_ = Tagged(buttons_->addButton(QStringLiteral("&Apply"), QDialogButtonBox::ApplyRole), IDC_APPLY_NOW);
    ok_->setDefault(true);
    apply_->setEnabled(false);
    connect(ok_, &QPushButton::clicked, this, &CPropertySheet::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
    connect(tabs_, &QTabWidget::currentChanged, this, &CPropertySheet::OnTabChanged);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addWidget(buttons_);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    page->sheet_ = this;
    pages_.append(page);
    // The first addTab makes its tab current and emits currentChanged at once. The flag keeps
    // OnTabChanged out, so the first page is activated below, when its tab is complete.
    switching_ = true;
    tabs_->addTab(page, page->GetCaption());
    switching_ = false;
    if (shown_ < 0) {
        shown_ = 0;
        page->OnSetActive();
    }
}

int CPropertySheet::GetPageCount() const { return int(pages_.size()); }

// An index out of range gives null, which also covers the shown index -1 of a sheet without pages.
CPropertyPage* CPropertySheet::GetPage(int index) const { return pages_.value(index); }

CPropertyPage* CPropertySheet::GetActivePage() const { return pages_.value(shown_); }

int CPropertySheet::GetActiveIndex() const { return shown_; }

bool CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= pages_.size())
        return false;
    // The change signal runs OnTabChanged before this call returns, so the shown index already
    // tells whether the old page let go.
    tabs_->setCurrentIndex(index);
    return shown_ == index;
}

void CPropertySheet::OnTabChanged(int index) {
    if (switching_ || index == shown_ || index < 0)
        return;
    // The page left must give its values up first; otherwise it stays.
    if (CPropertyPage* left = GetActivePage(); left && !left->OnKillActive()) {
        // The tab widget has already switched when the signal arrives, so a refusal has to switch
        // it back.
        switching_ = true;
        tabs_->setCurrentIndex(shown_);
        switching_ = false;
        return;
    }
    shown_ = index;
    pages_[index]->OnSetActive();
}

void CPropertySheet::UpdateApplyButton() {
    bool changed = false;
    for (const CPropertyPage* page : pages_)
        changed = changed || page->IsModified();
    apply_->setEnabled(changed);
}

bool CPropertySheet::Apply() {
    // Only the shown page is asked for its values here; the others gave theirs up when the user
    // left them.
    CPropertyPage* shown = GetActivePage();
    if (shown && !shown->OnKillActive())
        return false;
    // A refusal stops the loop: pages before it have applied, those after it have not, and all
    // changed marks stay as they were.
    for (CPropertyPage* page : pages_) {
        if (!page->OnApply())
            return false;
    }
    if (!OnApplySheet())
        return false;
    for (CPropertyPage* page : pages_)
        page->modified_ = false;
    UpdateApplyButton();
    return true;
}

void CPropertySheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CPropertyPage* page = GetActivePage();
    // A control of the page that already has the dialog's focus keeps it.
    if (!page || (focusWidget() && page->isAncestorOf(focusWidget())))
        return;
    // The focus chain runs through the page's controls in the order made.
    for (QWidget* control = page->nextInFocusChain(); control != page; control = control->nextInFocusChain()) {
        if (page->isAncestorOf(control) && control->isEnabled() && control->isVisibleTo(page) &&
            (control->focusPolicy() & Qt::TabFocus)) {
            control->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void CPropertySheet::accept() {
    if (!ok_->isEnabled() || !Apply())
        return;
    QDialog::accept();
}

// ---- Field checks -------------------------------------------------------------

void RefuseField(QWidget* field, const QString& message) {
    ShowMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    field->setFocus();
}

// Spaces around the number are accepted; empty text, other characters and a number too large for
// int are refused like one out of range. Both limits are allowed values, and `value` is written
// only on success.
bool ReadIntField(QLineEdit* field, int min, int max, int& value) {
    bool ok = false;
    const int read = field->text().trimmed().toInt(&ok);
    if (!ok || read < min || read > max) {
        RefuseField(field, QStringLiteral("Please enter an integer between %1 and %2.").arg(min).arg(max));
        return false;
    }
    value = read;
    return true;
}
