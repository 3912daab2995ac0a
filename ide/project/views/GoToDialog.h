#pragma once
// The Go To dialog: moves to a line of the active view, to a message of the
// output window, to a breakpoint, to where a debugged process stands, or to
// a bookmark. It stays open after each move until Close.
#include <QDialog>
#include <QPointer>

#include <functional>

class CSimpleView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

enum GoToControl : int {
    IDD_GO_TO = 150,
    IDC_GOTO_CLOSE = 1,
    IDC_GOTO_GO = 1051,
    IDC_GOTO_KIND = 1052,
    IDC_GOTO_LABEL = 1053,
    IDC_GOTO_LINE = 1054,
    IDC_GOTO_MESSAGE = 1055,
    IDC_GOTO_BREAKPOINT = 1062,
    IDC_GOTO_DELETE_ALL = 1063,
    IDC_GOTO_BOOKMARK = 1126,
    IDC_GOTO_PROCESS = 1141,
};

// The kinds of places, in the order of the kind list.
enum GoToKind : int {
    GOTO_LINE = 0,
    GOTO_MESSAGE = 1,
    GOTO_BREAKPOINT = 2,
    GOTO_PROCESS = 3,
    GOTO_BOOKMARK = 4,
};

// What the dialog asks of the debugger, which lies above the project; each
// may stay empty (no session).
struct GoToDebugger {
    std::function<bool()> inSession;
    // The state (0 running, 1 waiting, 2 not started), project entry and
    // 0-based line of a task; false when the debugger knows no such task.
    std::function<bool(int task, int& state, int& entry, int& line)> taskPosition;
    // Removes every breakpoint of the project (and of the running program).
    std::function<void()> removeAllBreakpoints;
};

class CGoToDialog : public QDialog {
    Q_OBJECT

public:
    // `view` is the active editor view (source or table), or null when there
    // is none.
    CGoToDialog(CSimpleView* view, const GoToDebugger& debugger, QWidget* parent = nullptr);

    int GetKind() const;
    void SetKind(int kind);
    // The move of the chosen kind.
    void GoTo();
    // Delete All of the breakpoint and bookmark kinds.
    void DeleteAll();

private:
    void FillLists();
    // The controls of the chosen kind shown and enabled as its state says.
    void UpdateControls();

    // The active view while its window lasts.
    CSimpleView* View() const { return viewWidget_ ? view_ : nullptr; }

    CSimpleView* view_;
    QPointer<QWidget> viewWidget_;
    GoToDebugger debugger_;
    bool hasMessages_ = false;
    bool hasBreakpoints_ = false;
    bool hasBookmarks_ = false;
    QListWidget* kinds_;
    QLabel* label_;
    QLineEdit* line_;
    QComboBox* messages_;
    QComboBox* breakpoints_;
    QComboBox* processes_;
    QComboBox* bookmarks_;
    QPushButton* go_;
    QPushButton* deleteAll_;
};
