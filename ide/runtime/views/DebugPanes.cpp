/*
 * Builds two dock panes, one for editing watched expressions and one for showing the call stack,
 * and keeps both in step with the debugger. The variables list shares its model with a CWatchList:
 * edited expressions and check changes go to the watch list, which asks for values through a
 * message posted to the main frame. The call stack pane copies its own model into the controls
 * each time the model reports a change, and a double click on a frame posts a request to open that
 * source line. Callbacks are connected while a pane is being created, so the controls exist only
 * after CreatePane has succeeded.
 */
#include "runtime/views/DebugPanes.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolBar>

#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"
#include "project/ProjectManager.h"
#include "project/ScanNumber.h"
#include "runtime/CallStack.h"
#include "runtime/Debugger.h"
#include "runtime/WatchList.h"

namespace {

// Guarded pointers: they turn null by themselves when a pane is destroyed, so the getters below
// return either a living pane or null.
QPointer<CVariablesBar> variablesBar;
QPointer<CCallStackBar> callStackBar;

enum : int {
    IDS_VARIABLES_TEXTS = 1045,
    IDS_CALL_STACK_CAPTION = 1048,
    IDS_CALL_STACK_TEXTS = 311,
};

// Shown by OnCellEdited when the text left in a value cell differs from the value.
const QString kValuesCannotChange =
    QString::fromUtf8("Эта версия программы не позволяет\nизменять значения переменных!");

// The label editor of the first column: what it ends with goes to the watch
// list as a new expression instead of into the cell.
class ExpressionDelegate : public QStyledItemDelegate {
public:
    // The watch list is held by reference; it belongs to the CVariablesList that installs this
    // delegate.
    ExpressionDelegate(CWatchList& watches, QObject* parent) : QStyledItemDelegate(parent), watches_(watches) {}
    // The model argument stays unused because the text must not land in the cell directly: the
    // watch list receives row and text and works on the model itself.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            watches_.SetWatchExpression(index.row(), edit->text());
    }

private:
    CWatchList& watches_;
};

// Outside a session this is false as well, so a list that depends on it is disabled until a
// session runs and the debugger is idle.
bool DebuggerWaitsForNothing() {
    const CDebuger& debugger = GetDebuger();
    return debugger.IsInSession() && debugger.IsIdle();
}

}  // namespace

// Null until the pane exists, so callers have to test the result.
CVariablesBar* GetVariablesBar() { return variablesBar; }
CCallStackBar* GetCallStackBar() { return callStackBar; }

// ---- Watched variables -------------------------------------------------------------

