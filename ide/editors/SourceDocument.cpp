/*
 * Holds a text as a list of lines and loads, edits, compares and saves it. Two arrays run parallel
 * to the lines, one with original line numbers and one with fold flags; either may be empty or
 * shorter than the text, so they are bounds-checked before use. A range edit goes through
 * ReplaceRange, which moves the lines, both arrays and the lexer states together and drops the
 * cached count of shown lines. Loading goes through Serialize, which picks the encoding and
 * decides whether the file is binary; saving uses a layout that follows the encoding, and a
 * finished save moves the saved point in the undo history.
 */
#include "editors/SourceDocument.h"

#include <QBuffer>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "editors/EditorOptions.h"
#include "editors/ProgressMeter.h"
#include "editors/SyntaxColouring.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/UserPrompts.h"

namespace {

// Joins and splits lines throughout this code. Text passed in must use this pair: a lone "\n" does
// not split a line and stays inside it.
const QString kLineBreak = QStringLiteral("\r\n");

// The kind is a value held in several bits, not a set of flags, so it has to be masked out and
// compared as a whole.
uint8_t FoldKindOf(uint8_t flags) { return flags & LINE_FOLD_KIND; }
bool IsFoldMember(uint8_t flags) {
    const uint8_t kind = FoldKindOf(flags);
    return kind == FOLD_MEMBER || kind == FOLD_LAST_MEMBER;
}

// The characters from `start` up to `end` of a line, both clamped to it.
QString LinePiece(const QString& text, int start, int end) {
    // A column block can lie wholly to the right of a short line: with 6 characters, 10 to 14
    // clamps to 6 to 6 and gives an empty piece.
    const int length = static_cast<int>(text.size());
    start = std::min(start, length);
    end = std::clamp(end, start, length);
    return text.mid(start, end - start);
}

}  // namespace

// The base class starts out read-only, so a new text has to be made writable here.
CSourceDocument::CSourceDocument() {
    SetReadOnly(false);
    // A new text is UTF-8, as texts are kept on Linux.
    SetEncoding(ENCODING_UTF8);
    // Leaves the document with one empty line and the type for plain text. The call is qualified
    // because a virtual call in a constructor does not reach a derived class anyway.
    CSourceDocument::DeleteContents();
}

CSourceDocument::~CSourceDocument() = default;

void CSourceDocument::ResetText() {
    originalLines_.clear();
    lineFlags_.clear();
    lines_.SetLineCount(0);
    lines_.AddLine(QStringView());
    lines_.SetLayout(TextFileLayout());
    undo_.clear();
    redo_.clear();
    lastApplied_ = Applied::None;
    shownCount_ = -1;
    ResetLexStates();
}

void CSourceDocument::DeleteContents() {
    ResetText();
    SetDocTypeField(DOCTYPE_TEXT);
}

int CSourceDocument::SetDocType(int type) {
    const int previous = GetDocType();
    // A document without a path is judged by its title. The automatic type is resolved here and
    // never stored.
    if (type == DOCTYPE_AUTO)
        type = DocumentTypeFromName(GetPathName().isEmpty() ? GetTitle() : GetPathName());
    SetDocTypeField(type);
    // Lexer states belong to the language they were computed for, so a new type makes them all
    // stale.
    ResetLexStates();
    if (type == DOCTYPE_OUTPUT) {
        SetTitle(QStringLiteral("Output"));
        SetReadOnly(true);
        SetEncoding(ENCODING_UTF8);
    }
    UpdateFrameIcon();
    UpdateAllViews(nullptr, HINT_COLOURING);
    return previous;
}

// Reaches the views attached at the moment of the call. A .hin file shares its document type with
// other files, so the path decides between the two icons.
void CSourceDocument::UpdateFrameIcon() {
    int icon = 286;
    switch (GetDocType()) {
    case DOCTYPE_VELIX: icon = GetPathName().endsWith(QLatin1String(".hin"), Qt::CaseInsensitive) ? 154 : 129; break;
    case DOCTYPE_OUTPUT: icon = 155; break;
    case DOCTYPE_FORTRAN: icon = 284; break;
    case DOCTYPE_C: icon = 285; break;
    default: break;
    }
    for (DocumentView* view : GetViews())
        view->SetFrameIcon(icon);
}

