/*
 * Extends the source editor view with marks in the left column, jumps from analysis views,
 * analyzer intervals and the behaviour of the output window. Painting gathers the marks afresh
 * from the project, the process positions and the error points, then draws those in view. Menu,
 * keyboard and mouse end in the same few helpers, which also decide whether a command is enabled.
 * Editor lines count from 0, while stored intervals and breakpoints count from 1, so each crossing
 * adds or takes away one. The analysis mode and the source of process positions are shared by all
 * views.
 */
#include "project/views/VelixEditView.h"

#include <QKeyEvent>
#include <QPainter>

#include "editors/EditorOptions.h"
#include "editors/SourceDocument.h"
#include "editors/VelixDocument.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"
#include "platform/views/CommandManager.h"
#include "platform/views/ContextMenu.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"

namespace {

// The option holds red in its lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128
// and blue 255.
QColor OptionColour(int colour) {
    const int value = GetEditorOptions().colours[colour];
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The pixels of the process-position arrow's head, right of its bar.
const QPoint kArrowHead[] = {{12, -5}, {12, -4}, {13, -4}, {15, -2}, {15, -1},
                             {16, -1}, {15, 0},  {13, 2},  {12, 2},  {12, 3}};

// Here y is the middle of the line's row, and the x values are fixed pixels within the mark
// column. An unknown shape draws nothing.
void DrawShape(QPainter& painter, const CVelixEditView::Mark& mark, int y) {
    switch (mark.shape) {
    case MARK_BREAKPOINT:
        painter.setPen(mark.colour);
        painter.setBrush(mark.fill);
        // A QRect made from two points includes both corners, so the circle's box is 11 by 11
        // pixels.
        painter.drawEllipse(QRect(QPoint(5, y - 5), QPoint(15, y + 5)));
        return;
    case MARK_BOOKMARK:
        painter.setPen(mark.colour);
        painter.setBrush(mark.colour);
        painter.drawRoundedRect(QRect(QPoint(3, y - 5), QPoint(17, y + 5)), 1.5, 1.5);
        return;
    case MARK_ERROR:
        // Four overlapping bars, each one pixel lower and one wider than the last, make a block
        // with a slanted right edge: widths 7 to 10, from y - 1 down to y + 3.
        for (int i = 0; i < 4; ++i)
            painter.fillRect(5, y - 1 + i, 7 + i, 2, mark.colour);
        return;
    case MARK_PROCESS:
        // The bar covers rows y - 3 to y + 1 and the head rows y - 5 to y + 3, so both centre on y
        // - 1. Move one and the other has to follow.
        painter.fillRect(6, y - 3, 9, 5, mark.colour);
        painter.setPen(mark.colour);
        for (const QPoint& pixel : kArrowHead)
            painter.drawPoint(pixel.x(), y + pixel.y());
        return;
    default: return;
    }
}

enum : int { IDS_NO_MPI_FUNCTIONS = 319, IDS_OVERLAPPING_INTERVAL = 320 };
enum : int { kEditPopup = 154, kJumpPopup = 245, kIntervalPopup = 269, kIntervalsChangedHint = 507 };

// The jump commands and the mark bit each follows.
struct JumpCommand {
    int id;
    unsigned mark;
};
// The table is read both ways, by MarkOfJump and JumpOfMark, so each command and each mark bit may
// stand in it only once.
const JumpCommand kJumpCommands[] = {
    {ID_GOTO_SOURCE_FILE, 1},
    {ID_GOTO_TRACE_EVENT, 2},
    {ID_GOTO_PROTOCOL_LOCATION, 8},
    {ID_GOTO_PROTOCOL_TIME, 4},
};

unsigned MarkOfJump(int id) {
    for (const JumpCommand& command : kJumpCommands) {
        if (command.id == id)
            return command.mark;
    }
    return 0;
}

// The mark must equal one entry's bit: 8 gives ID_GOTO_PROTOCOL_LOCATION, while 3, two bits
// together, matches no entry and gives 0.
int JumpOfMark(unsigned mark) {
    for (const JumpCommand& command : kJumpCommands) {
        if (command.mark == mark)
            return command.id;
    }
    return 0;
}

// One flag for all views, false until SetAnalysisMode is called. It decides whether the context
// menu offers the interval commands.
bool& AnalysisMode() {
    static bool analysis = false;
    return analysis;
}

// The text of a command in a menu resource's popup.
QString PopupItemText(int menuId, int id) {
    // The menu is loaded for this one lookup. If it fails to load or lacks the command, the text
    // is empty.
    CContextMenu menu(menuId);
    for (int position = 0; menu.IsLoaded() && position < menu.GetItemCount(); ++position) {
        if (menu.GetItemId(position) == id)
            return menu.GetMenu()->actions().value(position)->text();
    }
    return QString();
}

// Empty until SetProcessPositions is called, which is why CollectMarks tests the function before
// calling it.
std::function<std::vector<ProcessPosition>()>& ProcessPositions() {
    static std::function<std::vector<ProcessPosition>()> positions;
    return positions;
}

}  // namespace

// The function is called at each paint of a project file, so it should be quick. Setting it asks
// for no repaint; the arrows follow at the next one.
void CVelixEditView::SetProcessPositions(std::function<std::vector<ProcessPosition>()> positions) {
    ProcessPositions() = std::move(positions);
}

void CVelixEditView::SetAnalysisMode(bool analysis) { AnalysisMode() = analysis; }

CVelixEditView::CVelixEditView(CSourceDocument& document, QWidget* parent) : CSourceEditView(document, parent) {}

CVelixEditView::~CVelixEditView() = default;

bool CVelixEditView::IsOutputWindow() const { return GetDocument().GetDocType() == DOCTYPE_OUTPUT; }

// Bookmarks are kept in the project under the file's path, so there must be an open project and a
// document with a path.
bool CVelixEditView::CanToggleBookmark() const {
    return GetProjectManager().IsProjectOpen() && !IsOutputWindow() && !GetDocument().GetPathName().isEmpty();
}

void CVelixEditView::SetBookmarks(const QList<int>& lines) {
    if (!CanToggleBookmark())
        return;
    QStringList& bookmarks = GetProjectManager().Project().Bookmarks();
    bookmarks.clear();
    for (int line : lines)
        bookmarks.append(CProject::FormatBookmark(line, GetDocument().GetPathName()));
    PostToMainFrame(WM_UPDATE_DOCUMENTS, HINT_MARGIN, 0);
}

int CVelixEditView::MessageAtLine(int line) const {
    if (!IsOutputWindow())
        return -1;
    const QList<ErrAttrib> messages = GetOutputWindowManager().GetMessages();
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages[i].firstOutputLine <= line && line <= messages[i].lastOutputLine)
            return static_cast<int>(i);
    }
    return -1;
}

