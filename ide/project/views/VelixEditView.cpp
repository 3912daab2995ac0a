#include "project/views/VelixEditView.h"

#include <QKeyEvent>
#include <QPainter>

#include "editors/EditorOptions.h"
#include "editors/SourceDocument.h"
#include "platform/Messages.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"

namespace {

QColor OptionColour(int colour) {
    const int value = GetEditorOptions().colours[colour];
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The pixels of the process-position arrow's head, right of its bar.
const QPoint kArrowHead[] = {{12, -5}, {12, -4}, {13, -4}, {15, -2}, {15, -1},
                             {16, -1}, {15, 0},  {13, 2},  {12, 2},  {12, 3}};

void DrawShape(QPainter& painter, const CVelixEditView::Mark& mark, int y) {
    switch (mark.shape) {
    case MARK_BREAKPOINT:
        painter.setPen(mark.colour);
        painter.setBrush(mark.fill);
        painter.drawEllipse(QRect(QPoint(5, y - 5), QPoint(15, y + 5)));
        return;
    case MARK_BOOKMARK:
        painter.setPen(mark.colour);
        painter.setBrush(mark.colour);
        painter.drawRoundedRect(QRect(QPoint(3, y - 5), QPoint(17, y + 5)), 1.5, 1.5);
        return;
    case MARK_ERROR:
        for (int i = 0; i < 4; ++i)
            painter.fillRect(5, y - 1 + i, 7 + i, 2, mark.colour);
        return;
    case MARK_PROCESS:
        painter.fillRect(6, y - 3, 9, 5, mark.colour);
        painter.setPen(mark.colour);
        for (const QPoint& pixel : kArrowHead)
            painter.drawPoint(pixel.x(), y + pixel.y());
        return;
    default: return;
    }
}

std::function<std::vector<ProcessPosition>()>& ProcessPositions() {
    static std::function<std::vector<ProcessPosition>()> positions;
    return positions;
}

}  // namespace

void CVelixEditView::SetProcessPositions(std::function<std::vector<ProcessPosition>()> positions) {
    ProcessPositions() = std::move(positions);
}

CVelixEditView::CVelixEditView(CSourceDocument& document, QWidget* parent) : CSourceEditView(document, parent) {}

CVelixEditView::~CVelixEditView() = default;

bool CVelixEditView::IsOutputWindow() const { return GetDocument().GetDocType() == DOCTYPE_OUTPUT; }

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

bool CVelixEditView::GoToMessageAt(int line) {
    const int index = MessageAtLine(line);
    if (index < 0)
        return false;
    SelectLines(line, line, true);
    GetOutputWindowManager().GoToPoint(index, false);
    return true;
}

bool CVelixEditView::IsHighlightedLine(int line) const { return MessageAtLine(line) >= 0; }

void CVelixEditView::OnSelectionChanged() {
    CSourceEditView::OnSelectionChanged();
    // The commands that depend on the caret line follow it.
    SendNotifyToMainFrame(WM_JOB_UPDATE);
}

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
    default: return CSourceEditView::OnCommand(id);
    }
}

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
    default: return CSourceEditView::OnUpdateCommand(id, state);
    }
}

std::vector<CVelixEditView::Mark> CVelixEditView::CollectMarks() const {
    std::vector<Mark> marks;
    if (IsOutputWindow())
        return marks;
    const CSourceDocument& document = GetDocument();
    const SourceEditor& editor = GetEditor();
    const int top = editor.GetTopLine();
    const int bottom = document.StepShownLines(top, editor.GetVisibleLineCount());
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
                if (process.entry == entry && shown(process.line)) {
                    const QColor& colour = process.waiting ? waiting : running;
                    marks.push_back({process.line, MARK_PROCESS, colour, colour});
                }
            }
        }
    }
    const COutputWindowManager& output = GetOutputWindowManager();
    const QColor error = OptionColour(COLOUR_CURRENT_ERROR);
    for (int i = 0; i < output.GetErrPointCount(); ++i) {
        QString file;
        int line = 0;
        if (!output.GetErrPoint(i, file, line))
            continue;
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
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Mark& mark : CollectMarks()) {
        const int row = document.GetShownDelta(mark.line, editor.GetTopLine());
        DrawShape(painter, mark, row * lineHeight + lineHeight / 2);
    }
}

void CVelixEditView::paintEvent(QPaintEvent* event) {
    CSourceEditView::paintEvent(event);
    QPainter painter(viewport());
    painter.setClipRect(0, 0, MARK_COLUMN_WIDTH, viewport()->height());
    DrawMarks(painter);
}

void CVelixEditView::focusInEvent(QFocusEvent* event) {
    CSourceEditView::focusInEvent(event);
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
    if (enter) {
        GoToMessageAt(GetCaretLine());
        event->accept();
        return;
    }
    // Typed characters do nothing in the output window; moving keys move.
    const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typing) {
        event->accept();
        return;
    }
    CSourceEditView::keyPressEvent(event);
}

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
    CSourceEditView::mouseDoubleClickEvent(event);
}