// PrepareLines runs first because a line's text may not have arrived yet. GetText skips that step
// and returns the lines as they are stored.
QString CSourceDocument::GetLineText(int line) {
    PrepareLines(line, 1);
    return lines_.GetLine(line);
}

QString CSourceDocument::GetText() const {
    QString text;
    for (int i = 0; i < lines_.GetLineCount(); ++i) {
        if (i > 0)
            text += kLineBreak;
        text += lines_.GetLineView(i);
    }
    return text;
}

// Returns a range that lies inside the text and runs forwards. The lines are clamped first, as the
// column limits depend on which line each end falls on, and the ends are swapped before the
// columns are clamped so that each column is checked against its own line.
TextRange CSourceDocument::ClampRange(const TextRange& range) const {
    TextRange clamped = range;
    const int lastLine = lines_.GetLineCount() - 1;
    clamped.firstLine = std::clamp(range.firstLine, 0, lastLine);
    clamped.lastLine = std::clamp(range.lastLine, 0, lastLine);
    if (clamped.lastLine < clamped.firstLine ||
        (clamped.lastLine == clamped.firstLine && clamped.lastColumn < clamped.firstColumn)) {
        std::swap(clamped.firstLine, clamped.lastLine);
        std::swap(clamped.firstColumn, clamped.lastColumn);
    }
    clamped.firstColumn = std::clamp(clamped.firstColumn, 0, lines_.GetLineLength(clamped.firstLine));
    clamped.lastColumn = std::clamp(clamped.lastColumn, 0, lines_.GetLineLength(clamped.lastLine));
    return clamped;
}

QString CSourceDocument::GetRangeText(const TextRange& range) {
    if (range.IsEmpty())
        return QString();
    const int lastLine = std::min(range.lastLine, lines_.GetLineCount() - 1);
    const bool block = range.columnBlock && range.SpansLines();
    // A block takes the same screen columns on every line, whichever way
    // it was drawn.
    int left = 0;
    // These are display columns, with tabs expanded, not character indexes; each line turns them
    // back into its own indexes below.
    int right = 0;
    if (block) {
        left = lines_.GetColumn(range.firstLine, range.firstColumn);
        right = lines_.GetColumn(range.lastLine, range.lastColumn);
        if (left > right)
            std::swap(left, right);
    }
    QString text;
    for (int line = range.firstLine; line <= lastLine; ++line) {
        const QString lineText = GetLineText(line);
        int start = line == range.firstLine ? range.firstColumn : 0;
        int end = line == range.lastLine ? range.lastColumn : static_cast<int>(lineText.size());
        if (block) {
            // Extending past the end of the line keeps both edges in order on short lines;
            // LinePiece then cuts them to the text that exists.
            start = CharIndexAtColumn(line, left, true);
            end = CharIndexAtColumn(line, right, true);
        }
        if (line > range.firstLine)
            text += kLineBreak;
        text += LinePiece(lineText, start, end);
    }
    return text;
}

