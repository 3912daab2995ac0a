// Find, replace and word completion of the source editor.
#include <QStringList>

#include "editors/FindText.h"
#include "editors/SourceDocument.h"
#include "editors/SourceEditor.h"
#include "editors/SyntaxColouring.h"

// A selection that begins with the line end above still yields its first text: "\r\nfoo\r\nbar"
// gives "foo". A selection made of line breaks alone gives an empty string.
QString SourceEditor::GetSelectedWord() const {
    if (!HasSelection())
        return document_.GetRangeText(GetWordRange(caretLine_, caretColumn_));
    QString text = GetSelectedText();
    qsizetype start = 0;
    while (start < text.size() && (text[start] == QLatin1Char('\r') || text[start] == QLatin1Char('\n')))
        ++start;
    qsizetype end = start;
    while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
        ++end;
    return text.mid(start, end - start);
}

// The search starts from the current selection. On a miss the method returns before it changes the
// selection or the column-block flag, so the user's place is kept.
bool SourceEditor::FindNext(const QString& pattern, bool up, bool wholeWord, bool matchCase, bool noWrap) {
    TextRange found;
    if (!FindInDocument(document_, selection_, pattern, up, wholeWord, matchCase, noWrap, found))
        return false;
    selection_.columnBlock = false;
    SelectRange(found, true, false);
    RememberCaretColumn();
    return true;
}

bool SourceEditor::SelectionMatches(const QString& pattern, bool wholeWord, bool matchCase) const {
    if (selection_.columnBlock || selection_.SpansLines())
        return false;
    const QString selected = GetSelectedText();
    // The lengths are compared before MatchAt, which is given the pattern's length: the selected
    // text must hold that many characters.
    if (pattern.isEmpty() || selected.size() != pattern.size() ||
        !MatchAt(selected.constData(), pattern.constData(), static_cast<int>(pattern.size()), matchCase))
        return false;
    if (!wholeWord)
        return true;
    const QString line = LineText(selection_.firstLine);
    // The neighbours are looked up in the whole line; a column before its start or at its end
    // counts as a word boundary. With "count" selected in "int count;", columns 4 to 9, before is
    // 3 (a blank) and after is 9 (the semicolon), so the word is whole.
    const int before = selection_.firstColumn - 1;
    const int after = selection_.lastColumn;
    return (before < 0 || !IsWordChar(line[before])) && (after >= line.size() || !IsWordChar(line[after]));
}

bool SourceEditor::ReplaceAndFindNext(const QString& pattern, const QString& replacement, bool wholeWord,
                                      bool matchCase) {
    if (!IsReadOnly() && SelectionMatches(pattern, wholeWord, matchCase))
        ReplaceSelection(replacement, EDIT_REPLACE);
    // The result is that of the search alone: false may follow a replacement that was made. In a
    // read-only document the call just finds.
    return FindNext(pattern, false, wholeWord, matchCase, false);
}

int SourceEditor::ReplaceAll(const QString& pattern, const QString& replacement, bool wholeWord, bool matchCase) {
    if (IsReadOnly() || pattern.isEmpty() || !document_.GetLongEdit().isEmpty())
        return 0;
    const TextRange remembered = selection_;
    const bool rememberedAtStart = caretAtStart_;
    selection_.columnBlock = false;
    SetCaret(0, 0, false);
    int replaced = 0;
    if (replacement.contains(QLatin1Char('\r')) || replacement.contains(QLatin1Char('\n'))) {
        // A replacement that breaks lines moves the lines after it: one edit
        // a place. The whole run is one undo step: the first replacement
        // starts it, the others continue it. Each search starts after the
        // text just inserted.
        TextRange found;
        // The search runs without wrap-around, so the loop ends at the end of the text even when
        // the replacement contains the pattern.
        while (FindInDocument(document_, selection_, pattern, false, wholeWord, matchCase, true, found)) {
            EditRange(found, replacement, replaced == 0 ? EDIT_REPLACE : EDIT_CONTINUE);
            ++replaced;
            // The end of the inserted text comes from the undo record, since a replacement with
            // line breaks ends on another line than the place found.
            const UndoRecord* record = document_.GetLastApplied();
            const int line = record ? record->newRange.lastLine : found.lastLine;
            const int column = record ? record->newRange.lastColumn : found.lastColumn;
            selection_ = TextPosition(line, column);
        }
    } else {
        // The flag covers just this call: left set, it would make later changes count as this
        // editor's own.
        ownEdit_ = true;
        replaced = document_.ReplaceAll(pattern, replacement, wholeWord, matchCase);
        ownEdit_ = false;
    }
    // The old line and column numbers are put back as they were, not shifted by the replacements.
    // The block flag is set separately because SetSelection has no parameter for it.
    selection_.columnBlock = remembered.columnBlock;
    SetSelection(remembered.firstLine, remembered.firstColumn, remembered.lastLine, remembered.lastColumn, true,
                 rememberedAtStart);
    RememberCaretColumn();
    return replaced;
}

bool SourceEditor::CanRepeatLastFind() const {
    const FindState& state = GetFindState();
    // RepeatLastFind relies on the history check, since it takes the list's first entry without
    // looking again.
    return state.lastFindMode != FIND_MODE_NONE && !state.findHistory.isEmpty();
}

bool SourceEditor::RepeatLastFind() {
    if (!CanRepeatLastFind())
        return false;
    const FindState& state = GetFindState();
    const QString pattern = state.findHistory.first();
    const unsigned options = state.findOptions;
    // Find and replace keep separate option bits in the same word; a repeated replace goes down
    // whatever FIND_UP says.
    if (state.lastFindMode == FIND_MODE_FIND)
        return FindNext(pattern, options & FIND_UP, options & FIND_WHOLE_WORD, options & FIND_MATCH_CASE, false);
    return ReplaceAndFindNext(pattern, state.replaceText, options & REPLACE_WHOLE_WORD, options & REPLACE_MATCH_CASE);
}

void SourceEditor::CompleteWord() {
    if (IsReadOnly() || selection_.columnBlock)
        return;
    const std::vector<QString>& keywords = KeywordsOf(document_.GetDocType());
    const TextRange range = GetWordRange(caretLine_, caretColumn_);
    if (keywords.empty() || range.IsEmpty())
        return;
    const QString word = document_.GetRangeText(range);
    const QString& stored = document_.GetCompletionPrefix();
    // While the word still begins with the stored prefix, that prefix picks the candidates, so
    // repeated calls can move through them. In a Refal text with "e" stored, ENTRY is followed by
    // EXTRN, END and EMPTY, then by ENTRY again. With ENTRY itself as the prefix there would be no
    // other candidate.
    const QString prefix = !stored.isEmpty() && word.startsWith(stored, Qt::CaseInsensitive) ? stored : word;
    // The keyword after the one the word is, in the table's order; failing
    // that, the first one that differs from the word.
    const QString* choice = nullptr;
    const QString* firstOther = nullptr;
    bool current = false;
    for (const QString& keyword : keywords) {
        if (!keyword.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        if (current) {
            choice = &keyword;
            break;
        }
        const bool same = keyword.compare(word, Qt::CaseInsensitive) == 0;
        current = same;
        if (!same && !firstOther)
            firstOther = &keyword;
    }
    if (!choice)
        choice = firstOther;
    // Nothing is left to offer when no keyword has the prefix, or when the word is the sole one
    // that has it.
    if (!choice)
        return;
    EditRange(range, *choice, EDIT_COMPLETE_WORD);
    AfterEdit();
}
