#pragma once
// The text of one source document: a table of separately allocated lines of
// 16-bit characters without their breaks, so that an edit touches one line.
// Converts display columns through the tab size, caches the width of the
// widest line, and loads and saves itself as a text file in an encoding,
// keeping the byte-order mark and the line break the file had so that an
// unchanged text is written back byte for byte.
#include <QByteArray>
#include <QString>
#include <QStringView>

#include "editors/ProgressMeter.h"
#include "platform/TextEncoding.h"

class Archive;

// One line: length and capacity in characters, then the characters (not
// terminated), all in one heap block.
struct FileLine {
    int length;
    int capacity;
    char16_t* Text() { return reinterpret_cast<char16_t*>(this + 1); }
    const char16_t* Text() const { return reinterpret_cast<const char16_t*>(this + 1); }
};

// How a text file is laid out beyond its lines. A new text is laid out as
// Linux keeps texts: lines broken by LF, no byte-order mark (but in UTF-16,
// which no reader could tell without it); a loaded one keeps the file's.
struct TextFileLayout {
    bool byteOrderMark = false;
    LineBreak lineBreak = LineBreak::LF;

    // The layout of a new text in the encoding.
    static TextFileLayout ForNewText(int encoding) {
        TextFileLayout layout;
        layout.byteOrderMark = encoding == ENCODING_UTF16 || encoding == ENCODING_UTF16BE;
        return layout;
    }
};

// A character the chosen encoding cannot hold stops a save (0-based places).
class EncodingError : public ArchiveError {
public:
    EncodingError(int line, int column, char16_t character);
    int GetLine() const { return line_; }
    int GetColumn() const { return column_; }
    char16_t GetCharacter() const { return character_; }

private:
    int line_;
    int column_;
    char16_t character_;
};

class CFileLines {
public:
    CFileLines() = default;
    ~CFileLines();
    CFileLines(const CFileLines&) = delete;
    CFileLines& operator=(const CFileLines&) = delete;

    int GetLineCount() const { return count_; }
    int GetLineLength(int line) const;
    int GetLineCapacity(int line) const;
    QString GetLine(int line) const;
    // The line's characters without a copy; valid until the line changes.
    QStringView GetLineView(int line) const;
    // The line in an 8-bit code page (UTF-8 included), NUL characters kept.
    // A character the page cannot hold gives an empty result and its column
    // in `unencodableAt`.
    QByteArray GetLineEncoded(int line, unsigned codePage, qsizetype* unencodableAt = nullptr) const;

    // Replaces the text of an existing line; returns its display width, or -1
    // when the widest-line cache is unknown and nothing was measured.
    int SetLine(int line, QStringView text);
    int AddLine(QStringView text);
    // Inserts `count` lines before `at`, each holding `text`; at or past the
    // end the table is first extended with empty lines up to `at`.
    void InsertLines(int at, QStringView text, int count);
    void RemoveLines(int first, int count);
    // Truncates or extends with empty lines; 0 frees everything.
    void SetLineCount(int count);

    // The display column after the first `chars` characters (< 0: the whole
    // line); positions past the end count one column each.
    int GetColumn(int line, int chars) const;
    int GetWidestLineWidth();
    // The cache, for tests: -1 when unknown.
    int GetCachedWidestLine() const { return widestLine_; }
    int GetTableCapacity() const { return capacity_; }

    const TextFileLayout& GetLayout() const { return layout_; }
    void SetLayout(const TextFileLayout& layout) { layout_ = layout; }

    // Loads the whole text in the code page (the reader of the encodings).
    // Read errors propagate as ArchiveError; the lines read so far stay.
    void Load(Archive& archive, unsigned codePage, const ProgressFunction& progress = {});
    // Saves the whole text; EncodingError for a character the page cannot
    // hold, after which the caller discards what was written.
    void Save(Archive& archive, unsigned codePage, const ProgressFunction& progress = {}) const;
    void Serialize(Archive& archive, unsigned codePage, const ProgressFunction& progress = {});

private:
    static int GrowthStep(int count) { return count / 10 > 10 ? count / 10 : 10; }
    void Reallocate(int capacity);
    void ForgetWidest() { widestWidth_ = widestLine_ = -1; }

    FileLine** lines_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    int widestWidth_ = -1;
    int widestLine_ = -1;
    TextFileLayout layout_;
};
