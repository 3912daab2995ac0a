#pragma once
// Plain-text search within lines and documents, and the find state the
// Find, Replace and Find In Files dialogs share for the life of the process:
// the options word, the histories and the last replace text. There are no
// regular expressions, and a match never spans a line end.
#include <QString>
#include <QStringList>

#include "editors/TextRange.h"

class CSourceDocument;

// The bits of the options word.
enum FindOption : unsigned {
    FIND_UP = 0x001,
    FIND_WHOLE_WORD = 0x002,
    FIND_MATCH_CASE = 0x004,
    FIND_SUBFOLDERS = 0x008,  // find in files
    REPLACE_WHOLE_WORD = 0x100,
    REPLACE_MATCH_CASE = 0x200,
};

// What the last search was; Find Next (F3) repeats it.
enum FindMode : int {
    FIND_MODE_NONE = 0,
    FIND_MODE_FIND = 1,  // Find, Mark All, find in files
    FIND_MODE_REPLACE = 2,
};

struct FindState {
    unsigned findOptions = 0;
    int lastFindMode = FIND_MODE_NONE;
    QStringList findHistory;  // most recent first, shared by all three dialogs
    QString replaceText;
    // Find in files.
    QStringList folderHistory;
    QStringList maskHistory;
    unsigned codePage = 0;  // the code page chosen last (0: ANSI)
};

// The one state of the process; touched on the user-interface thread only.
FindState& GetFindState();

// Whether `length` characters at `at` equal the pattern's first ones,
// exactly or without regard to case.
bool MatchAt(const QChar* at, const QChar* pattern, int length, bool matchCase);

// The index of a match in the line, or -1. A start of -1 means the end of the
// line searching up and 0 searching down; searching up finds the last match
// that starts at or before `start`. A whole word has no word character right
// before or after it (the line's ends count as none).
int FindInLine(QStringView text, const QString& pattern, int start, bool wholeWord, bool matchCase, bool up);

// The first exact occurrence at or after `start`, or -1. An empty pattern
// counts as one character (the terminating zero) and so is found nowhere.
int FindSubString(const QString& text, const QString& pattern, int start);

// Puts a non-empty text at the front of the history unless it is already
// there, and drops the first later entry equal to it.
void AddToHistory(const QString& text, QStringList& history);

// The message box of a search that found nothing: "Passed end of the file."
void ReportPassedEnd();

// Searches the document from the selection (down from its end, up from
// before its start) for the next occurrence. After the last line (or before
// the first) the search goes on at the other end unless `noWrap`; it gives up
// when it comes back to the selection's first line after at least one other
// line, having searched that line whole once more. `found` receives the
// match on success.
bool FindInDocument(CSourceDocument& document, const TextRange& selection, const QString& pattern, bool up,
                    bool wholeWord, bool matchCase, bool noWrap, TextRange& found);

// The lines (0-based, ascending) in which the pattern occurs (Mark All).
QList<int> FindLinesHolding(CSourceDocument& document, const QString& pattern, bool wholeWord, bool matchCase);
