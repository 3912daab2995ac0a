/*
 * Offers five kinds of target to jump to: a source line, an output message, a breakpoint, a
 * debugged process or a bookmark. The constructor fills a combo box for each list kind once, and
 * the kind chosen on the left decides which single input is shown and whether it can be used. Go
 * To then acts on that input: messages and bookmarks are found by their position in the combo box,
 * breakpoints by stored entry index and displayed line, processes by asking the debugger again.
 * Nothing here closes the dialog after a jump, so several can follow one another. The debugger is
 * reached through callbacks that may be empty and are tested before each call.
 */
#include "project/views/GoToDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

#include "editors/views/SimpleView.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/SharedHelpers.h"
#include "platform/UserPrompts.h"
#include "platform/views/DialogControls.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"

namespace {

// The label, kind and task state strings hold several lines each and are read with LoadStringLine,
// by the kind or the state as line index; changing the order of the kinds means changing those
// texts too.
enum : int {
    IDS_ENTER_LABELS = 192,
    IDS_KIND_NAMES = 195,
    IDS_POSITIVE_INTEGER = 202,
    IDS_TASK_STATES = 284,
    IDS_AT_FILE_LINE = 287,
};

// A message line is listed whole up to this length (its line break
// counted), else cut.
constexpr int kMessageWhole = 61;
constexpr int kMessageCut = 58;

// The number in the last parentheses of a list entry, "name (12)".
int NumberInLastParentheses(const QString& text) {
    // Searches from the end so that parentheses in the file name do no harm: "main(2).c (12)"
    // gives 12. Text without a pair, or without a number between them, gives 0.
    const qsizetype open = text.lastIndexOf(QLatin1Char('('));
    const qsizetype close = text.indexOf(QLatin1Char(')'), open + 1);
    if (open < 0 || close < 0)
        return 0;
    return text.mid(open + 1, close - open - 1).trimmed().toInt();
}

// Asks the main window to open a project entry at a 0-based line.
void OpenEntryAt(int entry, int line) {
    // An entry index outside the project is ignored without a message, which covers the -1 that a
    // task position starts with.
    const CProject& project = GetProjectManager().Project();
    if (entry < 0 || entry >= project.GetEntryCount())
        return;
    // The path travels in a unique_ptr, so its ownership is handed over with the message.
    PostToMainFrame(WM_OPEN_SOURCE_AT, 0, line, std::make_unique<QString>(project.GetEntryPath(entry)));
}

}  // namespace

// The view may be null; the dialog then still serves the other kinds. The lists are filled before
// SetKind runs, because UpdateControls reads the flags that FillLists sets.
CGoToDialog::CGoToDialog(CSimpleView* view, const GoToDebugger& debugger, QWidget* parent)
    : QDialog(parent), view_(view), viewWidget_(view ? view->GetViewWidget() : nullptr), debugger_(debugger) {
    setWindowTitle(QStringLiteral("Go To"));
    TagControl(this, IDD_GO_TO);
    kinds_ = Tagged(new QListWidget(this), IDC_GOTO_KIND);
    label_ = Tagged(new QLabel(this), IDC_GOTO_LABEL);
    line_ = Tagged(new QLineEdit(this), IDC_GOTO_LINE);
    messages_ = Tagged(new QComboBox(this), IDC_GOTO_MESSAGE);
    breakpoints_ = Tagged(new QComboBox(this), IDC_GOTO_BREAKPOINT);
    processes_ = Tagged(new QComboBox(this), IDC_GOTO_PROCESS);
    bookmarks_ = Tagged(new QComboBox(this), IDC_GOTO_BOOKMARK);
    go_ = Tagged(new QPushButton(QStringLiteral("&Go To"), this), IDC_GOTO_GO);
    deleteAll_ = Tagged(new QPushButton(QStringLiteral("&Delete All"), this), IDC_GOTO_DELETE_ALL);
    auto* close = Tagged(new QPushButton(QStringLiteral("&Close"), this), IDC_GOTO_CLOSE);
    go_->setDefault(true);

    auto* what = new QLabel(QStringLiteral("Go To &what:"), this);
    what->setBuddy(kinds_);
    auto* left = new QVBoxLayout;
    left->addWidget(what);
    left->addWidget(kinds_, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(label_);
    for (QWidget* control :
         {static_cast<QWidget*>(line_), static_cast<QWidget*>(messages_), static_cast<QWidget*>(breakpoints_),
          static_cast<QWidget*>(processes_), static_cast<QWidget*>(bookmarks_)})
        middle->addWidget(control);
    middle->addStretch();
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {go_, deleteAll_, close})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(520, 200);
    setTabOrder(kinds_, line_);

    // One row for each kind, in order, so a row number in this list can be used as a GoToKind
    // value.
    for (int kind = GOTO_LINE; kind <= GOTO_BOOKMARK; ++kind)
        kinds_->addItem(LoadStringLine(IDS_KIND_NAMES, kind));
    FillLists();
    // The caret line counts from 0 and the field from 1; without a view the field starts at 1.
    line_->setText(QString::number(View() ? View()->GetCaretLine() + 1 : 1));
    connect(kinds_, &QListWidget::currentRowChanged, this, &CGoToDialog::UpdateControls);
    connect(go_, &QPushButton::clicked, this, &CGoToDialog::GoTo);
    connect(deleteAll_, &QPushButton::clicked, this, &CGoToDialog::DeleteAll);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    SetKind(GOTO_LINE);
    kinds_->setFocus();
}

