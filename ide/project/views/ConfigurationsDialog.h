#pragma once
// Project/Configurations: the project's build configurations in a list, to
// add one as a copy of another, remove one and choose the active one. The
// dialog works on copies; OK replaces the project's configurations with them
// and saves the project file, Cancel leaves the project as it was.
#include <QDialog>
#include <QList>

#include "project/PrjConfiguration.h"

class CLinesListCtrl;
class QComboBox;
class QLineEdit;
class QPushButton;

enum ConfigurationsControl : int {
    IDD_CONFIGURATIONS = 249,
    IDD_ADD_CONFIGURATION = 250,
    IDC_CONFIGURATION_NAME = 1035,
    IDC_CONFIGURATION_REMOVE = 1083,
    IDC_CONFIGURATION_LIST = 1164,
    IDC_CONFIGURATION_ADD = 1165,
    IDC_CONFIGURATION_SET_ACTIVE = 1166,
    IDC_CONFIGURATION_SOURCE = 1167,
};

class CPrjConfigurations : public QDialog {
    Q_OBJECT

public:
    // Copies the open project's configurations and its active index.
    explicit CPrjConfigurations(QWidget* parent = nullptr);

    const QList<CPrjConfiguration>& GetConfigurations() const { return configurations_; }
    int GetActive() const { return active_; }
    CLinesListCtrl* GetList() const { return list_; }

    // Add...: asks for the name and the configuration to copy.
    void OnAdd();
    // Appends a copy of configuration `source` named `name` (checked by the
    // caller), whose output folder is its name.
    void AddConfiguration(const QString& name, int source);
    void OnRemove();
    void OnSetActive();
    // After OK: the project takes the configurations and is saved.
    void ApplyToProject();
    // Whether a name can be given to a new configuration: not empty, not the
    // name of one already there (in any case), storable in the project file.
    bool IsValidNewName(const QString& name) const;

private:
    void UpdateButtons();
    void ShowActive();
    int SelectedRow() const;

    QList<CPrjConfiguration> configurations_;
    int active_ = 0;
    CLinesListCtrl* list_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* setActive_;
    QPushButton* ok_;
};

class CAddConfigurDialog : public QDialog {
    Q_OBJECT

public:
    CAddConfigurDialog(CPrjConfigurations& owner, QWidget* parent = nullptr);

    QString GetName() const { return name_; }
    int GetSource() const { return source_; }
    void accept() override;

private:
    CPrjConfigurations& owner_;
    QLineEdit* nameEdit_;
    QComboBox* sourceCombo_;
    QString name_;
    int source_ = 0;
};

// The command: the dialog over `parent`; OK applies it to the project.
void RunConfigurationsDialog(QWidget* parent);
