#pragma once
// The encodings of text files and pipes: numbering, code pages, detection from
// the first bytes, conversion between a code page and 16-bit text, the line
// readers (8-bit and UTF-16, with quoted fields that may span lines for table
// files), the string writers and the routine that makes line breaks uniform.
#include <QString>
#include <cstdint>

#include "platform/Archive.h"
#include "platform/Text.h"

// The encoding index every document keeps.
enum : int {
    ENCODING_AUTO = -1,
    ENCODING_ANSI = 0,
    ENCODING_OEM = 1,
    ENCODING_ISO = 2,
    ENCODING_KOI8R = 3,
    ENCODING_UTF8 = 4,
    ENCODING_UTF16 = 5,
    ENCODING_UTF16BE = 6,
};

// The whole break that ended a line, so that a file can be written back with
// the breaks it had.
enum class LineBreak { None, CR, LF, CRLF, LFCR };

// The bytes of a line break (None gives CR LF, the environment's default).
const char* LineBreakBytes(LineBreak lineBreak);

// 1..6 as in the encoding table; every other index, -1 included, gives 0.
unsigned CodePageFromEncoding(int encoding);

// 5 for a file that starts FF FE, 6 for FE FF, 4 for EF BB BF; 4 also for
// well-formed UTF-8 with at least one byte above 0x7F (judged on the first
// kDetectBytes), as texts are kept on Linux; else 1 when any of its first
// 1,024 bytes lies in 0x80..0xBF other than 0xB8, 0 otherwise. Called before
// anything has been read through the archive; reads nothing.
int DetectEncoding(Archive& archive);
// `complete` false: the bytes are only the start of the file, and a UTF-8
// sequence that their end cuts off does not count against it.
int DetectEncodingOfBytes(const QByteArray& firstBytes, bool complete = true);
constexpr int kDetectBytes = 64 * 1024;

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF); with `complete` false a sequence cut off at the
// end is taken as well-formed.
bool IsWellFormedUtf8(const char* bytes, qsizetype count, bool complete = true);

// A file with a NUL byte in its first kBinaryProbeBytes is no text but a
// binary file (UTF-16, whose characters hold NUL bytes, aside).
constexpr int kBinaryProbeBytes = 4096;
bool HasNulByte(const QByteArray& firstBytes);

// Converts srcBytes bytes (< 0: up to a terminating zero) into dst with a
// terminating zero. All or nothing: a result that does not fit leaves dst
// empty. False only when dstChars < 1.
bool ConvertToWide(unsigned codePage, const void* src, char16_t* dst, int dstChars, int srcBytes);
// Converts srcChars characters (< 0: up to a terminating zero) into dst with a
// terminating zero. All or nothing: a result that does not fit, or a character
// the code page cannot hold, leaves dst empty and the latter gives false.
bool ConvertFromWide(unsigned codePage, const char16_t* src, char* dst, int dstBytes, int srcChars);

// Reads the next line without its break. Returns false at the end of the
// file. `lineEnd` is the CR or LF that ended the line, 0 when the file ended
// it; after the final false it still tells whether the text ended with a
// break. `bytes` counts the bytes kept (neither mark nor break). With a
// non-zero `quote`, quoted fields may hold line breaks. `lineBreak`, when
// given, receives the whole break (CR LF and LF CR are one break each).
// A byte-order mark is skipped only at the start of the file. With
// `maxBytes` of 0 or more, a line that keeps more bytes stops the reading
// with ArchiveError::BadLength.
bool ReadTextLine(Archive& archive, unsigned codePage, QString& line, char& lineEnd, int& bytes, char quote,
                  LineBreak* lineBreak = nullptr, qsizetype maxBytes = -1);
bool ReadUtf16Line(Archive& archive, QString& line, char& lineEnd, int& bytes, char quote, bool bigEndian,
                   LineBreak* lineBreak = nullptr, qsizetype maxBytes = -1);
// The next 16-bit unit; ArchiveError::EndOfFile when fewer than 2 bytes are left.
uint16_t ReadUtf16Unit(Archive& archive, bool bigEndian);

// Writes the text in the code page with no terminator, break or mark. A
// character the code page cannot hold writes nothing and gives false with its
// index in `unencodableAt`.
bool WriteTextString(Archive& archive, unsigned codePage, const QString& text, qsizetype* unencodableAt = nullptr);
// Writes the bytes of a zero-terminated 8-bit string.
void WriteArchiveText(Archive& archive, const char* text);

// Rewrites every line break (CR, LF, CR LF, LF CR) as CR LF; returns the
// number of lines.
int UnifyLineBreaks(QString& text);
