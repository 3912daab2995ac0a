/*
 * Lets the user pick or type one name and mark one listed name as the default. chosenName carries
 * the result: selecting an item or typing writes it, and UpdateControls then brings the edit and
 * the buttons in line with it. The default is separate state, shown as a tick on its item. Names
 * and default are set before the run, because exec rebuilds the list through InitDialog before the
 * dialog appears.
 */
#include "runtime/views/RemoteFileOpenDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include "platform/views/DialogControls.h"

namespace {

constexpr int kImageSize = 24;
// The state is kept beside the icon because an icon cannot be asked which picture it holds;
// GetItemImage reads it from here.
constexpr int kImageRole = Qt::UserRole + 1;

// The two pictures of the list: a page for a name, the same page with a
// tick for the default name.
QIcon NameImage(bool isDefault) {
    QPixmap picture(kImageSize, kImageSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(Qt::white);
    painter.drawRect(5, 2, 14, 19);
    for (int y = 7; y <= 16; y += 3)
        painter.drawLine(8, y, 16, y);
    if (isDefault) {
        painter.setPen(QPen(QColor(0, 128, 0), 3));
        painter.drawLine(3, 15, 8, 21);
        painter.drawLine(8, 21, 21, 6);
    }
    return QIcon(picture);
}

}  // namespace

CRemoteFileOpenDialog::CRemoteFileOpenDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Open"));
    TagControl(this, IDD_REMOTE_FILE_OPEN);
    list_ = Tagged(new QListWidget(this), IDC_REMOTE_FILE_LIST);
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(kImageSize, kImageSize));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    edit_ = Tagged(new QLineEdit(this), IDC_REMOTE_FILE_NAME);
    open_ = Tagged(new QPushButton(QStringLiteral("Open"), this), 1);
    open_->setDefault(true);
    auto* cancel = Tagged(new QPushButton(QStringLiteral("Cancel"), this), 2);
    setDefault_ = Tagged(new QPushButton(QStringLiteral("Set default"), this), IDC_REMOTE_SET_DEFAULT);
    clearDefault_ = Tagged(new QPushButton(QStringLiteral("Clear default"), this), IDC_REMOTE_CLEAR_DEFAULT);
    auto* label = new QLabel(QStringLiteral("File &name:"), this);
    label->setBuddy(edit_);

    auto* layout = new QGridLayout(this);
    layout->addWidget(list_, 0, 0, 4, 2);
    layout->addWidget(open_, 0, 2);
    layout->addWidget(cancel, 1, 2);
    layout->addWidget(setDefault_, 2, 2);
    layout->addWidget(clearDefault_, 3, 2, Qt::AlignTop);
    layout->addWidget(label, 4, 0);
    layout->addWidget(edit_, 4, 1);
    layout->setColumnStretch(1, 1);
    resize(DialogUnitsToPixelsX(this, 290), DialogUnitsToPixelsY(this, 165));

    // setText does not emit textEdited, so filling the edit here does not run the handler below.
    // An emptied selection leaves chosenName as it was.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = list_->selectedItems();
        if (!selected.isEmpty())
            chosenName = selected.first()->text();
        edit_->setText(chosenName);
        UpdateControls();
    });
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        chosenName = text;
        UpdateControls();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { accept(); });
    connect(open_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(setDefault_, &QPushButton::clicked, this, [this] {
        const QList<QListWidgetItem*> selected = list_->selectedItems();
        if (selected.size() == 1)
            SetDefaultName(selected.first()->text());
    });
    connect(clearDefault_, &QPushButton::clicked, this, [this] { SetDefaultName(QString()); });
}

// Also works before the list is filled: the loop then has no rows, and InitDialog marks the stored
// name later. Otherwise all items are redrawn, so the previous default loses its tick.
void CRemoteFileOpenDialog::SetDefaultName(const QString& name) {
    defaultName_ = name;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const bool isDefault = item->text() == defaultName_;
        item->setIcon(NameImage(isDefault));
        item->setData(kImageRole, isDefault ? 1 : 0);
    }
}

int CRemoteFileOpenDialog::GetItemImage(int row) const {
    QListWidgetItem* item = list_->item(row);
    return item ? item->data(kImageRole).toInt() : -1;
}

void CRemoteFileOpenDialog::InitDialog() {
    list_->clear();
    // With names a, b, c and default b, the loop moves this from 0 to 1. A default that is not
    // listed leaves it at 0, the first row.
    int selected = names.isEmpty() ? -1 : 0;
    for (int i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(names[i], list_);
        const bool isDefault = names[i] == defaultName_;
        item->setIcon(NameImage(isDefault));
        item->setData(kImageRole, isDefault ? 1 : 0);
        if (isDefault && selected == 0)
            selected = i;
    }
    if (selected >= 0)
        list_->setCurrentRow(selected);
    // Selecting a row has run the selection handler, so a chosenName set beforehand gives way to
    // that row's text. With no names it stays, and this call shows it.
    UpdateControls();
}

void CRemoteFileOpenDialog::UpdateControls() {
    // Setting equal text again would move the cursor to the end while the user types in the
    // middle.
    if (edit_->text() != chosenName)
        edit_->setText(chosenName);
    setDefault_->setEnabled(list_->selectedItems().size() == 1);
    open_->setEnabled(!chosenName.isEmpty());
}

int CRemoteFileOpenDialog::exec() {
    InitDialog();
    return QDialog::exec();
}
