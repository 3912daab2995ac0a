#pragma once
// What a document asks of the views that show it. The editing views implement
// it; a document knows its views only through it, so that the documents stay
// free of widgets.
#include "editors/TextRange.h"

// The hints a document sends to its views (what changed). Table documents
// send the kind of their last change instead (1, 3 to 7, 9).
enum ViewHint : int {
    HINT_TEXT_AND_MARKS = 501,  // repaint the text, update scrolling
    HINT_REPAINT = 502,         // repaint the text
    HINT_MARGIN = 503,          // repaint the margin marks
    HINT_COLOURING = 504,       // the colouring changed
    HINT_TEXT_EDITED = 505,     // check caret and selection, repaint, update scrolling
    HINT_RELOADED = 506,        // caret to the start, repaint
    HINT_FOLDING = 507,         // the shown lines changed
    HINT_FONT = 508,
};

class DocumentView {
public:
    virtual ~DocumentView() = default;

    // The document changed as the hint says (0 or a hint up to 500:
    // recompute everything).
    virtual void OnUpdate(int hint) = 0;
    // The document's title changed; the frame shows the new one.
    virtual void OnTitleChanged() {}
    // The small icon of the view's frame (an icon resource number).
    virtual void SetFrameIcon(int /*iconId*/) {}

    // The selection; when it is empty both ends are the caret.
    virtual TextRange GetSelection() const { return TextRange(); }
    // Keep showing the end of the text as it grows.
    virtual void SetFollowEnd(bool /*follow*/) {}
    // Undo and redo put the caret of the view that asked for them here.
    virtual void MoveCaretAfterUndo(int /*line*/, int /*column*/) {}
    // Whether the view's window has the keyboard focus (the external-change
    // question waits for it).
    virtual bool HasKeyboardFocus() const { return false; }
};
