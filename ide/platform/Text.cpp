/*
 * Turns bytes into 16-bit text and back for a fixed set of code pages. The page number is resolved
 * first, then one of three ways is taken: UTF-8, plain UTF-16 units, or a table lookup for an
 * 8-bit page. The encoders for UTF-8 and 8-bit pages return the index of the first character they
 * cannot write and accept a null output, so testing a text and writing it run the same code. The
 * reverse tables are built on first use and only read after that.
 */
#include "platform/Text.h"

#include <array>
#include <cassert>
#include <memory>

namespace {

#include "platform/CodePageTables.inc"

// Byte for each character of an 8-bit page's upper half; 0 where the page has
// no byte for the character (byte 0 is ASCII and never comes from here).
using ReverseTable = std::array<unsigned char, 0x10000>;

// `high` must hold 128 characters, those of bytes 0x80 to 0xFF in order; entry 0x30 thus belongs
// to byte 0xB0. The assertion guards the round trip: if two bytes shared a character, the later
// one would overwrite the earlier and a file would change on saving.
std::unique_ptr<ReverseTable> MakeReverse(const char16_t* high) {
    auto table = std::make_unique<ReverseTable>();
    table->fill(0);
    for (int i = 0; i < 128; ++i) {
        assert((*table)[high[i]] == 0 && "a code page table maps two bytes to one character");
        (*table)[high[i]] = static_cast<unsigned char>(0x80 + i);
    }
    return table;
}

// Both members refer to tables held elsewhere, which must outlive the page.
struct EightBitPage {
    const char16_t* high;
    const ReverseTable& reverse;
};

const EightBitPage* FindEightBitPage(unsigned codePage) {
    // Local statics are built once, even with several threads calling. The reverse tables come
    // before the pages because each page binds a reference to one.
    static const std::unique_ptr<ReverseTable> r1251 = MakeReverse(kCp1251High);
    static const std::unique_ptr<ReverseTable> r866 = MakeReverse(kCp866High);
    static const std::unique_ptr<ReverseTable> r88595 = MakeReverse(kIso8859_5High);
    static const std::unique_ptr<ReverseTable> rKoi8 = MakeReverse(kKoi8RHigh);
    static const EightBitPage p1251{kCp1251High, *r1251};
    static const EightBitPage p866{kCp866High, *r866};
    static const EightBitPage p88595{kIso8859_5High, *r88595};
    static const EightBitPage pKoi8{kKoi8RHigh, *rKoi8};
    // Null comes back for the UTF pages alone, since resolving leaves no alias and no unknown
    // number.
    switch (ResolveCodePage(codePage)) {
    case CP_ANSI_1251: return &p1251;
    case CP_OEM_866: return &p866;
    case CP_ISO_8859_5: return &p88595;
    case CP_KOI8_R: return &pKoi8;
    default: return nullptr;
    }
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes UTF-8, escaping every byte of a malformed sequence as U+DC80..DCFF.
void DecodeUtf8(const unsigned char* p, qsizetype count, QString& out) {
    const unsigned char* end = p + count;
    const qsizetype start = out.size();
    out.resize(start + count);  // never more units than bytes
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + start;
    char16_t* const first = dst;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *dst++ = b;
            ++p;
            continue;
        }
        // `extra` stays 0 for bytes that cannot start a sequence (0x80..0xC1 and 0xF5..0xFF),
        // which makes them malformed below. For D0 96 the lead gives 0x10 and the next byte 0x16,
        // together U+0416.
        char32_t cp = 0;
        int extra = 0;
        char32_t minimum = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            cp = b & 0x1F;
            extra = 1;
            minimum = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F;
            extra = 2;
            minimum = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07;
            extra = 3;
            minimum = 0x10000;
        }
        // Checks that the whole sequence lies within the input before any of its later bytes is
        // read.
        bool valid = extra > 0 && end - p > extra;
        for (int i = 1; valid && i <= extra; ++i) {
            if (!IsContinuation(p[i]))
                valid = false;
            else
                cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed.
        if (valid && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        // One byte is escaped and decoding resumes at the next, so a good character after a broken
        // sequence survives: E2 82 41 gives U+DCE2, U+DC82 and "A". Bytes below 0x80 were handled
        // above, so the escape stays within U+DC80..U+DCFF.
        if (!valid) {
            *dst++ = static_cast<char16_t>(0xDC00 + b);
            ++p;
            continue;
        }
        if (cp >= 0x10000) {
            // Splits the value into two halves of 10 bits: U+1F600 leaves 0xF600, which gives D83D
            // and DE00.
            cp -= 0x10000;
            *dst++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *dst++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *dst++ = static_cast<char16_t>(cp);
        }
        p += extra + 1;
    }
    // Cuts off the units reserved but not used, as sequences of several bytes give fewer units.
    out.resize(start + (dst - first));
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Encodes UTF-8; returns the index of a character it cannot write, or -1.
qsizetype EncodeUtf8(QStringView text, QByteArray* out) {
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            if (out)
                out->append(static_cast<char>(c));
        } else if (c < 0x800) {
            if (out) {
                out->append(static_cast<char>(0xC0 | (c >> 6)));
                out->append(static_cast<char>(0x80 | (c & 0x3F)));
            }
        } else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
            // The reverse of the split in DecodeUtf8: D83D and DE00 give 0x10000 + 0xF400 + 0x200
            // = U+1F600.
            const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            if (out) {
                out->append(static_cast<char>(0xF0 | (cp >> 18)));
                out->append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
                out->append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                out->append(static_cast<char>(0x80 | (cp & 0x3F)));
            }
            // Skips the low half, which could otherwise be taken for a kept byte or a lone
            // surrogate in the next round.
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // A byte kept from a malformed sequence goes back as it came.
            if (out)
                out->append(static_cast<char>(c - 0xDC00));
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            // This lone surrogate stands for no byte. Bytes of the characters before it may
            // already be in `out`; EncodeText removes them.
            return i;
        } else {
            if (out) {
                out->append(static_cast<char>(0xE0 | (c >> 12)));
                out->append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                out->append(static_cast<char>(0x80 | (c & 0x3F)));
            }
        }
    }
    return -1;
}

