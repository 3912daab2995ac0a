#pragma once
// Conversion between the code pages the environment reads and writes and the
// 16-bit text it keeps in memory. The 8-bit pages use our own tables, so that
// every byte decodes to a character of its own and encodes back to the same
// byte; a character that a page cannot hold is reported, never replaced.
#include <QByteArray>
#include <QString>
#include <QStringView>

// Code page numbers as the environment stores them. 0 and 1 stand for the
// system's ANSI and OEM pages, which are 1251 and 866 here.
enum : unsigned {
    CP_ACP = 0,
    CP_OEMCP = 1,
    CP_OEM_866 = 866,
    CP_ANSI_1251 = 1251,
    CP_UTF16 = 1200,
    CP_UTF16_BE = 1201,
    CP_KOI8_R = 20866,
    CP_ISO_8859_5 = 28595,
    CP_UTF8 = 65001,
};

// True for every code page the converters below know.
bool IsKnownCodePage(unsigned codePage);
// The page a code page number stands for: 0 gives 1251 and 1 gives 866;
// every other known number stands for itself; an unknown one gives 1251.
unsigned ResolveCodePage(unsigned codePage);
bool IsUtf16CodePage(unsigned codePage);
// Bytes one character can take at most in the code page (for buffer sizes).
int MaxBytesPerChar(unsigned codePage);

// Bytes to text. 8-bit pages map every byte; UTF-16 copies the units (an odd
// last byte is ignored); UTF-8 decodes standard sequences and keeps each byte
// of a malformed one as the lone surrogate U+DC80..U+DCFF, which
// EncodeText writes back as that byte, so no file loses a byte by a load.
QString DecodeText(unsigned codePage, const char* bytes, qsizetype count);
inline QString DecodeText(unsigned codePage, const QByteArray& bytes) {
    return DecodeText(codePage, bytes.constData(), bytes.size());
}
// Appends the decoded bytes to `out` (for line readers that reuse a buffer).
void DecodeTextInto(unsigned codePage, const char* bytes, qsizetype count, QString& out);

// Text to bytes, appended to `out`. Returns false when a character cannot be
// held by the code page; then `out` is left as it was and, when given,
// `unencodableAt` receives the index of the first such character.
bool EncodeText(unsigned codePage, QStringView text, QByteArray& out, qsizetype* unencodableAt = nullptr);
// Index of the first character the code page cannot hold, or -1.
qsizetype FindUnencodable(unsigned codePage, QStringView text);