// Joins what stays of the first and last lines around the new text, then splits the whole at line
// breaks. For "abcdef" with columns 2 to 4 replaced by "X", a break and "Y", the joined text gives
// "abX" and "Yef", and the result ends on the second line at column 1. It neither records an undo
// step nor sets the modified flag; that is left to the caller.
void CSourceDocument::ReplaceRange(const TextRange& requested, const QString& text, TextRange& result) {
    const TextRange range = ClampRange(requested);
    result = range;
    const QString firstText = lines_.GetLine(range.firstLine);
    const QString lastText = range.SpansLines() ? lines_.GetLine(range.lastLine) : firstText;
    const QString completed = firstText.left(range.firstColumn) + text + lastText.mid(range.lastColumn);
    // The number of characters kept after the range, measured before the lines change. Taking it
    // from the length of the last new line gives the column where the inserted text ends: 3 - 2 =
    // 1 in the example above.
    const int tail = static_cast<int>(lastText.size()) - range.lastColumn;

    // The first line stays and takes the joined text, so only the lines after it are removed.
    if (range.SpansLines()) {
        const int first = range.firstLine + 1;
        const int count = range.lastLine - range.firstLine;
        lines_.RemoveLines(first, count);
        // The arrays may end before the removed lines do, so only the part that exists is erased.
        auto eraseReach = [first, count](auto& array) {
            const int size = static_cast<int>(array.size());
            if (first < size)
                array.erase(array.begin() + first, array.begin() + std::min(first + count, size));
        };
        eraseReach(originalLines_);
        eraseReach(lineFlags_);
    }

    const QStringList pieces = completed.split(kLineBreak);
    const int added = static_cast<int>(pieces.size()) - 1;
    lines_.SetLine(range.firstLine, pieces.front());
    if (added > 0) {
        const int at = range.firstLine + 1;
        lines_.InsertLines(at, QStringView(), added);
        for (int i = 1; i <= added; ++i)
            lines_.SetLine(range.firstLine + i, pieces[i]);
        // Inserted lines have no original number and get -1. An array that ends before this point
        // is left alone, since the entries in between would be missing.
        if (at <= static_cast<int>(originalLines_.size()))
            originalLines_.insert(originalLines_.begin() + at, added, -1);
        if (at <= static_cast<int>(lineFlags_.size())) {
            // Lines typed inside a fold join it.
            const uint8_t before = lineFlags_[at - 1];
            uint8_t flags = LINE_FINAL;
            if (FoldKindOf(before) != FOLD_NONE)
                flags |= FOLD_MEMBER | (before & LINE_HIDDEN);
            lineFlags_.insert(lineFlags_.begin() + at, added, flags);
        }
    }
    // The arrays have their final size from here on, which RepairFoldAfter needs because it looks
    // at the line after the edit.
    const int lastNew = range.firstLine + added;
    lexStates_.OnReplace(range.firstLine, range.lastLine, lastNew);
    RepairFoldAfter(lastNew);
    result.lastLine = lastNew;
    result.lastColumn = static_cast<int>(pieces.back().size()) - tail;
    shownCount_ = -1;
    if (range.SpansLines() || added > 0)
        OnLinesChanged(range, result);
}

// Mends the fold at the seam between the last edited line and the one after it. A member no longer
// followed by another becomes the last one; members whose head was deleted get the first of them
// as their new head. The other flags, the hidden one included, stay as they are.
void CSourceDocument::RepairFoldAfter(int line) {
    const int size = static_cast<int>(lineFlags_.size());
    if (line >= size)
        return;
    const bool nextIsMember = line + 1 < size && IsFoldMember(lineFlags_[line + 1]);
    uint8_t& flags = lineFlags_[line];
    if (FoldKindOf(flags) == FOLD_MEMBER && !nextIsMember)
        flags = (flags & ~LINE_FOLD_KIND) | FOLD_LAST_MEMBER;
    else if (FoldKindOf(flags) == FOLD_NONE && nextIsMember)
        lineFlags_[line + 1] = (lineFlags_[line + 1] & ~LINE_FOLD_KIND) | FOLD_HEAD;
}

// Turns a display column into a character index. Past the end of the line it gives the length, or
// with `extend` an index beyond it: for 3 plain characters and column 7, 3 or 7.
int CSourceDocument::CharIndexAtColumn(int line, int column, bool extend) const {
    const QStringView text = lines_.GetLineView(line);
    const int length = static_cast<int>(text.size());
    const int tabSize = GetTabSize();
    int start = 0;  // display column where character i starts
    for (int i = 0; i < length; ++i) {
        if (start >= column)
            return i;
        const bool tab = text[i] == QLatin1Char('\t');
        const int next = tab ? start + tabSize - start % tabSize : start + 1;
        // With tabs of 4 and a tab starting at column 0, column 1 goes to the tab's left edge (2 *
        // 3 > 4), while column 2, halfway, goes to the right one.
        if (next > column) {
            // The column lies inside the tab's span: the nearer boundary.
            return 2 * (next - column) > next - start ? i : i + 1;
        }
        start = next;
    }
    if (!extend || column <= start)
        return length;
    return length + column - start;
}

bool CSourceDocument::IsInRange(const TextRange& range, int line, int column) const {
    if (range.IsEmpty())
        return false;
    // Both ends count as inside: a range from column 2 to 5 contains 2 and 5.
    if (!range.SpansLines())
        return line == range.firstLine && range.firstColumn <= column && column <= range.lastColumn;
    if (line < range.firstLine || (line == range.firstLine && column < range.firstColumn))
        return false;
    if (line > range.lastLine || (line == range.lastLine && column > range.lastColumn))
        return false;
    if (!range.columnBlock)
        return true;
    const int first = lines_.GetColumn(range.firstLine, range.firstColumn);
    const int last = lines_.GetColumn(range.lastLine, range.lastColumn);
    const int here = lines_.GetColumn(line, column);
    return std::min(first, last) <= here && here <= std::max(first, last);
}

