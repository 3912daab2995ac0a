#pragma once
// What a source view does without its widget: the geometry of the text area
// (margin, character cell, scroll position, the mapping between positions
// and pixels), the selection and the caret with every movement command, and
// the editing commands, each a change of the document through its undoable
// Edit. The view widget draws, scrolls the window and talks to the clipboard
// through the host interface.
#include <QPoint>
#include <QString>

#include "editors/DocumentView.h"
#include "editors/TextRange.h"
#include "platform/Commands.h"
#include "res/CommandTable.h"

class CSourceDocument;

// Columns of the margin left of the text, in pixels.
enum MarginLayout : int {
    MARK_COLUMN_WIDTH = 20,  // x 0 .. 19: marks
    FOLD_COLUMN_LEFT = 21,   // x 21 .. 29: fold symbols
    FOLD_COLUMN_RIGHT = 29,
    TEXT_AREA_LEFT = 31,
};

// What the editor asks of its widget. The defaults do nothing, so that the
// editor runs headless.
class SourceEditorHost {
public:
    virtual ~SourceEditorHost() = default;
    // topLine or leftColumn changed from the old values: scroll the pixels.
    virtual void OnScrolled(int /*oldTop*/, int /*oldLeft*/) {}
    virtual void RepaintAll() {}
    virtual void UpdateCaret() {}
    virtual void OnSelectionChanged() {}
    // The editor font changed: measure again.
    virtual void OnFontChanged() {}
    // The text, the folding or the font changed: the scroll ranges follow.
    virtual void RefreshScrollBars() {}
    // The document's title changed: the frame shows the new one.
    virtual void OnTitleChanged() {}
    // The document's type gives the frame this small icon (a resource number).
    virtual void OnFrameIcon(int /*iconId*/) {}
    // The clipboard's Unicode text; false when it holds none.
    virtual bool GetClipboardText(QString& /*text*/) const { return false; }
    // Whether the clipboard offers text, without fetching it: the program
    // that owns the clipboard may answer slowly, and the commands' states
    // are asked for at every turn of the event loop.
    virtual bool HasClipboardText() const { return false; }
    // Whether the clipboard holds anything at all.
    virtual bool IsClipboardEmpty() const { return true; }
    virtual void SetClipboardText(const QString& /*text*/) {}
    virtual bool HasKeyboardFocus() const { return false; }
};

class SourceEditor : public DocumentView {
public:
    explicit SourceEditor(CSourceDocument& document, SourceEditorHost* host = nullptr);
    ~SourceEditor() override;
    SourceEditor(const SourceEditor&) = delete;
    SourceEditor& operator=(const SourceEditor&) = delete;

    CSourceDocument& GetDocument() const { return document_; }
    void SetHost(SourceEditorHost* host) { host_ = host; }

    // Geometry. Every character is one cell of the measured width.
    void SetMetrics(int lineHeight, int charWidth);
    void SetClientSize(int width, int height);
    int GetLineHeight() const { return lineHeight_; }
    int GetCharWidth() const { return charWidth_; }
    int GetVisibleLineCount() const { return visibleLines_; }
    int GetVisibleColumnCount() const { return visibleColumns_; }
    int GetTopLine() const { return topLine_; }
    int GetLeftColumn() const { return leftColumn_; }
    // Clamps, then scrolls the view there.
    void ScrollToPosition(int topLine, int leftColumn);
    // Scrolls by shown lines and by display columns.
    void ScrollBy(int lines, int columns);
    // Top-left pixel of a position; a line above the top gives y = -lineHeight.
    QPoint PositionToPoint(int line, int column) const;
    // The nearest position to a point of the client area.
    void PointToPosition(QPoint point, int& line, int& column) const;
    // The display column of a position (past the end one column per character).
    int DisplayColumn(int line, int column) const;
    // The last line a view shows (hidden fold members skipped).
    int GetLastShownLine() const;
    // The scroll bars: vertical in shown lines, horizontal in display columns.
    int GetVerticalRange() const;
    int GetVerticalPosition() const;
    int GetHorizontalRange() const;
    // Scrolls to the line of a vertical scroll-bar position.
    void ScrollToVerticalPosition(int position);

    // The selection and the caret.
    TextRange GetSelection() const override { return selection_; }
    int GetCaretLine() const { return caretLine_; }
    int GetCaretColumn() const { return caretColumn_; }
    bool IsCaretAtStart() const { return caretAtStart_; }
    bool IsColumnBlock() const { return selection_.columnBlock; }
    void SetColumnBlock(bool block) { selection_.columnBlock = block; }
    void SetSelection(int line0, int col0, int line1, int col1, bool scroll, bool caretAtStart);
    void SetCaret(int line, int column, bool scroll) { SetSelection(line, column, line, column, scroll, false); }
    void SelectRange(const TextRange& range, bool scroll, bool caretAtStart);
    void ExtendSelection(int line, int column);
    void SelectLines(int first, int last, bool caretAtStart);
    bool HasSelection() const;
    bool IsInSelection(int line, int column) const;
    QString GetSelectedText() const;
    TextRange GetWordRange(int line, int column) const;
    void EnsureCaretVisible();
    void EnsureLinesVisible(int first, int last);
    void RememberCaretColumn();
    void AdjustSelectionAfterChange(bool afterEdit);
    // One word forward or backward from a position; false when it cannot move.
    bool StepWord(int& line, int& column, bool backward);
    // A click with the left button at a client point: Ctrl selects the word,
    // Shift extends; the result tells whether a drag may follow (the point
    // lies in the selection) or whether the mouse selects on.
    enum class Click { Pending, Selecting, Done };
    Click LeftButtonDown(QPoint point, bool ctrl, bool shift);
    // The mouse moved while selecting.
    void MouseSelectTo(QPoint point);
    void DoubleClick(QPoint point);

