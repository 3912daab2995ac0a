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

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool IsOutputWindow() const;
    void DrawMarks(QPainter& painter) const;
};
