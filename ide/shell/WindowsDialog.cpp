/*
 * Shows the subwindows of a document area as list rows and applies activate, save, close, minimise
 * and arrange commands to them. Fill takes the window list and builds one row per window in the
 * same order, so the row number is the link back to windows_, and Chosen translates selected rows
 * that way. A selection change runs UpdateButtons, which enables what the selection and the area's
 * mode allow. Saving and closing end with Fill, since titles or the set of windows may have
 * changed.
 */
#include "shell/WindowsDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "editors/SimpleDocument.h"
#include "platform/Resources.h"
#include "shell/ChildFrame.h"
#include "shell/DocumentArea.h"

namespace {}  // namespace

CWindowsDialog::CWindowsDialog(CDocumentArea& area, QWidget* parent) : QDialog(parent), area_(area) {
    QString title = LoadResString(ID_WINDOWS_DIALOG);
    title.remove(QStringLiteral("..."));
    setWindowTitle(title);
    setObjectName(QStringLiteral("dialog-%1").arg(ID_WINDOWS_DIALOG));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* label = new QLabel(tr("&Select window:"), this);
    left->addWidget(label);
    list_ = new QListWidget(this);
    // The label's key goes to the list (and shows no bare '&').
    label->setBuddy(list_);
    list_->setObjectName(QStringLiteral("windows-list"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    left->addWidget(list_);
    layout->addLayout(left, 1);

    auto* buttons = new QVBoxLayout;
    const auto add = [this, buttons](const char* name, const QString& text, auto handler) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        // Qt makes push buttons in a dialog auto-default, so Enter would press the focused one;
        // with that off, Enter goes to OK.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handler);
        buttons->addWidget(button);
        return button;
    };
    add("activate", tr("&Activate"), [this] { Activate(); });
    add("ok", tr("OK"), [this] { Activate(); })->setDefault(true);
    add("save", tr("&Save"), [this] { SaveChosen(); });
    add("close", tr("&Close Window(s)"), [this] { CloseChosen(); });
    add("cascade", tr("Casca&de"), [this] { area_.cascadeSubWindows(); });
    add("tile-horizontally", tr("Tile &Horizontally"), [this] { area_.TileHorizontally(); });
    add("tile-vertically", tr("Tile &Vertically"), [this] { area_.TileVertically(); });
    add("minimize", tr("&Minimize"), [this] { MinimizeChosen(); });
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(list_, &QListWidget::itemSelectionChanged, this, &CWindowsDialog::UpdateButtons);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Activate(); });
    // The buttons must exist by now, because Fill runs UpdateButtons, which uses the pointers from
    // GetButton without a test.
    Fill();
    resize(460, 300);
}

QPushButton* CWindowsDialog::GetButton(const QString& name) const { return findChild<QPushButton*>(name); }

// Any earlier selection is lost: afterwards only the active window's row is selected, or none if
// no window is active.
void CWindowsDialog::Fill() {
    windows_ = area_.subWindowList();
    QMdiSubWindow* active = area_.activeSubWindow();
    list_->clear();
    for (QMdiSubWindow* window : windows_) {
        auto* item = new QListWidgetItem(window->windowIcon(), window->windowTitle(), list_);
        if (window == active) {
            item->setSelected(true);
            list_->setCurrentItem(item, QItemSelectionModel::Select);
        }
    }
    UpdateButtons();
}

QList<QMdiSubWindow*> CWindowsDialog::Chosen() const {
    QList<QMdiSubWindow*> chosen;
    for (int row = 0; row < list_->count(); ++row) {
        // Fill replaces windows_ before it clears the old rows, so for a moment there may be more
        // rows than windows; the bound keeps at() in range.
        if (list_->item(row)->isSelected() && row < windows_.size())
            chosen.append(windows_.at(row));
    }
    return chosen;
}

// One savable document among the chosen is enough for Save. Activate needs exactly one row, so
// with two selected it is greyed while Close stays enabled.
void CWindowsDialog::UpdateButtons() {
    const QList<QMdiSubWindow*> chosen = Chosen();
    bool canSave = false;
    for (QMdiSubWindow* window : chosen) {
        auto* child = qobject_cast<CChildFrame*>(window);
        bool enabled = false;
        if (child && child->GetDocument().UpdateCommand(ID_FILE_SAVE, enabled) && enabled)
            canSave = true;
    }
    // Arranging is for overlapping windows; tabs have their own places.
    const bool overlapping = !area_.IsTabbed();
    GetButton(QStringLiteral("activate"))->setEnabled(chosen.size() == 1);
    GetButton(QStringLiteral("save"))->setEnabled(canSave);
    GetButton(QStringLiteral("close"))->setEnabled(!chosen.isEmpty());
    GetButton(QStringLiteral("cascade"))->setEnabled(overlapping && !windows_.isEmpty());
    GetButton(QStringLiteral("tile-horizontally"))->setEnabled(overlapping && !windows_.isEmpty());
    GetButton(QStringLiteral("tile-vertically"))->setEnabled(overlapping && !windows_.isEmpty());
    GetButton(QStringLiteral("minimize"))->setEnabled(overlapping && !chosen.isEmpty());
}

// OK is never greyed, so this can run with no row or several chosen; the dialog then closes and
// the active window stays as it was.
void CWindowsDialog::Activate() {
    const QList<QMdiSubWindow*> chosen = Chosen();
    if (chosen.size() == 1)
        area_.setActiveSubWindow(chosen.first());
    accept();
}

void CWindowsDialog::SaveChosen() {
    for (QMdiSubWindow* window : Chosen()) {
        if (auto* child = qobject_cast<CChildFrame*>(window))
            child->GetDocument().OnCommand(ID_FILE_SAVE);
    }
    Fill();
}

void CWindowsDialog::CloseChosen() {
    // Each window asks about its unsaved changes and may stay.
    QList<QPointer<QMdiSubWindow>> chosen;
    // A QPointer turns null when its window is destroyed, so a window that goes away while an
    // earlier one closes is skipped below.
    for (QMdiSubWindow* window : Chosen())
        chosen.append(window);
    for (const QPointer<QMdiSubWindow>& window : chosen) {
        if (window)
            window->close();
    }
    Fill();
}

// No refill is needed here, as the same windows stay open, and the selection is kept for a further
// command.
void CWindowsDialog::MinimizeChosen() {
    for (QMdiSubWindow* window : Chosen())
        window->showMinimized();
}