// The lexer states are reset as well, because GetLexState skips lines whose flags lack LINE_FINAL,
// so new flags can change the result of the scan.
void CSourceDocument::SetLineFlags(std::vector<uint8_t> lineFlags) {
    lineFlags_ = std::move(lineFlags);
    shownCount_ = -1;
    ResetLexStates();
}

void CSourceDocument::ResetLexStates() { lexStates_.Reset(lines_.GetLineCount()); }

int CSourceDocument::GetLexState(int line) {
    const int type = GetDocType();
    if (!CarriesState(type))
        return LEX_PLAIN;
    // States do not depend on how far tabs reach, so the scan expands each
    // to one blank.
    return lexStates_.StateAt(line, [this, type](int at, int state) {
        // The state passes through unchanged, as there is nothing to scan until the text arrives.
        if (at < static_cast<int>(lineFlags_.size()) && !(lineFlags_[at] & LINE_FINAL))
            return state;  // a remote line without its text yet
        MakeDisplayText(lines_.GetLineView(at), 1, lexBuffer_);
        return LexLine(type, lexBuffer_, state, nullptr);
    });
}

// Searches outwards from the number in both directions at once. A line that was deleted is found
// missing only after the whole array has been scanned, and gives -1, as does a document without
// original numbers.
int CSourceDocument::FindLineByOriginal(int originalLine) const {
    const int size = static_cast<int>(originalLines_.size());
    if (size == 0)
        return -1;
    // An entry is at most its own index, so the match usually lies at or
    // just above the number itself.
    int up = std::clamp(originalLine, 0, size);
    int down = up - 1;
    while (up < size || down >= 0) {
        if (up < size && originalLines_[up] == originalLine)
            return up;
        if (down >= 0 && originalLines_[down] == originalLine)
            return down;
        ++up;
        --down;
    }
    return -1;
}

// Lines beyond the flags belong to no fold and are shown. The head of a collapsed fold carries
// LINE_HIDDEN like its members but stays visible, standing for the whole fold.
bool CSourceDocument::IsLineShown(int line) const {
    if (line < 0 || line >= static_cast<int>(lineFlags_.size()))
        return true;
    const uint8_t flags = lineFlags_[line];
    return !(flags & LINE_HIDDEN) || FoldKindOf(flags) == FOLD_HEAD;
}

// Counted on demand and cached; -1 asks for a new count. Code that changes the fold flags or the
// number of lines has to set it back to -1.
int CSourceDocument::GetShownLineCount() {
    if (lineFlags_.empty())
        return lines_.GetLineCount();
    if (shownCount_ < 0) {
        shownCount_ = 0;
        for (int line = 0; line < lines_.GetLineCount(); ++line)
            shownCount_ += IsLineShown(line) ? 1 : 0;
    }
    return shownCount_;
}

// Moves by `delta` shown lines, passing over hidden ones without counting them. With folds,
// running off the text gives -1 at the top and the line count at the bottom; without folds the sum
// is returned unclamped.
int CSourceDocument::StepShownLines(int line, int delta) const {
    if (lineFlags_.empty())
        return line + delta;
    const int direction = delta < 0 ? -1 : 1;
    const int wanted = std::abs(delta);
    const int count = lines_.GetLineCount();
    for (int passed = 0; passed < wanted;) {
        line += direction;
        if (line < 0)
            return -1;
        if (line >= count)
            return count;
        if (IsLineShown(line))
            ++passed;
    }
    return line;
}

int CSourceDocument::GetLinesForShown(int n) const {
    if (n <= 0)
        return n;
    int line = 0;
    for (int passed = 0; passed < n; ++line) {
        if (IsLineShown(line))
            ++passed;
    }
    return line;
}

int CSourceDocument::GetShownDelta(int a, int b) const {
    // Without folds every line is shown.
    if (lineFlags_.empty())
        return a - b;
    // Counts the shown lines from the smaller number up to, but not including, the larger; the
    // sign tells whether `a` lies below `b`.
    int shown = 0;
    for (int line = std::min(a, b); line < std::max(a, b); ++line)
        shown += IsLineShown(line) ? 1 : 0;
    return a > b ? shown : -shown;
}

