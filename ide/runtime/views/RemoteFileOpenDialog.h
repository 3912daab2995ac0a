#pragma once
// The chooser of a name among files that exist only on the run-time
// monitor's side: the traces View Trace offers and the files of a jump's
// points. It also keeps a default name, which the analyzer stores as its
// trace base name. It shows names only and never touches a file system.
#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

enum RemoteFileOpenControl : int {
    IDD_REMOTE_FILE_OPEN = 240,
    IDC_REMOTE_FILE_LIST = 1155,
    IDC_REMOTE_SET_DEFAULT = 1156,
    IDC_REMOTE_CLEAR_DEFAULT = 1157,
    IDC_REMOTE_FILE_NAME = 1158,
};

class CRemoteFileOpenDialog : public QDialog {
    Q_OBJECT

public:
    explicit CRemoteFileOpenDialog(QWidget* parent = nullptr);

    // The names to list, in the caller's order; set before the dialog runs.
    QStringList names;
    // The name in the "File name:" edit: the dialog's result.
    QString chosenName;

    void SetDefaultName(const QString& name);
    QString GetDefaultName() const { return defaultName_; }

    QListWidget* GetList() const { return list_; }
    QLineEdit* GetEdit() const { return edit_; }
    QPushButton* GetOpenButton() const { return open_; }
    QPushButton* GetSetDefaultButton() const { return setDefault_; }
    // The image an item shows: 1 for the default name, 0 otherwise.
    int GetItemImage(int row) const;

    // Fills the list and the controls from the fields (exec does it first).
    void InitDialog();
    int exec() override;

private:
    void UpdateControls();

    QString defaultName_;
    QListWidget* list_;
    QLineEdit* edit_;
    QPushButton* open_;
    QPushButton* setDefault_;
    QPushButton* clearDefault_;
};
