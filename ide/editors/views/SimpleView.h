#pragma once
// What the rest of the environment asks of whichever editor view is active,
// a source view or a table view: Go To selects its lines, Quick Watch and
// the find dialogs take its selected word, and the status bar shows the
// encoding of its document.
#include <QString>

class QWidget;

class CSimpleView {
public:
    virtual ~CSimpleView() = default;

    // Selects the lines `first` to `last` (-1: `first` alone), the caret at
    // the start or the end; a table makes the row shown at position `first`
    // current.
    virtual void SelectLines(int first, int last, bool caretAtStart) = 0;
    // The caret's line; a table's current row by its shown position.
    virtual int GetCaretLine() const = 0;
    // The selected text up to its first line break, or without a selection
    // the word at the caret.
    virtual QString GetSelectedWord() const = 0;
    // The view as a window.
    virtual QWidget* GetViewWidget() = 0;
};

// The status bar's text of an encoding index (-1 detect to 6 UTF-16 big-endian).
QString EncodingIndicatorText(int encoding);