// False means that nothing was selected or opened, which lets a double click go on to its other
// meanings.
bool CVelixEditView::GoToMessageAt(int line) {
    const int index = MessageAtLine(line);
    if (index < 0)
        return false;
    SelectLines(line, line, true);
    GetOutputWindowManager().GoToPoint(index, false);
    return true;
}

bool CVelixEditView::IsHighlightedLine(int line) const { return MessageAtLine(line) >= 0 || HasJumpAt(line); }

// Null unless the document is a CVelixDocument shown as an analysis view. Callers take null to
// mean that there are no jumps and no intervals here.
CVelixDocument* CVelixEditView::AnalysisDocument() const {
    auto* document = dynamic_cast<CVelixDocument*>(&GetDocument());
    return document && document->IsAnalysisView() ? document : nullptr;
}

// The false asks whether the line has a jump without making it; the commands and the double click
// pass true to the same call.
bool CVelixEditView::HasJumpAt(int line, unsigned mark) const {
    CVelixDocument* document = AnalysisDocument();
    return document && document->ActivateLine(false, line, mark);
}

// The name under which an interval stores its file: the view name for an analysis view without a
// path, otherwise the path relative to the open project. Adding, finding and drawing intervals
// must all use this name to match. Empty means that no interval can belong to this document.
QString CVelixEditView::IntervalName() const {
    const CSourceDocument& document = GetDocument();
    if (document.IsAnalysisView() && document.GetPathName().isEmpty())
        return document.GetViewName();
    CProjectManager& projects = GetProjectManager();
    if (!projects.IsProjectOpen() || document.GetPathName().isEmpty())
        return QString();
    return projects.MakeRelativePath(document.GetPathName());
}