    // Editing.
    bool IsOverwrite() const { return overwrite_; }
    // A character typed: Backspace (8), Tab (9), line feed (10), Enter (13)
    // and printable text; Shift changes Tab and the block comment key.
    void TypeChar(char16_t character, bool shift);
    void TypeText(const QString& text, bool shift);
    // Replaces the selection with the text as one change of the kind.
    void ReplaceSelection(const QString& text, int kind);
    void BlockIndent(int first, int last, bool indent);
    void BlockComment(int first, int last, bool comment);
    // Inserts dropped text at a position; returns the range it occupies.
    TextRange InsertDropped(int line, int column, const QString& text);
    // Removes what a move took away, after the text was inserted elsewhere.
    void FinishMove(TextRange dragged);

    // Find and replace. The text a search starts from: the selection's first
    // line (without leading line breaks), or without a selection the word
    // at the caret.
    QString GetSelectedWord() const;
    // Selects the next occurrence (see FindInDocument); false when none.
    bool FindNext(const QString& pattern, bool up, bool wholeWord, bool matchCase, bool noWrap);
    // The selection holds exactly the pattern (as a whole word when asked).
    bool SelectionMatches(const QString& pattern, bool wholeWord, bool matchCase) const;
    // Replaces the selection when it matches, then finds the next occurrence
    // down from there with wrap-around; false when there is none.
    bool ReplaceAndFindNext(const QString& pattern, const QString& replacement, bool wholeWord, bool matchCase);
    // Replaces every occurrence from the start of the text down as one undo
    // step and restores the selection; returns the number replaced, or -1
    // when the user cancelled (the text is then as it was).
    int ReplaceAll(const QString& pattern, const QString& replacement, bool wholeWord, bool matchCase);
    // Find Next (F3): repeats the last find, or the last replace, with the
    // first text of the find history; false when nothing was found.
    bool RepeatLastFind();
    bool CanRepeatLastFind() const;
    // Complete Word: the word at the caret becomes the next keyword of the
    // document's language that begins with what was typed.
    void CompleteWord();

    // The commands of the view: false when the command is not the view's.
    bool OnCommand(int id);
    bool UpdateCommand(int id, bool& enabled) const;

    // What the document tells its views.
    void OnUpdate(int hint) override;
    void OnTitleChanged() override { host_->OnTitleChanged(); }
    void SetFrameIcon(int iconId) override { host_->OnFrameIcon(iconId); }
    void SetFollowEnd(bool follow) override { followEnd_ = follow; }
    void MoveCaretAfterUndo(int line, int column) override;
    bool HasKeyboardFocus() const override { return host_->HasKeyboardFocus(); }

private:
    int LineLength(int line) const;
    QString LineText(int line) const;
    bool IsReadOnly() const;
    int ShownAtOrAbove(int line) const;
    void MoveHorizontal(bool right, bool extend);
    void MoveVertical(int lines, bool extend);
    void MoveTo(int line, int column, bool extend);
    void MoveHome(bool extend);
    void MoveEnd(bool extend);
    void MoveWord(bool backward, bool extend);
    void ScrollOneLine(int direction);
    void ToggleColumnSelect();
    void SelectAll();
    void DeleteKey();
    void Backspace();
    void TabKey(bool shift);
    void EnterKey(bool lineFeed);
    void CopyOrCut(bool cut, bool append);
    QString CopyText() const;
    bool CanCopy() const;
    void Paste();
    void SelectWholeLines();
    void DeleteWord(bool backward);
    void TransposeLine();
    void TransposeWord();
    void ChangeCase(bool upper);
    void Tabify(bool tabify);
    void AfterEdit();
    void EditRange(const TextRange& range, const QString& text, int kind);
    // The lines a multi-line selection covers for Tab and block comment.
    void SelectedLineSpan(int& first, int& last) const;
    void ReselectLines(int first, int last);
    void TakePositionOfAnotherView();

    CSourceDocument& document_;
    SourceEditorHost* host_;
    SourceEditorHost defaultHost_;

    int lineHeight_ = 16;
    int charWidth_ = 8;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int visibleLines_ = 1;
    int visibleColumns_ = 1;
    int topLine_ = 0;
    int leftColumn_ = 0;

    TextRange selection_;
    int caretLine_ = 0;
    int caretColumn_ = 0;
    bool caretAtStart_ = false;
    int desiredLine_ = -1;
    int desiredColumn_ = -1;
    int desiredDisplayColumn_ = -1;
    bool overwrite_ = false;
    bool followEnd_ = false;
    bool ownEdit_ = false;  // an edit of this editor is being applied
};