CVariablesList::CVariablesList(QWidget* parent)
    : CLinesListCtrl(parent), watches_(std::make_unique<CWatchList>(*Model())) {
    // The watch list was built on this list's own model in the initialiser, which works because
    // the base class is already constructed by then.
    SetLabelEditing(true);
    SetMergeTrailingCells(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegateForColumn(0, new ExpressionDelegate(*watches_, this));
    // The request is posted and not called, so it is handled from the event loop after the watch
    // list has finished its current work.
    watches_->requestValue = [](int row) { PostToMainFrame(WM_REQUEST_WATCH_VALUE, row, 0); };
    // A new column comes without a width and gets the default one; columns that already have a
    // width keep it until the fit to the viewport below.
    watches_->columnsChanged = [this] {
        for (int column = 0; column < Model()->GetColumnCount(); ++column) {
            if (columnWidth(column) <= 0)
                setColumnWidth(column, kWatchNewColumnWidth);
        }
        FitColumnsToWidth(viewport()->width());
    };
    // Both callbacks are set before this call, so that anything Initialize reports already finds
    // its receiver.
    watches_->Initialize();
    EnableCheckBoxes(true);
}

// Defined here, where CWatchList is a complete type, because the unique_ptr has to delete it.
CVariablesList::~CVariablesList() = default;

// The row becomes current before its editor opens, so the selection and the edited row agree, also
// when the call comes from the Insert key.
void CVariablesList::EditLabel(int row) {
    setFocus();
    const QModelIndex index = Model()->index(row, 0);
    setCurrentIndex(index);
    edit(index);
}

// The row and the new state are captured by value for the queued call, which Qt drops if the list
// is destroyed first.
void CVariablesList::OnCheckChanging(int row, int oldState, int newState) {
    CLinesListCtrl::OnCheckChanging(row, oldState, newState);
    // The list sets the new state after this call; the request follows it.
    QMetaObject::invokeMethod(
        this, [this, row, newState] { watches_->OnCheckChanged(row, newState); }, Qt::QueuedConnection);
}

// Returns true when the click opened an editor. The first column opens its label editor on any
// row; other columns open only for a checked row that is not the input row, with a text that is
// not empty and does not begin with the fourth string of the variables texts.
bool CVariablesList::OnCellClicked(int row, int column, const QRect& cell) {
    CLinesListCtrl::OnCellClicked(row, column, cell);
    if (column == 0) {
        EditLabel(row);
        return true;
    }
    const QString text = GetItemText(row, column);
    if (watches_->IsInputRow(row) || GetCheck(row) != LL_CHECKED || text.isEmpty() ||
        text.startsWith(LoadStringLine(IDS_VARIABLES_TEXTS, 3)))
        return false;
    EditCell(row, column, false);
    return true;
}

// Closing the editor with an empty or unchanged text stays silent; only a different text brings
// the message.
void CVariablesList::OnCellEdited(int row, int column, const QString& text) {
    CLinesListCtrl::OnCellEdited(row, column, text);
    // Values are shown, never changed.
    if (!text.isEmpty() && text != GetItemText(row, column))
        ShowMessageBox(kValuesCannotChange, MB_OK);
}

// Backspace and Delete remove the single selected row, but not while an editor is open, where they
// belong to the text. After a deletion the key still goes on to the base list; only Insert ends
// here.
void CVariablesList::keyPressEvent(QKeyEvent* event) {
    const QList<int> rows = GetSelectedRows();
    if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) && rows.size() == 1 &&
        state() != QAbstractItemView::EditingState && watches_->DeleteRow(rows[0])) {
        // The row above becomes current: after deleting row 3 it is row 2, and after deleting row
        // 0 it stays row 0.
        const int row = std::max(rows[0] - 1, 0);
        setCurrentIndex(Model()->index(row, 0));
    } else if (event->key() == Qt::Key_Insert) {
        EditLabel(watches_->GetInputRow());
        return;
    }
    CLinesListCtrl::keyPressEvent(event);
}

// The pane registers itself before CreateBar, so it can be found even when creation fails; GetList
// then still returns null.
bool CVariablesBar::CreatePane(QMainWindow* frame) {
    variablesBar = this;
    if (!CreateBar(frame, LoadStringLine(IDS_VARIABLES_TEXTS, 0), Qt::BottomDockWidgetArea, {300, 120},
                   ID_VARIABLES_PANE))
        return false;
    list_ = new CVariablesList(GetClient());
    list_->setObjectName(QStringLiteral("list-%1").arg(ID_VARIABLES_LIST));
    SetFocusControl(list_);
    UpdateEnabled();
    return true;
}

// May be called before the list exists. With an area 300 wide and a frame width of 1 the columns
// share 298.
void CVariablesBar::Layout(const QRect& area) {
    if (!list_)
        return;
    list_->setGeometry(area);
    // The viewport of a list not shown yet keeps its old width: the columns
    // fit the width the list is given.
    list_->FitColumnsToWidth(area.width() - 2 * list_->frameWidth());
}

// Compares first, so the list is touched only when its state really changes.
void CVariablesBar::UpdateEnabled() {
    if (list_ && list_->isEnabled() != DebuggerWaitsForNothing())
        list_->setEnabled(DebuggerWaitsForNothing());
}

// ---- Call stack --------------------------------------------------------------------

CCallStackBar::CCallStackBar() : model_(std::make_unique<CCallStackModel>()) { callStackBar = this; }

CCallStackBar::~CCallStackBar() = default;

