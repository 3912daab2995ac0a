#pragma once
// The "Windows" dialog of the Window menu: the open document windows by
// their titles, several of which may be chosen, and what can be done with
// them: activate one (Activate, or OK), save or close the chosen ones, and,
// with overlapping windows, cascade or tile them all or minimise the chosen
// ones.
#include <QDialog>

class CDocumentArea;
class QListWidget;
class QMdiSubWindow;
class QPushButton;

class CWindowsDialog : public QDialog {
    Q_OBJECT

public:
    CWindowsDialog(CDocumentArea& area, QWidget* parent = nullptr);

    QListWidget* GetList() const { return list_; }
    // The buttons by their names: "activate", "ok", "save", "close",
    // "cascade", "tile-horizontally", "tile-vertically", "minimize".
    QPushButton* GetButton(const QString& name) const;

private:
    void Fill();
    void UpdateButtons();
    QList<QMdiSubWindow*> Chosen() const;
    void Activate();
    void SaveChosen();
    void CloseChosen();
    void MinimizeChosen();

    CDocumentArea& area_;
    QListWidget* list_;
    QList<QMdiSubWindow*> windows_;
};
