#pragma once
// The properties dialog: a list of name and value pairs on the lines list
// control. A click on a value shows it in a read-only field to copy from, or,
// for a choice row, offers its lines in a drop-down list. Enter closes the
// dialog with OK, Esc and the close box with Cancel.
#include <QDialog>

#include "project/PropertyList.h"

class CLinesListCtrl;

enum : int { IDD_PROPERTIES = 149, IDC_PROPERTIES_LIST = 5125 };

class CProperties : public QDialog {
    Q_OBJECT

public:
    explicit CProperties(QWidget* parent = nullptr);

    void AddString(int label, const QString& text) { rows_.AddString(label, text); }
    void AddNumber(int label, long number) { rows_.AddNumber(label, number); }
    void AddResourceLine(int label, int id, int n) { rows_.AddResourceLine(label, id, n); }
    void AddChoice(int label, int id, int current, int first, int last) {
        rows_.AddChoice(label, id, current, first, last);
    }
    int GetItemValue(int row) const { return rows_.GetItemValue(row); }

    // Fills the list from the rows; exec() does it before showing.
    void FillList();
    CLinesListCtrl* GetList() const { return list_; }
    int exec() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool OnValueClicked(int row, int column);

    CPropertyList rows_;
    CLinesListCtrl* list_;
};
