#pragma once
// Choosing a folder: the file dialog in folder mode, preset to a folder, and
// able to accept only folders that hold a given file (OK is enabled only
// then).
#include <QFileDialog>
#include <QString>

// The dialog itself; CFolderChooser runs it.
class CFolderDialog : public QFileDialog {
    Q_OBJECT

public:
    CFolderDialog(QWidget* owner, const QString& title, const QString& initialFolder, const QString& requiredFile);

    // Whether OK may close the dialog on the folder now chosen.
    bool CanAccept() const;
    // The folder that OK would choose; empty when there is none.
    QString CandidateFolder() const;
    QPushButton* AcceptButton() const;

    void accept() override;

private:
    void UpdateAcceptButton();

    QString requiredFile_;
};

class CFolderChooser {
public:
    // No owner: the main window. requiredFileId: the string with the name of
    // the file a folder must hold, or 0 for any folder.
    CFolderChooser(const QString& title, const QString& initialFolder, QWidget* owner, int requiredFileId);

    // 1 with the chosen folder, 2 when the user cancelled.
    int Choose();
    const QString& GetFolder() const { return folder_; }

private:
    QString title_;
    QString initialFolder_;
    QWidget* owner_;
    QString requiredFile_;
    QString folder_;
};
