#pragma once
// The watched-variables pane and the call stack pane: thin views over the
// debugger's watch list and call stack model.
#include <memory>

#include "platform/views/LinesListCtrl.h"
#include "platform/views/ResizeBar.h"
#include "res/CommandTable.h"

class CCallStackModel;
class CWatchList;
class QComboBox;
class QToolBar;

enum : int {
    ID_VARIABLES_LIST = 1046,
    ID_CALL_STACK_LIST = 1048,
    ID_CALL_STACK_PROCESSES = 1049,
};

// The list of watched expressions: the first column edits as the row's
// label, checked rows are watched, and the last row takes a new expression.
class CVariablesList : public CLinesListCtrl {
    Q_OBJECT

public:
    explicit CVariablesList(QWidget* parent = nullptr);
    ~CVariablesList() override;
    CWatchList& Watches() const { return *watches_; }
    // Starts the label edit of a row.
    void EditLabel(int row);

protected:
    void OnCheckChanging(int row, int oldState, int newState) override;
    bool OnCellClicked(int row, int column, const QRect& cell) override;
    void OnCellEdited(int row, int column, const QString& text) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<CWatchList> watches_;
};

class CVariablesBar : public CResizeBar {
    Q_OBJECT

public:
    bool CreatePane(QMainWindow* frame) override;
    CVariablesList* GetList() const { return list_; }
    // The list takes edits only while the debugger waits for nothing.
    void UpdateEnabled();

protected:
    void Layout(const QRect& area) override;

private:
    CVariablesList* list_ = nullptr;
};

class CCallStackBar : public CResizeBar {
    Q_OBJECT

public:
    CCallStackBar();
    ~CCallStackBar() override;
    bool CreatePane(QMainWindow* frame) override;
    CCallStackModel& Model() const { return *model_; }
    CLinesListCtrl* GetList() const { return list_; }
    QComboBox* GetProcessList() const { return processes_; }
    // Shows the model again.
    void ShowModel();
    void UpdateEnabled();

protected:
    void Layout(const QRect& area) override;

private:
    void OpenFrame(int row);

    std::unique_ptr<CCallStackModel> model_;
    CLinesListCtrl* list_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QComboBox* processes_ = nullptr;
    bool showing_ = false;
};

CVariablesBar* GetVariablesBar();
CCallStackBar* GetCallStackBar();
