#include "platform/views/FolderChooser.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/Files.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"

CFolderDialog::CFolderDialog(QWidget* owner, const QString& title, const QString& initialFolder,
                             const QString& requiredFile)
    : QFileDialog(owner, title), requiredFile_(requiredFile) {
    // Qt's own dialog, so that OK can follow the required file.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ShowDirsOnly, true);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    if (!initialFolder.isEmpty() && QFileInfo(initialFolder).isDir()) {
        setDirectory(QFileInfo(initialFolder).absolutePath());
        selectFile(QFileInfo(initialFolder).absoluteFilePath());
    }
    if (requiredFile_.isEmpty())
        return;
    // The dialog sets its OK button on these changes itself; ours runs after.
    auto update = [this] {
        UpdateAcceptButton();
        QTimer::singleShot(0, this, &CFolderDialog::UpdateAcceptButton);
    };
    connect(this, &QFileDialog::currentChanged, this, update);
    connect(this, &QFileDialog::directoryEntered, this, update);
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(name, &QLineEdit::textChanged, this, update);
    update();
}

QString CFolderDialog::CandidateFolder() const {
    // The name field holds the folder the user picked or typed (relative to
    // the folder shown, or absolute); empty, it is the folder shown.
    const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = name ? name->text().trimmed() : QString();
    if (typed.isEmpty()) {
        const QStringList chosen = selectedFiles();
        return chosen.isEmpty() ? QString() : QDir::cleanPath(chosen.first());
    }
    return QDir::cleanPath(directory().absoluteFilePath(typed));
}

bool CFolderDialog::CanAccept() const {
    if (requiredFile_.isEmpty())
        return true;
    const QString folder = CandidateFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Programs are named as on Windows: the file counts with or without its
    // ".exe", in any case, as the tools are looked for.
    QStringList names{requiredFile_};
    if (requiredFile_.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        names.append(requiredFile_.chopped(4));
    for (const QString& name : names) {
        if (IsRegularFile(FindPathIgnoringCase(QDir(folder).filePath(name))))
            return true;
    }
    return false;
}

QPushButton* CFolderDialog::AcceptButton() const {
    const auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
}

void CFolderDialog::UpdateAcceptButton() {
    if (QPushButton* button = AcceptButton())
        button->setEnabled(CanAccept());
}

void CFolderDialog::accept() {
    // A typed folder that does not hold the file keeps the dialog open.
    if (!CanAccept()) {
        UpdateAcceptButton();
        return;
    }
    QFileDialog::accept();
}

CFolderChooser::CFolderChooser(const QString& title, const QString& initialFolder, QWidget* owner, int requiredFileId)
    : title_(title),
      initialFolder_(initialFolder),
      owner_(owner),
      requiredFile_(requiredFileId ? LoadResString(requiredFileId) : QString()) {}

int CFolderChooser::Choose() {
    QWidget* owner = owner_ ? owner_ : qobject_cast<QWidget*>(GetMainFrameReceiver());
    CFolderDialog dialog(owner, title_, initialFolder_, requiredFile_);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    folder_ = dialog.CandidateFolder();
    return folder_.isEmpty() ? IDCANCEL : IDOK;
}
