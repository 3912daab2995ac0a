/*
 * Builds the remote connection dialog in code and keeps its controls in step with a
 * ConnectionDialogModel. Each user edit goes straight into the model, and a change that affects
 * other fields is followed by reading the record, or just the availability of fields, back into
 * the controls. The model alone decides whether the record is acceptable, and the dialog closes
 * with success only then.
 */
#include "runtime/views/DialogConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editors/views/EncodedFileDialogs.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"
#include "platform/views/DialogControls.h"
#include "project/ProjectManager.h"

namespace {

enum : int {
    IDS_SOUND_FILTER = 144,
    IDS_ALL_FILES_FILTER = 145,
    IDS_CONNECTION_PARAMETERS = 271,
};

}  // namespace

CDialogConnection::CDialogConnection(CMonitorConnection& connection, QWidget* parent)
    : QDialog(parent), model_(connection) {
    setWindowTitle(QStringLiteral("Remote Connection"));
    name_ = new QComboBox(this);
    name_->setEditable(true);
    // Return in the edit field must not add the typed name to the box; the names come from the
    // model.
    name_->setInsertPolicy(QComboBox::NoInsert);
    // Filled before the signals are connected, so the text changes this causes do not reach the
    // model.
    name_->addItems(model_.GetNames());
    addressLabel_ = new QLabel(QStringLiteral("Server address:"), this);
    address_ = new QLineEdit(this);
    port_ = new QLineEdit(this);
    asServer_ = new QCheckBox(QStringLiteral("&As server"), this);
    playSound_ = new QCheckBox(QStringLiteral("&Play wave file when ready"), this);
    soundFile_ = new QLineEdit(this);
    browse_ = new QPushButton(QStringLiteral("Browse..."), this);
    TagControl(name_, IDC_CONNECTION_NAME);
    TagControl(address_, IDC_SERVER_ADDRESS);
    TagControl(addressLabel_, IDC_SERVER_ADDRESS_LABEL);
    TagControl(port_, IDC_CONNECTION_PORT);
    TagControl(asServer_, IDC_AS_SERVER);
    TagControl(playSound_, IDC_PLAY_SOUND);
    TagControl(soundFile_, IDC_SOUND_FILE);
    TagControl(browse_, IDC_BROWSE_SOUND);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Connection name:"), name_);
    form->addRow(addressLabel_, address_);
    form->addRow(QStringLiteral("Port:"), port_);
    form->addRow(asServer_);
    form->addRow(playSound_);
    auto* soundRow = new QHBoxLayout;
    soundRow->addWidget(soundFile_);
    soundRow->addWidget(browse_);
    form->addRow(soundRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the caption changes; the button keeps its accept role and so still triggers accept().
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Connect"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CDialogConnection::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Another entry means another record, so every control is loaded again.
    connect(name_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        model_.SelectEntry(index);
        ShowRecord();
    });
    // This signal also comes when the program sets the text, hence the showing_ test: without it
    // ShowRecord would write half-loaded state back into the model.
    connect(name_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!showing_)
            model_.SetName(text);
    });
    // textEdited is sent for typing and not for setText, so this field and the other line edits
    // need no such test.
    connect(address_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.SetAddress(text); });
    connect(port_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.SetPortText(text); });
    // clicked is not sent by setChecked, so ShowRecord cannot start a loop here.
    connect(asServer_, &QCheckBox::clicked, this, [this](bool checked) {
        model_.SetAsServer(checked);
        ShowRecord();
    });
    connect(playSound_, &QCheckBox::clicked, this, [this](bool checked) {
        model_.SetPlaySound(checked);
        UpdateAvailability();
    });
    connect(soundFile_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.SetSoundFile(text); });
    connect(browse_, &QPushButton::clicked, this, &CDialogConnection::Browse);
    ShowRecord();
}

// Fills the controls under showing_, then applies the availability rules to the same record.
void CDialogConnection::ShowRecord() {
    showing_ = true;
    // The index goes first because setting it replaces the edit text with the entry's own text;
    // the name set next may differ from that entry.
    name_->setCurrentIndex(model_.GetSelection());
    name_->setEditText(model_.GetName());
    address_->setText(model_.GetAddress());
    port_->setText(model_.GetPortText());
    asServer_->setChecked(model_.IsAsServer());
    playSound_->setChecked(model_.IsPlaySound());
    soundFile_->setText(model_.GetSoundFile());
    showing_ = false;
    UpdateAvailability();
}

// The address and its label disappear when they do not apply, while the sound file and its button
// stay visible and are only disabled.
void CDialogConnection::UpdateAvailability() {
    const bool address = model_.IsAddressAvailable();
    address_->setVisible(address);
    address_->setEnabled(address);
    addressLabel_->setVisible(address);
    addressLabel_->setEnabled(address);
    const bool sound = model_.IsSoundFileAvailable();
    soundFile_->setEnabled(sound);
    browse_->setEnabled(sound);
}

void CDialogConnection::Browse() {
    CFileOpenDialog dialog(this);
    dialog.AddFilter(IDS_SOUND_FILTER);
    dialog.AddFilter(IDS_ALL_FILES_FILTER);
    dialog.SetFileName(model_.GetSoundFile());
    const bool chosen = dialog.ShowOpen();
    // Done before the result is tested, so the project directory is set again after Cancel too.
    if (GetProjectManager().IsProjectOpen())
        GetProjectManager().SetProjectDirectory();
    if (!chosen)
        return;
    model_.SetSoundFile(dialog.GetChosenPath());
    // The field takes its text from the model and not from the dialog, so both show the same path.
    soundFile_->setText(model_.GetSoundFile());
}

// A refused record returns before the base call, which keeps the dialog and the entered values in
// place for correction.
void CDialogConnection::accept() {
    if (!model_.Accept()) {
        ShowMessageBox(LoadResString(IDS_CONNECTION_PARAMETERS), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QDialog::accept();
}
