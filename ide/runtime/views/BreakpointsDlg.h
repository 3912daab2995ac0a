#pragma once
// The "Breakpoints" dialog: the project's breakpoints on a copy, with the
// place (the whole program or a file and line), the expression and the two
// flag bits of the selected one, and buttons to add, remove, enable and
// disable them and to go to a breakpoint's code.
#include <QDialog>
#include <QList>

#include "project/DebugRecords.h"

class CLinesListCtrl;
class CProject;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

enum : int {
    IDD_BREAKPOINTS = 171,
    IDC_BREAK_AT = 1078,
    IDC_BREAK_LINE = 1079,
    IDC_BREAK_EXPRESSION = 1080,
    IDC_BREAK_LIST = 1081,
    IDC_BREAK_ADD = 1082,
    IDC_BREAK_REMOVE = 1083,
    IDC_BREAK_REMOVE_ALL = 1084,
    IDC_BREAK_EXPRESSION_LABEL = 1087,
    IDC_BREAK_FIRST_CHOICE = 1088,
    IDC_BREAK_SECOND_CHOICE = 1089,
    IDC_BREAK_GROUP = 1090,
    IDC_BREAK_DISABLE_ALL = 1091,
    IDC_BREAK_ENABLE_ALL = 1093,
    IDC_BREAK_EDIT_CODE = 1095,
};

class CBreakpointsDlg : public QDialog {
    Q_OBJECT

public:
    CBreakpointsDlg(const CProject& project, const QList<BREAKINFO>& breakpoints, QWidget* parent = nullptr);

    // The edited copy.
    const QList<BREAKINFO>& GetBreakpoints() const { return breakpoints_; }
    // After Edit Code: the breakpoint whose code is to be shown; -1 none.
    int GetEditCodeIndex() const { return editCodeRow_; }

    void ApplyEdits();
    void accept() override;

private:
    void ShowSelected();
    void UpdateChoices();
    void UpdateEnabled();
    void OnRowChanged(int row);
    void Add();
    void Remove();
    void RemoveAll();
    void SetAllEnabled(bool enabled);
    void EditCode();
    int FileOfChoice() const;

    const CProject& project_;
    QList<BREAKINFO> breakpoints_;
    int row_ = -1;  // the row whose fields the controls show
    int editCodeRow_ = -1;
    int32_t flags_ = 1;
    bool showing_ = false;
    CLinesListCtrl* list_;
    QComboBox* place_;
    QLabel* placeLabel_;
    QLabel* lineLabel_;
    QLineEdit* line_;
    QLabel* expressionLabel_;
    QLineEdit* expression_;
    QGroupBox* group_;
    QRadioButton* first_;
    QRadioButton* second_;
    QPushButton* remove_;
    QPushButton* removeAll_;
    QPushButton* disableAll_;
    QPushButton* enableAll_;
    QPushButton* editCode_;
};

// The Breakpoints... command: the dialog on a copy of the open project's
// list; after OK the cleaned copy replaces the list, and during a session
// the monitor learns what changed.
void EditProjectBreakpoints(QWidget* parent);
