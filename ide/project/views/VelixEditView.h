#pragma once
// The view of the source template: the source view with what ties it to the
// project and the tools. Its margin shows bookmarks, breakpoints, the
// output window's error and tag marks and the debugged processes' current
// positions; it toggles breakpoints and bookmarks; in the output window
// Enter and a double click go to the message under the caret. Gaining the
// focus lets a pending external change of its file be checked.
#include <functional>
#include <vector>

#include "editors/views/SourceEditView.h"

class CVelixDocument;
#include "res/CommandTable.h"

// What the margin draws at a line.
enum MarginMark : int {
    MARK_BREAKPOINT = 0,
    MARK_BOOKMARK = 1,
    MARK_ERROR = 2,
    MARK_PROCESS = 3,
};

// A debugged process's current place: its project entry, its 0-based line,
// and whether it waits rather than runs.
struct ProcessPosition {
    int entry;
    int line;
    bool waiting;
};

class CVelixEditView : public CSourceEditView {
    Q_OBJECT

public:
    // Where the processes of a debug session stand; the debugger above this
    // layer installs it.
    static void SetProcessPositions(std::function<std::vector<ProcessPosition>()> positions);
    // The analysis mode offers the analyzer intervals in the context menu.
    static void SetAnalysisMode(bool analysis);

    explicit CVelixEditView(CSourceDocument& document, QWidget* parent = nullptr);
    ~CVelixEditView() override;

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;
    bool IsHighlightedLine(int line) const override;
    void OnSelectionChanged() override;
    bool HasKeyboardFocus() const override { return hasFocus(); }

    // A project is open, the document is no output window and has a path.
    bool CanToggleBookmark() const override;
    void SetBookmarks(const QList<int>& lines) override;
    // The index of the output window's message whose lines hold the line;
    // -1 when there is none or this is no output window.
    int MessageAtLine(int line) const;
    // Selects the message's line and shows the message's source place.
    bool GoToMessageAt(int line);

    // One mark of the margin: a shape at a line in a colour (a breakpoint
    // also with its fill).
    struct Mark {
        int line;
        int shape;
        QColor colour;
        QColor fill;
    };
    // The marks of the lines shown now, in the order they are drawn.
    std::vector<Mark> CollectMarks() const;

    // The analyzer's jumps from a line of an analysis view: whether the line
    // has one (with `mark` 0 of any kind), and the jump itself.
    bool HasJumpAt(int line, unsigned mark = 0) const;
    // The name an analyzer interval gives this view's file: the view name of
    // an analysis view without a file, else the path within the project.
    QString IntervalName() const;
    // Adds an interval over the lines with jumps in the selection; removes
    // the one that starts at the selection's first line.
    void AddInterval();
    void DeleteInterval();
    // The index in the interval list of the interval in use of this file
    // that starts at the 0-based line; -1 when there is none.
    int IntervalStartingAt(int line) const;
    void ShowContextMenu(QPoint clientPoint) override;

protected:
    void MarkIntervalImages(int top, std::vector<FoldColumnImage>& images) const override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool IsOutputWindow() const;
    CVelixDocument* AnalysisDocument() const;
    void DrawMarks(QPainter& painter) const;
};