// The model already exists from the constructor, so it may hold entries before the controls do;
// the ShowModel call at the end brings them in.
bool CCallStackBar::CreatePane(QMainWindow* frame) {
    if (!CreateBar(frame, LoadResString(IDS_CALL_STACK_CAPTION), Qt::BottomDockWidgetArea, {300, 120},
                   ID_CALL_STACK_PANE))
        return false;
    toolBar_ = new QToolBar(GetClient());
    toolBar_->setObjectName(QStringLiteral("toolbar-33114"));
    processes_ = new QComboBox(toolBar_);
    processes_->setObjectName(QStringLiteral("combo-%1").arg(ID_CALL_STACK_PROCESSES));
    processes_->setMinimumContentsLength(18);
    toolBar_->addWidget(processes_);
    // The activated signal comes only from a user's choice, so the index set in ShowModel does not
    // come back as a new selection.
    connect(processes_, &QComboBox::activated, this, [this](int index) { model_->SelectProcess(index); });

    list_ = new CLinesListCtrl(GetClient());
    list_->setObjectName(QStringLiteral("list-%1").arg(ID_CALL_STACK_LIST));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    const int widths[] = {110, 118, 30};
    for (int column = 0; column < 3; ++column)
        list_->InsertColumn(column, LoadStringLine(IDS_CALL_STACK_TEXTS, column), widths[column]);
    connect(list_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { OpenFrame(index.row()); });
    SetFocusControl(list_);
    model_->changed = [this] { ShowModel(); };
    ShowModel();
    return true;
}

// The tool bar takes its preferred height and the list the rest: of 120 pixels with a bar of 30,
// the list gets 90.
void CCallStackBar::Layout(const QRect& area) {
    if (!toolBar_ || !list_)
        return;
    const int height = toolBar_->sizeHint().height();
    toolBar_->setGeometry(area.x(), area.y(), area.width(), height);
    list_->setGeometry(area.adjusted(0, height, 0, 0));
}

// Existing entries and rows are rewritten in place instead of clearing the controls. A call that
// arrives while another one is still filling them is dropped through showing_.
void CCallStackBar::ShowModel() {
    if (!list_ || showing_)
        return;
    showing_ = true;
    const QStringList& entries = model_->GetProcessEntries();
    for (int i = 0; i < entries.size(); ++i) {
        if (i < processes_->count())
            processes_->setItemText(i, entries[i]);
        else
            processes_->addItem(entries[i]);
    }
    while (processes_->count() > entries.size())
        processes_->removeItem(processes_->count() - 1);
    // Set only after the entries match the model, because the index refers to the new list.
    processes_->setCurrentIndex(model_->GetSelectedProcess());
    const QList<CallStackFrame>& frames = model_->GetFrames();
    // Surplus rows go from the end first, and missing ones are appended in the loop: going from 5
    // rows to 3 frames deletes two and rewrites three.
    while (list_->GetItemCount() > frames.size())
        list_->Model()->DeleteItem(list_->GetItemCount() - 1);
    for (int row = 0; row < frames.size(); ++row) {
        if (row >= list_->GetItemCount())
            list_->InsertItem(row, QString());
        list_->SetItemText(row, 0, frames[row].function);
        list_->SetItemText(row, 1, frames[row].file);
        list_->SetItemText(row, 2, frames[row].line);
    }
    UpdateEnabled();
    showing_ = false;
}

// Choosing a process needs both a model that can request a stack and at least one entry, which is
// why ShowModel calls this after filling the box.
void CCallStackBar::UpdateEnabled() {
    if (!processes_)
        return;
    const bool enabled = model_->CanRequestCallStack() && processes_->count() > 0;
    if (processes_->isEnabled() != enabled)
        processes_->setEnabled(enabled);
}

// The file text of the row is looked up through the debugger's hook, which reports the project's
// file index; without a hook, or with a nonzero result, nothing opens.
void CCallStackBar::OpenFrame(int row) {
    if (row < 0 || row >= list_->GetItemCount())
        return;
    const CDebuger::Hooks& hooks = GetDebuger().GetHooks();
    int index = -1;
    if (!hooks.locateProjectSource || hooks.locateProjectSource(list_->GetItemText(row, 1), index, 0) != 0)
        return;
    // A line that is no number opens the file without selecting a line.
    int line = 0;
    ScanInt(list_->GetItemText(row, 2), line);
    PostToMainFrame(WM_OPEN_PROJECT_SOURCE, index, line - 1);
}
