#pragma once
// The pop-up list under the Undo and Redo toolbar buttons: the steps that can
// be undone (or redone), newest first. Pointing at a step selects it with
// every step above it, and a click takes them all back (or redoes them) at
// once. Escape, or a click outside the pop-up, closes it without a change.
#include <QDialog>
#include <vector>

class CLinesListCtrl;
class QLabel;

enum UndoListControl : int {
    IDD_UNDO_LIST = 170,
    IDC_UNDO_LABEL = 1076,
    IDC_UNDO_STEPS = 1077,
};

class CUndoListDlg : public QDialog {
    Q_OBJECT

public:
    // `kinds` are the edit kinds of the steps, newest first; (x, y) the
    // screen place of the pop-up's top-left corner.
    CUndoListDlg(QWidget* parent, bool isUndo, const std::vector<int>& kinds, int x, int y);

    // After OK, the number of steps to undo or redo (at least 1).
    int GetChosenCount() const { return chosenCount_; }
    // Selects the first n steps and shows their count.
    void SelectCount(int n);
    CLinesListCtrl* GetList() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<int> kinds_;
    CLinesListCtrl* list_;
    QLabel* label_;
    int x_;
    int y_;
    bool isUndo_;
    int chosenCount_ = 0;
    bool selecting_ = false;
};
