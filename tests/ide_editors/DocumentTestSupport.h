#pragma once
// Helpers for the source document's tests: a view that records what the
// document tells it, and texts given as lists of lines.
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

#include "editors/EditorOptions.h"
#include "editors/SourceDocument.h"

// Runs a test with the tab size 6 and gives the previous one back after.
class TabSize6 {
public:
    TabSize6() : saved_(GetTabSize()) { SetTabSize(6); }
    ~TabSize6() { SetTabSize(saved_); }
    TabSize6(const TabSize6&) = delete;
    TabSize6& operator=(const TabSize6&) = delete;

private:
    int saved_;
};

// Prints texts and ranges in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline void PrintTo(const TextRange& r, std::ostream* os) {
    *os << "(" << r.firstLine << "," << r.firstColumn << ")-(" << r.lastLine << "," << r.lastColumn << ")"
        << (r.columnBlock ? " block" : "");
}

class RecordingView : public DocumentView {
public:
    void OnUpdate(int hint) override { hints.push_back(hint); }
    void SetFrameIcon(int iconId) override { icon = iconId; }
    TextRange GetSelection() const override { return selection; }
    void SetFollowEnd(bool follow) override { followEnd = follow; }
    void MoveCaretAfterUndo(int line, int column) override {
        caretLine = line;
        caretColumn = column;
    }

    std::vector<int> hints;
    int icon = 0;
    TextRange selection;
    bool followEnd = false;
    int caretLine = -1;
    int caretColumn = -1;
};

inline QStringList Lines(const CSourceDocument& document) {
    QStringList lines;
    for (int i = 0; i < document.GetLineCount(); ++i)
        lines << document.GetLines().GetLine(i);
    return lines;
}

// A document holding the lines, unmodified, with nothing to undo.
inline void SetLines(CSourceDocument& document, const QStringList& lines) {
    document.SetText(lines.join(QStringLiteral("\r\n")));
}

inline TextRange Range(int firstLine, int firstColumn, int lastLine, int lastColumn, bool block = false) {
    return {firstLine, firstColumn, lastLine, lastColumn, block};
}
