/*
 * Reads text lines from an archive, guesses an encoding from a file's first bytes, and converts
 * text between fixed-size buffers. ReadTextLine hands UTF-16 to ReadUtf16Line, where a break is a
 * whole unit; for other pages it scans the raw bytes and decodes once the end of the line is
 * known. Both readers take CR, LF or a pair of the two in either order as one break, consume it
 * and leave it out of the line. Between calls the place in the text is kept by the archive alone,
 * so lines must be read in order.
 */
#include "platform/TextEncoding.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

namespace {

constexpr unsigned char CR = '\r';
constexpr unsigned char LF = '\n';

bool IsBreak(unsigned c) { return c == CR || c == LF; }

// `paired` means that the other break character followed `first` directly.
LineBreak BreakOf(unsigned first, bool paired) {
    if (first == CR)
        return paired ? LineBreak::CRLF : LineBreak::CR;
    return paired ? LineBreak::LFCR : LineBreak::LF;
}

void Report(LineBreak* out, LineBreak value) {
    if (out)
        *out = value;
}

// Reads one unit; false when the file ends exactly here.
bool TryReadUnit(Archive& archive, bool bigEndian, uint16_t& unit) {
    unsigned char bytes[2];
    // No byte at all is an ordinary end that the caller may accept; a single byte means a damaged
    // file and throws.
    const qint64 got = archive.Read(bytes, 2);
    if (got == 0)
        return false;
    if (got == 1)
        throw ArchiveError(ArchiveError::EndOfFile,
                           QStringLiteral("The file ends in the middle of a UTF-16 character"));
    unit = bigEndian ? uint16_t(bytes[0] << 8 | bytes[1]) : uint16_t(bytes[1] << 8 | bytes[0]);
    return true;
}

[[noreturn]] void LineTooLong(qsizetype maxBytes) {
    throw ArchiveError(ArchiveError::BadLength, QStringLiteral("A line is longer than %1 bytes").arg(maxBytes));
}

int ZeroTerminatedLength(const char* bytes) { return static_cast<int>(std::strlen(bytes)); }

// Looks for two zero bytes at a unit boundary, because one zero byte is common in a unit: "A" is
// 41 00. The input must hold such a terminator.
int ZeroTerminatedUnits(const unsigned char* bytes) {
    int units = 0;
    while (bytes[2 * units] != 0 || bytes[2 * units + 1] != 0)
        ++units;
    return units;
}

}  // namespace

const char* LineBreakBytes(LineBreak lineBreak) {
    switch (lineBreak) {
    case LineBreak::CR: return "\r";
    case LineBreak::LF: return "\n";
    case LineBreak::LFCR: return "\n\r";
    case LineBreak::CRLF:
    // Text that had no break of its own gets CR LF.
    case LineBreak::None: break;
    }
    return "\r\n";
}

unsigned CodePageFromEncoding(int encoding) {
    switch (encoding) {
    case ENCODING_OEM: return CP_OEMCP;
    case ENCODING_ISO: return CP_ISO_8859_5;
    case ENCODING_KOI8R: return CP_KOI8_R;
    case ENCODING_UTF8: return CP_UTF8;
    case ENCODING_UTF16: return CP_UTF16;
    case ENCODING_UTF16BE: return CP_UTF16_BE;
    default: return CP_ACP;
    }
}

// Accepts the same sequences that DecodeUtf8 decodes without escapes. `complete` is false when the
// bytes are only the start of a longer text.
bool IsWellFormedUtf8(const char* text, qsizetype count, bool complete) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    qsizetype i = 0;
    while (i < count) {
        const unsigned lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The continuation bytes a lead byte asks for, and the range the
        // first of them must lie in so that the value is neither overlong,
        // a surrogate nor beyond U+10FFFF.
        int length = 0;
        // The narrowed ranges shut out E0 9F BF (U+07FF, which fits two bytes), ED A0 80 (U+D800)
        // and F4 90 80 80 (U+110000).
        unsigned low = 0x80;
        unsigned high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        for (int k = 1; k <= length; ++k) {
            // A sequence cut off by the end of a partial sample is no error. The bytes before the
            // cut were already checked, so E2 82 passes there but E2 41 does not.
            if (i + k >= count)
                return !complete;
            const unsigned next = bytes[i + k];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length + 1;
    }
    return true;
}

