/*
 * Stores a text as a growable table of pointers to line records, where a null pointer stands for
 * an empty line. The table owns the records, and the editing methods allocate and free them so
 * that each slot below count_ is either valid or null. They also keep the widest-line cache right
 * or mark it unknown, and then GetWidestLineWidth measures again. Load fills the table through
 * AddLine and notes the file's layout, which Save follows when it writes the lines back.
 */
#include "editors/FileLines.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "editors/EditorOptions.h"
#include "editors/ProgressMeter.h"
#include "platform/Archive.h"

namespace {

FileLine* AllocateLine(int capacity) {
    // The header, the characters and one spare unit in one block.
    const size_t size = sizeof(FileLine) + (static_cast<size_t>(capacity) + 1) * sizeof(char16_t);
    auto* line = static_cast<FileLine*>(std::malloc(size));
    if (!line)
        throw std::bad_alloc();
    line->length = 0;
    line->capacity = capacity;
    return line;
}

QString DescribeUnencodable(int line, int column, char16_t character) {
    const QString code = QString::number(character, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("Line %1, column %2: the character U+%3 cannot be written in this encoding")
        .arg(line + 1)
        .arg(column + 1)
        .arg(code);
}

}  // namespace

EncodingError::EncodingError(int line, int column, char16_t character)
    : ArchiveError(BadValue, DescribeUnencodable(line, column, character)),
      line_(line),
      column_(column),
      character_(character) {}

CFileLines::~CFileLines() { SetLineCount(0); }

int CFileLines::GetLineLength(int line) const {
    const FileLine* record = lines_[line];
    return record ? record->length : 0;
}

int CFileLines::GetLineCapacity(int line) const {
    const FileLine* record = lines_[line];
    return record ? record->capacity : 0;
}

QStringView CFileLines::GetLineView(int line) const {
    const FileLine* record = lines_[line];
    if (!record)
        return QStringView();
    return QStringView(record->Text(), record->length);
}

QString CFileLines::GetLine(int line) const { return GetLineView(line).toString(); }

QByteArray CFileLines::GetLineEncoded(int line, unsigned codePage, qsizetype* unencodableAt) const {
    QByteArray bytes;
    EncodeText(codePage, GetLineView(line), bytes, unencodableAt);
    return bytes;
}

// realloc leaves the old table intact when it fails, so lines_ is replaced only after the check.
// Slots gained here hold garbage until the caller clears them.
void CFileLines::Reallocate(int capacity) {
    void* table = std::realloc(lines_, static_cast<size_t>(capacity) * sizeof(FileLine*));
    if (!table)
        throw std::bad_alloc();
    lines_ = static_cast<FileLine**>(table);
    capacity_ = capacity;
}

void CFileLines::SetLineCount(int count) {
    assert(count >= 0 && "a negative line count");
    if (count == 0) {
        for (int i = 0; i < count_; ++i)
            std::free(lines_[i]);
        std::free(lines_);
        lines_ = nullptr;
        count_ = capacity_ = 0;
        ForgetWidest();
        return;
    }
    const int step = GrowthStep(count_);
    if (!lines_) {
        Reallocate(count + step);
        std::memset(lines_, 0, static_cast<size_t>(count) * sizeof(FileLine*));
        count_ = count;
        widestWidth_ = 0;
        widestLine_ = 0;
        return;
    }
    for (int i = count; i < count_; ++i)
        std::free(lines_[i]);
    // The table moves only when it is too small or more than two steps too big, so most
    // single-line edits leave it alone. Going from 11 lines to 12 with a capacity of 11 makes it
    // 12 + 10 = 22.
    if (count > capacity_ || count < capacity_ - 2 * step)
        Reallocate(count + step);
    // Slots past count_ may be fresh from realloc or still hold pointers freed by an earlier
    // truncation.
    if (count > count_)
        std::memset(lines_ + count_, 0, static_cast<size_t>(count - count_) * sizeof(FileLine*));
    count_ = count;
    if (widestLine_ >= count_)
        ForgetWidest();
}

// The text must not be a view of this same line, whose record may be freed before the characters
// are copied.
int CFileLines::SetLine(int line, QStringView text) {
    assert(line >= 0 && line < count_ && "SetLine outside the text");
    const int length = static_cast<int>(text.size());
    FileLine*& record = lines_[line];
    const int capacity = record ? record->capacity : 0;
    // A record is kept while the text fits and leaves at most 20 characters unused. A text of 5
    // gets a capacity of 15; one of 16 then needs a new record of 26, which serves down to a
    // length of 6.
    if (capacity < length || length < capacity - 20) {
        std::free(record);
        record = nullptr;
    }
    if (!record && length > 0)
        record = AllocateLine(length + 10);
    if (record) {
        record->length = length;
        std::memcpy(record->Text(), text.utf16(), static_cast<size_t>(length) * sizeof(char16_t));
    }

    // A sole line is the widest whatever its width, so this also makes an unknown cache known
    // again.
    if (count_ == 1) {
        widestWidth_ = GetColumn(line, -1);
        widestLine_ = line;
        return widestWidth_;
    }
    if (widestLine_ < 0)
        return -1;
    const int width = GetColumn(line, -1);
    if (width > widestWidth_) {
        widestWidth_ = width;
        widestLine_ = line;
    } else if (line == widestLine_ && width < widestWidth_) {
        // Once the widest line shrinks, another may be wider, and only measuring them all would
        // tell.
        ForgetWidest();
    }
    return width;
}

int CFileLines::AddLine(QStringView text) {
    SetLineCount(count_ + 1);
    SetLine(count_ - 1, text);
    return count_ - 1;
}

void CFileLines::InsertLines(int at, QStringView text, int count) {
    if (count <= 0)
        return;
    if (at >= count_) {
        SetLineCount(at + count);
    } else {
        const int newCount = count_ + count;
        const int step = GrowthStep(count_);
        if (newCount > capacity_ || newCount < capacity_ - 2 * step)
            Reallocate(newCount + step);
        std::memmove(lines_ + at + count, lines_ + at, static_cast<size_t>(count_ - at) * sizeof(FileLine*));
        std::memset(lines_ + at, 0, static_cast<size_t>(count) * sizeof(FileLine*));
        if (widestLine_ >= at)
            widestLine_ += count;
        count_ = newCount;
    }
    if (text.isEmpty())
        return;
    for (int i = at; i < at + count; ++i)
        SetLine(i, text);
}

void CFileLines::RemoveLines(int first, int count) {
    if (count <= 0)
        return;
    assert(first >= 0 && first + count <= count_ && "RemoveLines outside the text");
    if (first + count == count_) {
        SetLineCount(count_ - count);
        return;
    }
    for (int i = first; i < first + count; ++i)
        std::free(lines_[i]);
    std::memmove(lines_ + first, lines_ + first + count,
                 static_cast<size_t>(count_ - first - count) * sizeof(FileLine*));
    const int newCount = count_ - count;
    const int step = GrowthStep(count_);
    if (newCount < capacity_ - 2 * step)
        Reallocate(newCount + step);
    count_ = newCount;
    if (widestLine_ >= first) {
        if (widestLine_ < first + count)
            ForgetWidest();
        else
            widestLine_ -= count;
    }
}

int CFileLines::GetColumn(int line, int chars) const {
    const QStringView text = GetLineView(line);
    const int length = static_cast<int>(text.size());
    if (chars < 0)
        chars = length;
    // Characters beyond the text count one column each; so does every one
    // before the first tab, which most lines lack.
    const int end = std::min(chars, length);
    const qsizetype firstTab = text.first(end).indexOf(QLatin1Char('\t'));
    if (firstTab < 0)
        return chars;
    const int tabSize = GetTabSize();
    // Each tab leads to the next multiple of the tab size. With size 4, "ab\tc" has its tab at
    // column 2, which leads to 4, and c ends at 5; asking for 6 characters adds 2 for the places
    // past the end, giving 7.
    int column = static_cast<int>(firstTab);
    for (int i = column; i < end; ++i) {
        if (text[i] == QLatin1Char('\t'))
            column += tabSize - column % tabSize;
        else
            ++column;
    }
    return column + (chars - end);
}

int CFileLines::GetWidestLineWidth() {
    if (widestWidth_ >= 0)
        return widestWidth_;
    int best = -1;
    int bestLine = -1;
    // Only a greater width replaces the best, so the last of equally wide lines is kept. Starting
    // from -1 lets an empty line count, and a table without lines returns 0 with the cache still
    // unknown.
    for (int i = count_ - 1; i >= 0; --i) {
        const int width = GetColumn(i, -1);
        if (width > best) {
            best = width;
            bestLine = i;
        }
    }
    if (bestLine < 0)
        return 0;
    widestWidth_ = best;
    widestLine_ = bestLine;
    return best;
}

void CFileLines::Load(Archive& archive, unsigned codePage, const ProgressFunction& progress) {
    ProgressMeter meter(progress);
    SetLineCount(0);
    const unsigned page = ResolveCodePage(codePage);
    TextFileLayout layout;
    if (page == CP_UTF8)
        layout.byteOrderMark = archive.Peek(3) == "\xEF\xBB\xBF";
    else if (page == CP_UTF16)
        layout.byteOrderMark = archive.Peek(2) == "\xFF\xFE";
    else if (page == CP_UTF16_BE)
        layout.byteOrderMark = archive.Peek(2) == "\xFE\xFF";
    layout.lineBreak = LineBreak::None;

    QString line;
    char lineEnd = 0;
    int bytes = 0;
    LineBreak lineBreak = LineBreak::None;
    while (ReadTextLine(archive, page, line, lineEnd, bytes, 0, &lineBreak)) {
        AddLine(line);
        if (layout.lineBreak == LineBreak::None)
            layout.lineBreak = lineBreak;
        meter.Update(archive.GetPosition(), archive.GetLength());
    }
    // A text that ends with a break has an empty last line; so has an empty file.
    if (lineEnd != 0 || count_ == 0)
        AddLine(QStringView());
    // A text of one line breaks the lines it gets as new texts do.
    if (layout.lineBreak == LineBreak::None)
        layout.lineBreak = TextFileLayout().lineBreak;
    // Set only after the last read, so a read error leaves the previous layout in place.
    layout_ = layout;
}

void CFileLines::Save(Archive& archive, unsigned codePage, const ProgressFunction& progress) const {
    ProgressMeter meter(progress);
    const unsigned page = ResolveCodePage(codePage);
    if (layout_.byteOrderMark) {
        if (page == CP_UTF16)
            archive.Write("\xFF\xFE", 2);
        else if (page == CP_UTF16_BE)
            archive.Write("\xFE\xFF", 2);
        else if (page == CP_UTF8)
            archive.Write("\xEF\xBB\xBF", 3);
    }
    QByteArray separator;
    EncodeText(page, QString::fromLatin1(LineBreakBytes(layout_.lineBreak)), separator);
    QByteArray bytes;
    for (int i = 0; i < count_; ++i) {
        // The break goes before every line but the first, so none is added at the end: "a" and an
        // empty line give "a" and one break, which Load turns into two lines again.
        if (i > 0)
            archive.Write(separator);
        bytes.resize(0);
        qsizetype bad = -1;
        const QStringView text = GetLineView(i);
        if (!EncodeText(page, text, bytes, &bad))
            throw EncodingError(i, static_cast<int>(bad), text[bad].unicode());
        archive.Write(bytes);
        meter.Update(i, count_);
    }
}

void CFileLines::Serialize(Archive& archive, unsigned codePage, const ProgressFunction& progress) {
    if (archive.IsLoading())
        Load(archive, codePage, progress);
    else
        Save(archive, codePage, progress);
}