// The list reports -1 when no row is current; that is treated as the first kind.
int CGoToDialog::GetKind() const { return std::max(kinds_->currentRow(), 0); }

// The explicit update is needed when the row is already current, since currentRowChanged is then
// not sent.
void CGoToDialog::SetKind(int kind) {
    kinds_->setCurrentRow(kind);
    UpdateControls();
}

// Adds to the combo boxes without clearing them, so it is to run once for a dialog; a second run
// would list everything twice.
void CGoToDialog::FillLists() {
    const COutputWindowManager& output = GetOutputWindowManager();
    // Each message gets exactly one item, with or without an output line, so that the combo box
    // index is the message index GoTo passes on.
    for (const ErrAttrib& message : output.GetMessages()) {
        if (message.firstOutputLine < 0) {
            // A mark an analyzer set has no line of its own.
            messages_->addItem(FormatText(LoadResString(IDS_AT_FILE_LINE),
                                          {message.file1, message.firstLine1 + 1, QStringLiteral(" ")}));
            continue;
        }
        const QString text = output.GetOutputLine(message.firstOutputLine);
        // The 2 stands for the line break: a text of 58 characters counts 60 and is listed whole,
        // one of 59 counts 61 and is cut to its first 58.
        messages_->addItem(text.size() + 2 < kMessageWhole ? text : text.left(kMessageCut));
    }
    hasMessages_ = messages_->count() > 0;

    const CProjectManager& manager = GetProjectManager();
    const CProject& project = manager.Project();
    // Gives an empty name for an index outside the project, so that a stale entry still gets its
    // item.
    const auto entryName = [&project](int entry) {
        return entry >= 0 && entry < project.GetEntryCount() ? GetFileName(project.GetEntryPath(entry)) : QString();
    };
    if (debugger_.inSession && debugger_.inSession() && debugger_.taskPosition) {
        int state = 2;
        int entry = -1;
        int line = -1;
        // Tasks are asked for by rising number until the callback returns false. Each one adds an
        // item, which makes the combo box index the task number that GoTo uses.
        for (int task = 0; debugger_.taskPosition(task, state, entry, line); ++task) {
            QString text = FormatText(QStringLiteral("%d %s"), {task, LoadStringLine(IDS_TASK_STATES, state)});
            // Only states 0 and 1 get a file and line in their text; GoTo accepts the same two
            // states, so the conditions must stay alike.
            if (state == 0 || state == 1)
                text += QLatin1Char(' ') +
                        FormatText(LoadResString(IDS_AT_FILE_LINE), {entryName(entry), line + 1, QStringLiteral(" ")});
            processes_->addItem(text);
        }
    }
    // Messages and processes do not need an open project, but breakpoints and bookmarks do, hence
    // the return only here.
    if (!manager.IsProjectOpen())
        return;
    // Breakpoints with file 0 are left out, so a position in the combo box need not match one in
    // the project's list; the entry index is therefore stored as the item's data. The line is
    // shown as it is held, and GoTo takes 1 off it.
    for (const BREAKINFO& breakpoint : project.Breakpoints()) {
        if (breakpoint.file != 0)
            breakpoints_->addItem(FormatText(QStringLiteral("%s (%d)"), {entryName(breakpoint.file), breakpoint.line}),
                                  breakpoint.file);
    }
    hasBreakpoints_ = breakpoints_->count() > 0;
    // No bookmark is skipped, because GoTo passes the combo box index on as the bookmark's index.
    // Unlike a breakpoint's line, the parsed line counts from 0 and is shown with 1 added.
    for (const QString& bookmark : project.Bookmarks()) {
        int line = 0;
        QString path;
        CProject::ParseBookmark(bookmark, line, path);
        bookmarks_->addItem(FormatText(QStringLiteral("%s (%d)"), {GetFileName(path), line + 1}));
    }
    hasBookmarks_ = bookmarks_->count() > 0;
}