// UTF-16 text with Latin letters holds zero bytes too, so a true result does not rule it out.
bool HasNulByte(const QByteArray& first) { return first.left(kBinaryProbeBytes).contains('\0'); }

// The tests go from certain to vague: byte order marks, then well-formed UTF-8, then a guess
// between the two 8-bit pages. ISO and KOI8-R are not guessed and have to be chosen by other
// means.
int DetectEncodingOfBytes(const QByteArray& first, bool complete) {
    const auto byte = [&](int i) { return static_cast<unsigned char>(first[i]); };
    if (first.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE)
        return ENCODING_UTF16;
    if (first.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF)
        return ENCODING_UTF16BE;
    if (first.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        return ENCODING_UTF8;
    const bool ascii = std::all_of(first.begin(), first.end(), [](char c) { return (c & 0x80) == 0; });
    // Pure ASCII is well-formed UTF-8 as well; it is left out here and ends up as ANSI.
    if (!ascii && IsWellFormedUtf8(first.constData(), first.size(), complete))
        return ENCODING_UTF8;
    const int n = static_cast<int>(std::min<qsizetype>(first.size(), 1024));
    // Russian letters in 1251 lie at 0xC0..0xFF, with small yo at 0xB8, while 866 has many of its
    // letters from 0x80 up. A single byte of the tested range therefore decides for OEM.
    for (int i = 0; i < n; ++i) {
        if (byte(i) >= 0x80 && byte(i) <= 0xBF && byte(i) != 0xB8)
            return ENCODING_OEM;
    }
    return ENCODING_ANSI;
}

int DetectEncoding(Archive& archive) {
    const QByteArray first = archive.Peek(kDetectBytes);
    // The sample counts as complete when it covers everything left in the archive.
    return DetectEncodingOfBytes(first, first.size() >= archive.BytesLeft());
}

bool ConvertToWide(unsigned codePage, const void* src, char16_t* dst, int dstChars, int srcBytes) {
    if (dstChars < 1)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(src);
    if (srcBytes < 0) {
        srcBytes = IsUtf16CodePage(ResolveCodePage(codePage)) ? 2 * ZeroTerminatedUnits(bytes)
                                                              : ZeroTerminatedLength(static_cast<const char*>(src));
    }
    const QString text = DecodeText(codePage, static_cast<const char*>(src), srcBytes);
    // A text that does not fit is not cut: the buffer gets an empty string and the result is still
    // true. "abc" needs `dstChars` of at least 4.
    if (text.size() + 1 > dstChars) {
        dst[0] = 0;
        return true;
    }
    std::memcpy(dst, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
    dst[text.size()] = 0;
    return true;
}

bool ConvertFromWide(unsigned codePage, const char16_t* src, char* dst, int dstBytes, int srcChars) {
    if (dstBytes < 1)
        return false;
    // Cleared before `src` is read, so the two buffers must not overlap. An unencodable character
    // (false) and a text that is too long (true) both leave none of the text in `dst`.
    dst[0] = 0;
    if (srcChars < 0)
        srcChars = static_cast<int>(std::char_traits<char16_t>::length(src));
    QByteArray bytes;
    if (!EncodeText(codePage, QStringView(src, srcChars), bytes))
        return false;
    // The terminator takes a whole unit in UTF-16.
    const int terminator = IsUtf16CodePage(ResolveCodePage(codePage)) ? 2 : 1;
    // Three characters in UTF-16 need 6 + 2 = 8 bytes.
    if (bytes.size() + terminator > dstBytes)
        return true;
    std::memcpy(dst, bytes.constData(), static_cast<size_t>(bytes.size()));
    std::memset(dst + bytes.size(), 0, static_cast<size_t>(terminator));
    return true;
}

// For places where a unit must follow: unlike in TryReadUnit, the end of the file is an error
// here.
uint16_t ReadUtf16Unit(Archive& archive, bool bigEndian) {
    uint16_t unit = 0;
    if (!TryReadUnit(archive, bigEndian, unit))
        throw ArchiveError(ArchiveError::EndOfFile, QStringLiteral("Unexpected end of file"));
    return unit;
}

// A line that lies within one stretch of the archive's buffer is decoded from there. A longer one
// is first gathered in `kept`, so that no multi-byte character is decoded in halves. `bytes` gets
// the length without the break and without a byte order mark.
bool ReadTextLine(Archive& archive, unsigned codePage, QString& line, char& lineEnd, int& bytes, char quote,
                  LineBreak* lineBreak, qsizetype maxBytes) {
    const unsigned page = ResolveCodePage(codePage);
    if (IsUtf16CodePage(page))
        return ReadUtf16Line(archive, line, lineEnd, bytes, quote, page == CP_UTF16_BE, lineBreak, maxBytes);
    line.resize(0);
    bytes = 0;
    if (page == CP_UTF8 && archive.GetPosition() == 0 && archive.Peek(3) == "\xEF\xBB\xBF") {
        unsigned char mark[3];
        archive.ReadExact(mark, 3);
    }
    // Kept per thread so that its memory is reused from line to line; it must be cleared on each
    // call.
    thread_local std::string kept;
    kept.clear();
    const char* data = nullptr;
    qint64 available = archive.Buffered(data);
    if (available == 0)
        return false;
    // The bytes a scan stops at: the breaks, and the quote when there is one.
    bool stops[256] = {};
    stops[CR] = stops[LF] = true;
    // With no quote character this sets the entry of byte 0 to false, so zero bytes are ordinary
    // text.
    stops[static_cast<unsigned char>(quote)] = quote != 0;
    // Lives across buffer stretches, since a quoted part may span them. Breaks inside quotes stay
    // in the line, and an unclosed quote makes the line run on to the end of the file or to the
    // length limit.
    bool inQuotes = false;
    bool spanned = false;  // the line did not fit in what was buffered
    for (;;) {
        qint64 i = 0;
        for (;;) {
            while (i < available && !stops[static_cast<unsigned char>(data[i])])
                ++i;
            if (i == available)
                break;
            // A break ends the line outside quotes; the quote toggles them.
            if (!IsBreak(static_cast<unsigned char>(data[i])))
                inQuotes = !inQuotes;
            else if (!inQuotes)
                break;
            ++i;
        }
        // Tested before copying, so an endless line cannot fill the memory. A line of exactly
        // `maxBytes` passes, and a negative limit turns the test off.
        if (maxBytes >= 0 && static_cast<qsizetype>(kept.size()) + i > maxBytes)
            LineTooLong(maxBytes);
        // Reaching the end of the stretch means the line may go on, so the bytes are saved before
        // the archive moves past them. Once one part is saved, the later parts must join it.
        if (i == available || spanned) {
            kept.append(data, static_cast<size_t>(i));
            spanned = true;
        } else {
            // The whole line lies in the buffer: decoded from there.
            DecodeTextInto(page, data, i, line);
            bytes = static_cast<int>(i);
        }
        archive.Skip(i);
        if (i < available) {
            // A break ends the line; the other break character right after
            // it completes a CR LF or LF CR pair.
            unsigned char first = 0;
            archive.ReadByte(first);
            // Only the opposite character completes a pair, so "\n\n" counts as two breaks.
            const bool paired = archive.PeekByte() == (first == CR ? LF : CR);
            if (paired) {
                unsigned char second = 0;
                archive.ReadByte(second);
            }
            lineEnd = static_cast<char>(first);
            Report(lineBreak, BreakOf(first, paired));
            break;
        }
        available = archive.Buffered(data);
        if (available == 0) {
            // A zero tells the caller that the last line ended with the file, not with a break.
            lineEnd = 0;
            Report(lineBreak, LineBreak::None);
            break;
        }
    }
    if (spanned) {
        bytes = static_cast<int>(kept.size());
        DecodeTextInto(page, kept.data(), static_cast<qsizetype>(kept.size()), line);
    }
    return true;
}

bool ReadUtf16Line(Archive& archive, QString& line, char& lineEnd, int& bytes, char quote, bool bigEndian,
                   LineBreak* lineBreak, qsizetype maxBytes) {
    line.resize(0);
    bytes = 0;
    // Noted before the first read moves the position; U+FEFF further on is kept as text.
    const bool atStart = archive.GetPosition() == 0;
    uint16_t unit;
    if (!TryReadUnit(archive, bigEndian, unit))
        return false;
    // A file that holds nothing but the mark has no line.
    if (atStart && unit == 0xFEFF && !TryReadUnit(archive, bigEndian, unit))
        return false;
    const uint16_t quoteUnit = static_cast<unsigned char>(quote);
    bool inQuotes = false;
    for (;;) {
        if (!inQuotes && IsBreak(unit)) {
            const uint16_t other = unit == CR ? LF : CR;
            // The next unit is only looked at, since it may belong to the next line. In
            // little-endian order 0D 00 followed by 0A 00 is one CR LF break.
            const QByteArray next = archive.Peek(2);
            const bool paired = next.size() == 2 && (bigEndian ? next[0] == 0 && next[1] == char(other)
                                                               : next[0] == char(other) && next[1] == 0);
            if (paired)
                ReadUtf16Unit(archive, bigEndian);
            lineEnd = static_cast<char>(unit);
            Report(lineBreak, BreakOf(unit, paired));
            break;
        }
        if (quoteUnit != 0 && unit == quoteUnit)
            inQuotes = !inQuotes;
        // Tested before the unit is added: with a limit of 10 bytes the sixth unit throws.
        if (maxBytes >= 0 && 2 * line.size() >= maxBytes)
            LineTooLong(maxBytes);
        line.append(QChar(unit));
        if (!TryReadUnit(archive, bigEndian, unit)) {
            lineEnd = 0;
            Report(lineBreak, LineBreak::None);
            break;
        }
    }
    bytes = static_cast<int>(2 * line.size());
    return true;
}

bool WriteTextString(Archive& archive, unsigned codePage, const QString& text, qsizetype* unencodableAt) {
    // Encoded apart first, so the archive gets nothing when a character cannot be held.
    QByteArray bytes;
    if (!EncodeText(codePage, text, bytes, unencodableAt))
        return false;
    archive.Write(bytes);
    return true;
}

// The bytes go out unconverted and without their terminating zero.
void WriteArchiveText(Archive& archive, const char* text) { archive.Write(text, ZeroTerminatedLength(text)); }

// Makes each CR, LF or pair of them one CR LF and returns the number of lines, which is 1 for an
// empty text. "a\n\rb\r\r" has three breaks and gives 4.
int UnifyLineBreaks(QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    QChar previous = QLatin1Char(' ');
    int breaks = 0;
    for (const QChar c : std::as_const(text)) {
        if (!IsBreak(c.unicode())) {
            out += c;
            previous = c;
            continue;
        }
        // `previous` holds a break character only while its second half may still come. After a
        // pair it is reset to a blank; otherwise the second CR in "\r\n\r\n" would be swallowed as
        // the partner of the LF before it.
        if (previous == c || !IsBreak(previous.unicode())) {
            out += QLatin1String("\r\n");
            ++breaks;
            previous = c;
        } else {
            // The second half of a pair: the break is complete.
            previous = QLatin1Char(' ');
        }
    }
    text = out;
    return breaks + 1;
}