void CVelixEditView::AddInterval() {
    CVelixDocument* document = AnalysisDocument();
    const QString name = IntervalName();
    if (!document || document->GetAnalysisKind() != 3 || name.isEmpty())
        return;
    // A selection may have been made upwards, so its first line can lie below its last.
    const TextRange selection = GetEditor().GetSelection();
    const int top = std::min(selection.firstLine, selection.lastLine);
    const int bottom = std::max(selection.firstLine, selection.lastLine);
    int first = top;
    while (first <= bottom && !HasJumpAt(first))
        ++first;
    if (first > bottom) {
        ShowMessageBox(LoadResString(IDS_NO_MPI_FUNCTIONS), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Line first is known to have a jump, so this search stops there at the latest and the range
    // never turns empty.
    int last = bottom;
    while (last >= first && !HasJumpAt(last))
        --last;
    CAnalyzerInterval added;
    added.file = name;
    added.firstLine = first + 1;
    added.lastLine = last + 1;
    added.disabled = 0;
    AnalyzerIntervalList& intervals = GetProjectManager().GetAnalyzerIntervals();
    // An equal interval is already stored, so there is nothing to ask or to announce.
    if (intervals.contains(added))
        return;
    // The index moves on only past an interval that stays, because removing one shifts the next
    // into its place. Disabled intervals stay without a question, even where they overlap.
    for (int i = 0; i < intervals.size();) {
        const CAnalyzerInterval& old = intervals[i];
        if (old.disabled != 0 || !CAnalyzerInterval::Overlaps(old, added)) {
            ++i;
            continue;
        }
        // The question is built before the removal, since old refers to an element of the list.
        const QString question = FormatText(LoadResString(IDS_OVERLAPPING_INTERVAL),
                                            {old.firstLine, old.lastLine, added.firstLine, added.lastLine});
        if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        intervals.removeAt(i);
    }
    intervals.append(added);
    PostToMainFrame(WM_UPDATE_DOCUMENTS, kIntervalsChangedHint, 0);
}

int CVelixEditView::IntervalStartingAt(int line) const {
    const QString name = IntervalName();
    if (name.isEmpty())
        return -1;
    const AnalyzerIntervalList& intervals = GetProjectManager().GetAnalyzerIntervals();
    for (int i = 0; i < intervals.size(); ++i) {
        const CAnalyzerInterval& interval = intervals[i];
        if (interval.disabled == 0 && interval.firstLine == line + 1 &&
            interval.file.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Works from the top line of the selection, which must be the interval's first line. The context
// menu moves the caret there before it offers the command.
void CVelixEditView::DeleteInterval() {
    const TextRange selection = GetEditor().GetSelection();
    const int index = IntervalStartingAt(std::min(selection.firstLine, selection.lastLine));
    if (index < 0)
        return;
    GetProjectManager().GetAnalyzerIntervals().removeAt(index);
    PostToMainFrame(WM_UPDATE_DOCUMENTS, kIntervalsChangedHint, 0);
}

void CVelixEditView::MarkIntervalImages(int top, std::vector<FoldColumnImage>& images) const {
    CVelixDocument* document = AnalysisDocument();
    const QString name = IntervalName();
    if (!document || document->GetAnalysisKind() != 3 || name.isEmpty())
        return;
    const int bottom = top + static_cast<int>(images.size()) - 1;
    // A slot that already holds an image keeps it, so images set by the caller win, and of two
    // intervals on one line the earlier in the list.
    const auto mark = [&](int line, FoldColumnImage image) {
        FoldColumnImage& slot = images[static_cast<size_t>(line - top)];
        if (slot == FoldColumnImage::None)
            slot = image;
    };
    for (const CAnalyzerInterval& interval : GetProjectManager().GetAnalyzerIntervals()) {
        const int first = interval.firstLine - 1;
        const int last = interval.lastLine - 1;
        // Skips intervals that are disabled, belong to another file or lie wholly outside the
        // slots. The loop below clips the rest, which keeps the slot index in range.
        if (interval.disabled != 0 || interval.file.compare(name, Qt::CaseInsensitive) != 0 || last < top ||
            first > bottom)
            continue;
        // The start is tested before the end, so an interval of a single line shows the start
        // image.
        for (int line = std::max(first, top); line <= std::min(last, bottom); ++line)
            mark(line, line == first  ? FoldColumnImage::IntervalStart
                       : line == last ? FoldColumnImage::Last
                                      : FoldColumnImage::Inner);
    }
}

void CVelixEditView::ShowContextMenu(QPoint clientPoint) {
    CVelixDocument* document = AnalysisDocument();
    const int kind = document ? document->GetAnalysisKind() : 0;
    const bool intervals = AnalysisMode() && !IntervalName().isEmpty();
    // A click on an interval's start in the fold column offers to delete it
    // and puts the caret there, which the command reads.
    int clickedLine = 0;
    int clickedColumn = 0;
    GetEditor().PointToPosition(clientPoint, clickedLine, clickedColumn);
    const bool deleteInterval = intervals && clientPoint.x() >= FOLD_COLUMN_LEFT &&
                                clientPoint.x() <= FOLD_COLUMN_RIGHT + 1 && IntervalStartingAt(clickedLine) >= 0;
    const bool addInterval = intervals && kind == 3;
    // The caret must move before the selection and caret line are read below, as both then
    // describe the clicked line.
    if (deleteInterval)
        GetEditor().SetCaret(clickedLine, clickedColumn, true);
    const TextRange selection = GetEditor().GetSelection();
    const int caretLine = GetCaretLine();
    // Jump items need the caret on the top line of the selection and a line that is flagged
    // LINE_FINAL or lies past the end of the flags. The test of kind comes first because it also
    // proves that document is not null; kind is 0 without one.
    const bool jumps = kind >= 1 && kind <= 3 && std::min(selection.firstLine, selection.lastLine) == caretLine &&
                       (static_cast<size_t>(caretLine) >= document->GetLineFlags().size() ||
                        (document->GetLineFlags()[static_cast<size_t>(caretLine)] & LINE_FINAL));
    // With nothing of its own to add, the view leaves the menu to the base class.
    if (!jumps && !addInterval && !deleteInterval) {
        CSourceEditView::ShowContextMenu(clientPoint);
        return;
    }
    CContextMenu menu(kEditPopup);
    if (!menu.IsLoaded())
        return;
    // Counts up with each insertion, so the added items stand in this order ahead of the popup's
    // own.
    int position = 0;
    if (addInterval)
        menu.InsertItem(position++, MF_BYPOSITION | MF_STRING, ID_VIEW_ADD_INTERVAL,
                        PopupItemText(kIntervalPopup, ID_ADD_INTERVAL));
    if (deleteInterval)
        menu.InsertItem(position++, MF_BYPOSITION | MF_STRING, ID_VIEW_DELETE_INTERVAL,
                        PopupItemText(kIntervalPopup, ID_DELETE_INTERVAL));
    if (addInterval || deleteInterval)
        menu.InsertItem(position++, MF_BYPOSITION | MF_SEPARATOR, 0, QString());
    if (jumps) {
        static const std::vector<int> kListingJumps = {ID_GOTO_SOURCE_FILE, ID_GOTO_TRACE_EVENT};
        static const std::vector<int> kTraceJumps = {ID_GOTO_SOURCE_FILE, ID_GOTO_PROTOCOL_TIME,
                                                     ID_GOTO_PROTOCOL_LOCATION};
        static const std::vector<int> kSourceJumps = {ID_GOTO_TRACE_EVENT, ID_GOTO_PROTOCOL_TIME,
                                                      ID_GOTO_PROTOCOL_LOCATION};
        // Each kind leaves out the jump that would lead to itself: the trace list has no trace
        // event and the source list no source file.
        const std::vector<int>& items = kind == 1 ? kListingJumps : kind == 2 ? kTraceJumps : kSourceJumps;
        for (int id : items)
            menu.InsertItem(position++, MF_BYPOSITION | MF_STRING, id, PopupItemText(kJumpPopup, id));
        menu.InsertItem(position++, MF_BYPOSITION | MF_SEPARATOR, 0, QString());
        unsigned mark = 0;
        // The line's own mark picks the default item: mark 4 makes it ID_GOTO_PROTOCOL_TIME.
        if (document->GetLineMark(caretLine, mark))
            menu.SetDefaultItem(JumpOfMark(mark));
    }
    setFocus(Qt::PopupFocusReason);
    const QPoint at = viewport()->mapToGlobal(clientPoint);
    menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x(), at.y(), this);
}

void CVelixEditView::OnSelectionChanged() {
    CSourceEditView::OnSelectionChanged();
    // The commands that depend on the caret line follow it.
    SendNotifyToMainFrame(WM_JOB_UPDATE);
}

// True means that the command was dealt with, even when its conditions kept it from doing
// anything. Commands not listed here go to the base class.
bool CVelixEditView::OnCommand(int id) {
    const QString& path = GetDocument().GetPathName();
    switch (id) {
    case ID_TOGGLE_BREAKPOINT:
        if (!IsOutputWindow()) {
            GetProjectManager().ToggleBreakpoint(path, GetCaretLine());
            viewport()->update();
        }
        return true;
    case ID_DISABLE_BREAKPOINT:
        if (!IsOutputWindow()) {
            GetProjectManager().ToggleBreakpointEnabled(path, GetCaretLine(), false);
            viewport()->update();
        }
        return true;
    case ID_TOGGLE_BOOKMARK:
        if (CanToggleBookmark()) {
            GetProjectManager().Project().ToggleBookmark(GetCaretLine(), path);
            // Every view of the file shows the mark, or loses it.
            PostToMainFrame(WM_UPDATE_DOCUMENTS, HINT_MARGIN, 0);
        }
        return true;
    case ID_GOTO_ERROR_TAG: GoToMessageAt(GetCaretLine()); return true;
    case ID_GOTO_SOURCE_FILE:
    case ID_GOTO_TRACE_EVENT:
    case ID_GOTO_PROTOCOL_LOCATION:
    case ID_GOTO_PROTOCOL_TIME:
        // The command's own bit limits the jump to that one target, unlike a double click, which
        // passes 0.
        if (CVelixDocument* document = AnalysisDocument())
            document->ActivateLine(true, GetCaretLine(), MarkOfJump(id));
        return true;
    case ID_VIEW_ADD_INTERVAL: AddInterval(); return true;
    case ID_VIEW_DELETE_INTERVAL: DeleteInterval(); return true;
    default: return CSourceEditView::OnCommand(id);
    }
}

// The cases lean on the helpers the commands themselves use, such as CanToggleBookmark,
// MessageAtLine and HasJumpAt, so a changed rule reaches the menu state and the action together.
bool CVelixEditView::OnUpdateCommand(int id, CommandState& state) {
    const QString& path = GetDocument().GetPathName();
    switch (id) {
    case ID_TOGGLE_BREAKPOINT:
        state.enabled = !IsOutputWindow() && GetProjectManager().IsProjectOpen() && !path.isEmpty();
        return true;
    case ID_DISABLE_BREAKPOINT:
        state.enabled = !IsOutputWindow() && GetProjectManager().ToggleBreakpointEnabled(path, GetCaretLine(), true);
        return true;
    case ID_TOGGLE_BOOKMARK: state.enabled = CanToggleBookmark(); return true;
    case ID_GOTO_ERROR_TAG: state.enabled = MessageAtLine(GetCaretLine()) >= 0; return true;
    case ID_GOTO_SOURCE_FILE:
    case ID_GOTO_TRACE_EVENT:
    case ID_GOTO_PROTOCOL_LOCATION:
    case ID_GOTO_PROTOCOL_TIME: state.enabled = HasJumpAt(GetCaretLine(), MarkOfJump(id)); return true;
    // Enabled even if the selection holds no jump, since the search for one is left to
    // AddInterval, which then shows a message.
    case ID_VIEW_ADD_INTERVAL:
        state.enabled = AnalysisDocument() && AnalysisDocument()->GetAnalysisKind() == 3 && !IntervalName().isEmpty();
        return true;
    case ID_VIEW_DELETE_INTERVAL: {
        const TextRange selection = GetEditor().GetSelection();
        state.enabled = IntervalStartingAt(std::min(selection.firstLine, selection.lastLine)) >= 0;
        return true;
    }
    default: return CSourceEditView::OnUpdateCommand(id, state);
    }
}

// The order of the list is the order of drawing, so on a shared line a later mark covers an
// earlier one: bookmarks, breakpoints, process arrows, then errors. The output window has no
// marks.
std::vector<CVelixEditView::Mark> CVelixEditView::CollectMarks() const {
    std::vector<Mark> marks;
    if (IsOutputWindow())
        return marks;
    const CSourceDocument& document = GetDocument();
    const SourceEditor& editor = GetEditor();
    const int top = editor.GetTopLine();
    const int bottom = document.StepShownLines(top, editor.GetVisibleLineCount());
    // Stored lines can lie past the end of the document, so the line count is checked before the
    // document is asked about the line.
    const auto shown = [&](int line) {
        return line >= top && line <= bottom && line < document.GetLineCount() && document.IsLineShown(line);
    };
    const CProjectManager& manager = GetProjectManager();
    const CProject& project = manager.Project();
    const QString& path = document.GetPathName();
    if (manager.IsProjectOpen()) {
        const QColor bookmark = OptionColour(COLOUR_BOOKMARK);
        for (const QString& text : project.Bookmarks()) {
            int line = 0;
            QString file;
            if (CProject::ParseBookmark(text, line, file) && file.compare(path, Qt::CaseInsensitive) == 0 &&
                shown(line))
                marks.push_back({line, MARK_BOOKMARK, bookmark, bookmark});
        }
        // Breakpoints and process positions name their file by project entry, and only an entry
        // above 0 counts. A document without a path gets -1 and shows neither.
        const int entry = path.isEmpty() ? -1 : project.FindEntry(path);
        if (entry > 0) {
            const QColor pen = OptionColour(COLOUR_BREAKPOINT);
            const QColor disabled = OptionColour(COLOUR_DISABLED_BREAKPOINT);
            for (const BREAKINFO& breakpoint : project.Breakpoints()) {
                if (breakpoint.file == entry && shown(breakpoint.line - 1))
                    marks.push_back({breakpoint.line - 1, MARK_BREAKPOINT, pen, breakpoint.enabled ? pen : disabled});
            }
        }
        if (entry > 0 && ProcessPositions()) {
            const QColor running = OptionColour(COLOUR_RUNNING_PROCESS);
            const QColor waiting = OptionColour(COLOUR_WAITING_PROCESS);
            for (const ProcessPosition& process : ProcessPositions()()) {
                // Process lines already count from 0 and are used as they are, unlike breakpoint
                // lines.
                if (process.entry == entry && shown(process.line)) {
                    const QColor& colour = process.waiting ? waiting : running;
                    marks.push_back({process.line, MARK_PROCESS, colour, colour});
                }
            }
        }
    }
    // Error points come from the output window and not from the project, so they are shown without
    // an open project too.
    const COutputWindowManager& output = GetOutputWindowManager();
    const QColor error = OptionColour(COLOUR_CURRENT_ERROR);
    for (int i = 0; i < output.GetErrPointCount(); ++i) {
        QString file;
        int line = 0;
        if (!output.GetErrPoint(i, file, line))
            continue;
        // An analysis view is matched by its exact view name, and the error's line is looked up as
        // an original line, staying as it is when none is found. Other documents are matched by
        // path, ignoring case.
        if (document.IsAnalysisView()) {
            if (file != document.GetViewName())
                continue;
            const int found = document.FindLineByOriginal(line);
            line = found >= 0 ? found : line;
        } else if (file.compare(path, Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (shown(line))
            marks.push_back({line, MARK_ERROR, error, error});
    }
    return marks;
}

void CVelixEditView::DrawMarks(QPainter& painter) const {
    const CSourceDocument& document = GetDocument();
    const SourceEditor& editor = GetEditor();
    const int lineHeight = editor.GetLineHeight();
    // The shapes are laid out in whole pixels, which smoothing would blur.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Mark& mark : CollectMarks()) {
        const int row = document.GetShownDelta(mark.line, editor.GetTopLine());
        DrawShape(painter, mark, row * lineHeight + lineHeight / 2);
    }
}

// The base class paints first, or it would cover the marks. The clip keeps the shapes from
// reaching into the text.
void CVelixEditView::paintEvent(QPaintEvent* event) {
    CSourceEditView::paintEvent(event);
    QPainter painter(viewport());
    painter.setClipRect(0, 0, MARK_COLUMN_WIDTH, viewport()->height());
    DrawMarks(painter);
}

void CVelixEditView::focusInEvent(QFocusEvent* event) {
    CSourceEditView::focusInEvent(event);
    // A source shown as an analysis view offers the jump information.
    if (CVelixDocument* document = AnalysisDocument())
        document->OfferJumpInfoBuild();
    // A change of the file noticed while the document was in the
    // background is checked now, over this view.
    PostToMainFrame(WM_FILE_CHANGED, reinterpret_cast<qintptr>(&GetDocument()), 1);
}

void CVelixEditView::keyPressEvent(QKeyEvent* event) {
    if (!IsOutputWindow()) {
        CSourceEditView::keyPressEvent(event);
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter is used up here even on a line without a message, so it never reaches the editor as a
    // line break.
    if (enter) {
        GoToMessageAt(GetCaretLine());
        event->accept();
        return;
    }
    // Typed characters do nothing in the output window; moving keys move.
    const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // A plain letter is swallowed, while arrow keys, which carry no text, and Ctrl or Alt
    // combinations go on to the base class.
    if (typing) {
        event->accept();
        return;
    }
    CSourceEditView::keyPressEvent(event);
}

// Tries the output message first, then the analyzer's jump, and hands the click to the base class
// when neither applies. Both look at the line under the mouse and not at the caret's.
void CVelixEditView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && IsOutputWindow()) {
        int line = 0;
        int column = 0;
        GetEditor().PointToPosition(event->position().toPoint(), line, column);
        if (GoToMessageAt(line)) {
            event->accept();
            return;
        }
    }
    // A line with an analyzer's jump jumps.
    if (event->button() == Qt::LeftButton && AnalysisDocument()) {
        int line = 0;
        int column = 0;
        GetEditor().PointToPosition(event->position().toPoint(), line, column);
        if (AnalysisDocument()->ActivateLine(true, line, 0)) {
            event->accept();
            return;
        }
    }
    CSourceEditView::mouseDoubleClickEvent(event);
}
