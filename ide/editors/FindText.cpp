/*
 * Finds text within a line and, built on that, within a document. FindInLine does the matching for
 * both directions, and FindInDocument feeds it line after line from the selection onward, wrapping
 * at the ends unless told not to. The find state is one shared object that callers read and change
 * by reference.
 */
#include "editors/FindText.h"

#include <algorithm>

#include "editors/SourceDocument.h"
#include "editors/SyntaxColouring.h"
#include "platform/UserPrompts.h"

namespace {

Qt::CaseSensitivity Sensitivity(bool matchCase) { return matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive; }

// No word character touches the candidate on either side.
bool IsWholeWordAt(QStringView text, qsizetype at, qsizetype length) {
    const qsizetype end = at + length;
    return (at == 0 || !IsWordChar(text[at - 1])) && (end >= text.size() || !IsWordChar(text[end]));
}

}  // namespace

FindState& GetFindState() {
    static FindState state;
    return state;
}

// Both pointers must have `length` characters to read, as no terminator is looked for.
bool MatchAt(const QChar* at, const QChar* pattern, int length, bool matchCase) {
    return QStringView(at, length).compare(QStringView(pattern, length), Sensitivity(matchCase)) == 0;
}

int FindInLine(QStringView text, const QString& pattern, int start, bool wholeWord, bool matchCase, bool up) {
    const qsizetype n = text.size();
    const qsizetype b = pattern.size();
    if (n < b || b == 0)
        return -1;
    const Qt::CaseSensitivity cs = Sensitivity(matchCase);
    if (!up) {
        // A hit that fails the whole-word test moves the search on by one character. For the word
        // "cat" in "cats cat", the hit at 0 is followed by a letter, so the search resumes at 1
        // and returns 5.
        for (qsizetype at = std::max(start, 0); at <= n - b; ++at) {
            at = text.indexOf(pattern, at, cs);
            if (at < 0)
                return -1;
            if (!wholeWord || IsWholeWordAt(text, at, b))
                return static_cast<int>(at);
        }
        return -1;
    }
    // A negative start means the last place the pattern fits. The loop must end below 0, since
    // lastIndexOf would take a negative position as counted from the end.
    for (qsizetype at = start < 0 ? n - b : std::min<qsizetype>(start, n - b); at >= 0; --at) {
        at = text.lastIndexOf(pattern, at, cs);
        if (at < 0)
            return -1;
        if (!wholeWord || IsWholeWordAt(text, at, b))
            return static_cast<int>(at);
    }
    return -1;
}

int FindSubString(const QString& text, const QString& pattern, int start) {
    if (pattern.isEmpty())
        return -1;
    return static_cast<int>(text.indexOf(pattern, std::max(start, 0)));
}

void AddToHistory(const QString& text, QStringList& history) {
    if (text.isEmpty() || (!history.isEmpty() && history.first() == text))
        return;
    history.prepend(text);
    // One removal is enough while entries come in through here: adding c to a, b, c gives c, a, b,
    // c and then c, a, b.
    const qsizetype later = history.indexOf(text, 1);
    if (later > 0)
        history.removeAt(later);
}

void ReportPassedEnd() { ShowMessageBox(QStringLiteral("Passed end of the file."), MB_OK | MB_ICONASTERISK); }

bool FindInDocument(CSourceDocument& document, const TextRange& selection, const QString& pattern, bool up,
                    bool wholeWord, bool matchCase, bool noWrap, TextRange& found) {
    const int count = document.GetLineCount();
    if (pattern.isEmpty() || count <= 0)
        return false;
    const int firstLine = std::clamp(selection.firstLine, 0, count - 1);
    int line = std::clamp(selection.lastLine, 0, count - 1);
    int start = selection.lastColumn;
    if (up) {
        line = firstLine;
        // One before the selection, so that a selected match is not found again: with columns 4 to
        // 7 selected, the search goes up from 3 and down from 7.
        start = selection.firstColumn - 1;
        if (selection.firstColumn <= 0) {
            // From the end of the line above; above the first line, the
            // last line's end, even without wrapping.
            line = firstLine > 0 ? firstLine - 1 : count - 1;
            start = -1;
        }
    }
    // Coming back to the first line of the selection, the search takes
    // that line whole once more and then gives up; so a single line is
    // searched again from its start after wrapping.
    bool stepped = false;
    for (;;) {
        const QString text = document.GetLineText(line);
        const int at = FindInLine(text, pattern, start, wholeWord, matchCase, up);
        if (at >= 0) {
            found = {line, at, line, at + static_cast<int>(pattern.size()), false};
            return true;
        }
        if (stepped && line == firstLine)
            return false;
        line += up ? -1 : 1;
        if (line < 0 || line >= count) {
            if (noWrap)
                return false;
            line = up ? count - 1 : 0;
        }
        // -1 makes FindInLine take the whole line either way: from its start going down, from its
        // end going up.
        start = -1;
        stepped = true;
    }
}

QList<int> FindLinesHolding(CSourceDocument& document, const QString& pattern, bool wholeWord, bool matchCase) {
    QList<int> lines;
    for (int line = 0; line < document.GetLineCount(); ++line) {
        if (FindInLine(document.GetLineText(line), pattern, 0, wholeWord, matchCase, false) >= 0)
            lines.append(line);
    }
    return lines;
}