// Brings all controls in line with the chosen kind. For a process the debugger is asked each time
// instead of a stored flag, so a session that has ended disables the kind at the next update.
void CGoToDialog::UpdateControls() {
    const int kind = GetKind();
    const bool session = debugger_.inSession && debugger_.inSession();
    bool enabled = false;
    switch (static_cast<GoToKind>(kind)) {
    case GOTO_LINE: enabled = View() != nullptr; break;
    case GOTO_MESSAGE: enabled = hasMessages_; break;
    case GOTO_BREAKPOINT: enabled = hasBreakpoints_; break;
    case GOTO_PROCESS: enabled = session; break;
    case GOTO_BOOKMARK: enabled = hasBookmarks_; break;
    }
    // Must be in the order of GoToKind, since the loop uses the kind as the index.
    QWidget* const inputs[] = {line_, messages_, breakpoints_, processes_, bookmarks_};
    for (int i = GOTO_LINE; i <= GOTO_BOOKMARK; ++i) {
        QWidget* input = inputs[i];
        input->setVisible(i == kind);
        input->setEnabled(i == kind && enabled);
    }
    deleteAll_->setVisible(kind == GOTO_BREAKPOINT || kind == GOTO_BOOKMARK);
    // isVisibleTo tells whether the button would show once the dialog does; isVisible would be
    // false during the constructor's call, when the dialog is not yet on screen.
    deleteAll_->setEnabled(deleteAll_->isVisibleTo(this) && enabled);
    go_->setEnabled(enabled);
    label_->setEnabled(enabled);
    label_->setText(LoadStringLine(IDS_ENTER_LABELS, kind));
}

void CGoToDialog::GoTo() {
    switch (static_cast<GoToKind>(GetKind())) {
    case GOTO_LINE: {
        bool number = false;
        // Blank text, letters and negative numbers fail the conversion and lead to the message;
        // the input is then selected for correction and the dialog stays open.
        const uint lineNumber = line_->text().trimmed().toUInt(&number);
        if (!number) {
            ShowMessageBox(LoadResString(IDS_POSITIVE_INTEGER), MB_OK | MB_ICONEXCLAMATION);
            line_->setFocus();
            line_->selectAll();
            return;
        }
        CSimpleView* view = View();
        if (!view)
            return;
        // Climbs from the view's widget to the MDI window around it and restores that window if it
        // is minimized, so that the selected line can be seen. The first such window ends the
        // search.
        for (QWidget* frame = viewWidget_->parentWidget(); frame; frame = frame->parentWidget()) {
            if (auto* window = qobject_cast<QMdiSubWindow*>(frame)) {
                if (window->isMinimized())
                    window->showNormal();
                break;
            }
        }
        const int line = static_cast<int>(std::min<uint>(lineNumber, INT_MAX));
        view->SelectLines(std::max(line - 1, 0), -1, true);
        return;
    }
    case GOTO_MESSAGE:
        if (hasMessages_)
            GetOutputWindowManager().GoToPoint(messages_->currentIndex(), true);
        return;
    case GOTO_BREAKPOINT:
        if (hasBreakpoints_ && breakpoints_->currentIndex() >= 0)
            OpenEntryAt(breakpoints_->currentData().toInt(), NumberInLastParentheses(breakpoints_->currentText()) - 1);
        return;
    case GOTO_PROCESS: {
        // The position is asked for again, as the task may have moved, stopped or gone since the
        // list was filled. The debugger's line already counts from 0, so nothing is taken off it,
        // unlike for a breakpoint.
        const int task = processes_->currentIndex();
        int state = 2;
        int entry = -1;
        int line = -1;
        if (task >= 0 && debugger_.inSession && debugger_.inSession() && debugger_.taskPosition &&
            debugger_.taskPosition(task, state, entry, line) && (state == 0 || state == 1))
            OpenEntryAt(entry, line);
        return;
    }
    case GOTO_BOOKMARK:
        if (hasBookmarks_)
            GetProjectManager().GoToBookmark(bookmarks_->currentIndex());
        return;
    }
}

// Each case resets its flag and empties its combo box, so that the UpdateControls call at the end
// disables the input, Go To and Delete All together.
void CGoToDialog::DeleteAll() {
    switch (GetKind()) {
    case GOTO_BREAKPOINT:
        hasBreakpoints_ = false;
        breakpoints_->clear();
        if (debugger_.removeAllBreakpoints)
            debugger_.removeAllBreakpoints();
        break;
    case GOTO_BOOKMARK:
        // Without an open project the bookmarks are left alone and only the controls are
        // refreshed.
        if (!GetProjectManager().IsProjectOpen())
            break;
        hasBookmarks_ = false;
        bookmarks_->clear();
        GetProjectManager().ClearAllBookmarks();
        break;
    default: break;
    }
    UpdateControls();
}
