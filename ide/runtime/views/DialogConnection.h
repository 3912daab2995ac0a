#pragma once
// The "Remote Connection" dialog: a thin view over ConnectionDialogModel.
// Controls keep their numbers so that tests find them.
#include <QDialog>

#include "runtime/ConnectionDialogModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

enum : int {
    IDC_CONNECTION_NAME = 1067,
    IDC_SERVER_ADDRESS = 1068,
    IDC_CONNECTION_PORT = 1069,
    IDC_SERVER_ADDRESS_LABEL = 1076,
    IDC_AS_SERVER = 1092,
    IDC_PLAY_SOUND = 1094,
    IDC_SOUND_FILE = 1096,
    IDC_BROWSE_SOUND = 1097,
};

class CDialogConnection : public QDialog {
    Q_OBJECT

public:
    explicit CDialogConnection(CMonitorConnection& connection, QWidget* parent = nullptr);

    const ConnectionDialogModel& GetModel() const { return model_; }

public slots:
    // Connect: a record that fails the check leaves the dialog open with
    // the parameters message.
    void accept() override;

private:
    // Puts the model's record into the controls and shows or enables them.
    void ShowRecord();
    void UpdateAvailability();
    void Browse();

    ConnectionDialogModel model_;
    QComboBox* name_;
    QLabel* addressLabel_;
    QLineEdit* address_;
    QLineEdit* port_;
    QCheckBox* asServer_;
    QCheckBox* playSound_;
    QLineEdit* soundFile_;
    QPushButton* browse_;
    bool showing_ = false;  // set while ShowRecord fills the controls
};