// Works from whichever line of the fold is given: it walks up to the head and then down over the
// members, marking each. Lines outside a fold, and folds already in the wanted state, are left
// alone without notifying the views.
void CSourceDocument::SetFoldExpanded(int line, bool expand) {
    if (line < 0 || line >= static_cast<int>(lineFlags_.size()) || FoldKindOf(lineFlags_[line]) == FOLD_NONE)
        return;
    const bool hidden = lineFlags_[line] & LINE_HIDDEN;
    if (expand != hidden)
        return;  // collapsing needs a shown line, expanding a hidden one
    const auto mark = [this, expand](int at) {
        if (expand)
            lineFlags_[at] &= ~LINE_HIDDEN;
        else
            lineFlags_[at] |= LINE_HIDDEN;
    };
    // Stays -1 when the walk up meets an unfolded line or the top of the text before a head;
    // OnFoldChanged is then not called, though the views are still told.
    int head = -1;
    for (int at = line; at >= 0; --at) {
        const uint8_t kind = FoldKindOf(lineFlags_[at]);
        if (kind == FOLD_NONE)
            break;
        mark(at);
        if (kind == FOLD_HEAD) {
            head = at;
            break;
        }
    }
    for (int at = line + 1; at < static_cast<int>(lineFlags_.size()) && IsFoldMember(lineFlags_[at]); ++at)
        mark(at);
    shownCount_ = -1;
    if (head >= 0)
        OnFoldChanged(head, expand);
    NotifyViews(HINT_FOLDING);
}

// Replaces the whole text as a fresh, unmodified one, so the undo history is lost. Identical text
// returns early and leaves the history and the views untouched.
void CSourceDocument::SetText(const QString& text) {
    if (text == GetText())
        return;
    ResetText();
    SetModifiedFlag(false);
    UpdateTitleMark(false);
    const QStringList pieces = text.split(kLineBreak);
    lines_.SetLine(0, pieces.front());
    for (qsizetype i = 1; i < pieces.size(); ++i)
        lines_.AddLine(pieces[i]);
    ResetLexStates();
    for (DocumentView* view : GetViews())
        view->SetFollowEnd(true);
    NotifyViews(HINT_TEXT_EDITED);
}

// A view whose caret stands at the very end keeps following the text as it grows; one with a
// selection or a caret elsewhere is left alone. This has to be settled before the edit, which
// moves the end.
void CSourceDocument::AppendText(const QString& text, int kind) {
    const int lastLine = lines_.GetLineCount() - 1;
    const TextRange end = TextPosition(lastLine, lines_.GetLineLength(lastLine));
    for (DocumentView* view : GetViews()) {
        const TextRange selection = view->GetSelection();
        if (selection.IsEmpty() && selection.firstLine == end.firstLine && selection.firstColumn == end.firstColumn)
            view->SetFollowEnd(true);
    }
    Edit(end, text, kind);
}

// Compares line by line as the file is read and stops at the first difference, so line ends as
// such are not compared.
bool CSourceDocument::HasChangedOnDisk() {
    return CompareWithFile([this](Archive& archive, ProgressMeter& meter) {
        const unsigned codePage = GetCodePage();
        QString line;
        char lineEnd = 0;
        int bytes = 0;
        int count = 0;
        while (ReadTextLine(archive, codePage, line, lineEnd, bytes, 0)) {
            if (count >= GetLineCount() || line != GetLineText(count))
                return true;
            ++count;
            meter.Update(archive.GetPosition(), archive.GetLength());
        }
        // A file that ends with a break, or an empty one, has an empty last line.
        if (lineEnd != 0 || count == 0) {
            if (count >= GetLineCount() || !GetLineText(count).isEmpty())
                return true;
            ++count;
        }
        // The file may have run out first: equal lines so far still mean a change when the
        // document has more of them.
        return count != GetLineCount();
    });
}