qsizetype EncodeEightBit(const EightBitPage& page, QStringView text, QByteArray* out) {
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            if (out)
                out->append(static_cast<char>(c));
            continue;
        }
        // A 16-bit index cannot run past the 65536 entries of the table.
        const unsigned char b = page.reverse[c];
        if (b == 0)
            return i;
        if (out)
            out->append(static_cast<char>(b));
    }
    return -1;
}

// Cannot fail: units are copied as they are, lone surrogates included. U+0416 becomes 16 04, or 04
// 16 in big-endian order.
void EncodeUtf16(QStringView text, bool bigEndian, QByteArray& out) {
    const qsizetype start = out.size();
    out.resize(start + text.size() * 2);
    char* dst = out.data() + start;
    const char16_t* src = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = src[i];
        const char lo = static_cast<char>(c & 0xFF);
        const char hi = static_cast<char>(c >> 8);
        *dst++ = bigEndian ? hi : lo;
        *dst++ = bigEndian ? lo : hi;
    }
}

}  // namespace

// A page added here also needs its own branch in the converters. An 8-bit page needs a case in
// FindEightBitPage, whose result the encoders use without a null test.
bool IsKnownCodePage(unsigned codePage) {
    switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_OEM_866:
    case CP_ANSI_1251:
    case CP_UTF16:
    case CP_UTF16_BE:
    case CP_KOI8_R:
    case CP_ISO_8859_5:
    case CP_UTF8: return true;
    default: return false;
    }
}

unsigned ResolveCodePage(unsigned codePage) {
    if (codePage == CP_ACP)
        return CP_ANSI_1251;
    if (codePage == CP_OEMCP)
        return CP_OEM_866;
    // IsKnownCodePage accepts 0 and 1 too, so both aliases must be replaced before this line; the
    // result is a page with a converter.
    return IsKnownCodePage(codePage) ? codePage : CP_ANSI_1251;
}

bool IsUtf16CodePage(unsigned codePage) { return codePage == CP_UTF16 || codePage == CP_UTF16_BE; }

int MaxBytesPerChar(unsigned codePage) {
    const unsigned page = ResolveCodePage(codePage);
    if (page == CP_UTF8)
        return 3;  // a surrogate pair is two characters for four bytes
    return IsUtf16CodePage(page) ? 2 : 1;
}

void DecodeTextInto(unsigned codePage, const char* bytes, qsizetype count, QString& out) {
    const unsigned page = ResolveCodePage(codePage);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    if (page == CP_UTF8) {
        DecodeUtf8(p, count, out);
        return;
    }
    if (IsUtf16CodePage(page)) {
        const bool bigEndian = page == CP_UTF16_BE;
        const qsizetype units = count / 2;
        const qsizetype start = out.size();
        out.resize(start + units);
        char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + start;
        // Units are put together byte by byte, so neither the alignment of the input nor the byte
        // order of the machine matters. The bytes 16 04 give U+0416 in little-endian order.
        for (qsizetype i = 0; i < units; ++i, p += 2)
            dst[i] = bigEndian ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]);
        return;
    }
    const EightBitPage* table = FindEightBitPage(page);
    assert(table && "every resolved page that is not UTF has a table");
    const qsizetype start = out.size();
    out.resize(start + count);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + start;
    for (qsizetype i = 0; i < count; ++i)
        dst[i] = p[i] < 0x80 ? char16_t(p[i]) : table->high[p[i] - 0x80];
}

QString DecodeText(unsigned codePage, const char* bytes, qsizetype count) {
    QString out;
    DecodeTextInto(codePage, bytes, count, out);
    return out;
}

// The null output makes the encoders a dry run, so the answer agrees with what EncodeText would
// do.
qsizetype FindUnencodable(unsigned codePage, QStringView text) {
    const unsigned page = ResolveCodePage(codePage);
    if (IsUtf16CodePage(page))
        return -1;
    if (page == CP_UTF8)
        return EncodeUtf8(text, nullptr);
    return EncodeEightBit(*FindEightBitPage(page), text, nullptr);
}

bool EncodeText(unsigned codePage, QStringView text, QByteArray& out, qsizetype* unencodableAt) {
    const unsigned page = ResolveCodePage(codePage);
    if (IsUtf16CodePage(page)) {
        EncodeUtf16(text, page == CP_UTF16_BE, out);
        return true;
    }
    const qsizetype start = out.size();
    // Room for the worst case, 30 bytes for 10 characters in UTF-8, spares the byte-by-byte
    // appends from growing the buffer again.
    out.reserve(start + text.size() * MaxBytesPerChar(page));
    const qsizetype bad =
        page == CP_UTF8 ? EncodeUtf8(text, &out) : EncodeEightBit(*FindEightBitPage(page), text, &out);
    if (bad < 0)
        return true;
    // Takes back the bytes written before the bad character but keeps what the caller already had
    // in `out`.
    out.truncate(start);
    if (unencodableAt)
        *unencodableAt = bad;
    return false;
}