void CSourceDocument::Serialize(Archive& archive) {
    const ProgressFunction report = [this](int percent) { ReportProgress(percent); };
    // A binary document is stored from the bytes kept at load, not from its lines.
    if (archive.IsStoring() && binary_) {
        archive.Write(rawBytes_);
        return;
    }
    if (archive.IsStoring()) {
        // The layout for saving is put in place just for the write and taken back even when it
        // fails. It becomes permanent in OnDocumentSaved, and a saved copy leaves the document's
        // own layout as it was.
        const TextFileLayout kept = lines_.GetLayout();
        lines_.SetLayout(GetSaveLayout());
        try {
            lines_.Save(archive, GetCodePage(), report);
        } catch (...) {
            lines_.SetLayout(kept);
            throw;
        }
        lines_.SetLayout(kept);
        return;
    }
    int encoding = GetOpenEncoding();
    if (encoding == ENCODING_AUTO)
        encoding = DetectEncoding(archive);
    SetEncoding(encoding);
    // Remembers which encoding the loaded layout belongs to, so that GetSaveLayout can tell when
    // the user has since picked another.
    layoutEncoding_ = encoding;
    const bool wasBinary = binary_;
    // UTF-16 is exempt because its ordinary text is full of NUL bytes: "A" is stored as 41 00 in
    // little-endian order.
    binary_ = !IsUtf16CodePage(ResolveCodePage(GetCodePage())) && HasNulByte(archive.Peek(kBinaryProbeBytes));
    rawBytes_.clear();
    if (binary_) {
        // The lines cannot give back the file's bytes (its breaks are of
        // every kind), so the bytes themselves are kept for a copy.
        rawBytes_.resize(archive.BytesLeft());
        archive.ReadExact(rawBytes_.data(), rawBytes_.size());
        // The archive has been read to its end by now, so the lines are loaded from the kept bytes
        // through a second one.
        QBuffer buffer(&rawBytes_);
        buffer.open(QIODevice::ReadOnly);
        Archive bytes(buffer, Archive::Load);
        lines_.Load(bytes, GetCodePage(), report);
        SetReadOnly(true);
    } else {
        lines_.Load(archive, GetCodePage(), report);
        // Lifts only the read-only state that a binary file brought with it; one set for another
        // reason survives a reload.
        if (wasBinary)
            SetReadOnly(false);
    }
    shownCount_ = lines_.GetLineCount();
    ResetLexStates();
}

bool CSourceDocument::OnOpenDocument(const QString& path, int encoding) {
    if (!CSimpleDocument::OnOpenDocument(path, encoding))
        return false;
    // Reloads stay quiet, so the message does not come up again each time the file changes
    // outside.
    if (binary_ && !IsReloading())
        ShowMessageBox(QStringLiteral("File %1\r\nholds NUL bytes: it is a binary file, not a text.\r\n"
                                      "It is opened read-only, and the editor will not write it.")
                           .arg(GetPathName()),
                       MB_OK | MB_ICONEXCLAMATION);
    return true;
}

// While the encoding is the one the file was read in, its byte order mark is kept as found,
// present or not. After a change of encoding, the mark follows the rule for a new text in that
// encoding.
TextFileLayout CSourceDocument::GetSaveLayout() const {
    TextFileLayout layout = lines_.GetLayout();
    if (GetEncoding() != layoutEncoding_)
        layout.byteOrderMark = TextFileLayout::ForNewText(GetEncoding()).byteOrderMark;
    return layout;
}

void CSourceDocument::OnDocumentSaved(bool copy) {
    if (copy)
        return;
    // The layout must be taken before layoutEncoding_ is updated: GetSaveLayout compares the two
    // encodings, and would miss the change if they were already equal.
    lines_.SetLayout(GetSaveLayout());
    layoutEncoding_ = GetEncoding();
    // The saved point: undoing the top of the undo list, or redoing the top
    // of the redo list, leaves the saved text.
    for (UndoRecord& record : undo_)
        record.savedMark = SAVED_NONE;
    for (UndoRecord& record : redo_)
        record.savedMark = SAVED_NONE;
    // The saved text lies between the last record applied and the next one to redo, so each
    // neighbour is marked on the side that faces it. Either list may be empty.
    if (!redo_.empty())
        redo_.back().savedMark = SAVED_BEFORE;
    if (!undo_.empty())
        undo_.back().savedMark = SAVED_AFTER;
}

// Answers for undo and redo from the state of the history; other commands go to the base class.
bool CSourceDocument::UpdateCommand(int id, bool& enabled) const {
    switch (id) {
    case ID_EDIT_UNDO: enabled = CanUndo(); return true;
    case ID_EDIT_REDO: enabled = CanRedo(); return true;
    default: return CSimpleDocument::UpdateCommand(id, enabled);
    }
}
