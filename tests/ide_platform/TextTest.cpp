// Code-page conversion: every byte of every 8-bit page round-trips, known
// characters land where the pages put them, and what a page cannot hold is
// reported instead of replaced.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "CaseNames.h"
#include "platform/Text.h"

namespace {

// Proves that converting between a code page and QString keeps the text and reports what does not
// fit. Every byte of each listed 8-bit page goes through DecodeText and back through EncodeText,
// and KnownByteTest fixes single characters so that a wrong but reversible table is caught too.
// The other tests cover UTF-8 with damaged bytes, both UTF-16 orders, the code page numbers and
// the index that EncodeText and FindUnencodable give for the first character a page cannot hold.
class EightBitPageTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(EightBitPageTest, EveryByteDecodesToItsOwnCharacterAndBack) {
    QByteArray all;
    // The counter is an int because one of byte size could never reach 256.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = DecodeText(GetParam(), all);
    ASSERT_EQ(text.size(), 256);
    std::set<char16_t> distinct;
    for (QChar c : text)
        distinct.insert(c.unicode());
    EXPECT_EQ(distinct.size(), 256u) << "two bytes share a character";
    QByteArray back;
    ASSERT_TRUE(EncodeText(GetParam(), text, back));
    EXPECT_EQ(back, all);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pages, EightBitPageTest,
                         ::testing::Values(CP_ACP, CP_OEMCP, CP_ANSI_1251, CP_OEM_866,
                                           CP_ISO_8859_5, CP_KOI8_R), NumberedCaseName());

struct KnownByte {
    unsigned codePage;
    unsigned char byte;
    char16_t character;
};
// clang-format on

void PrintTo(const KnownByte& k, std::ostream* os) {
    *os << "cp" << k.codePage << " byte " << int(k.byte) << " U+" << std::hex << int(k.character);
}

class KnownByteTest : public ::testing::TestWithParam<KnownByte> {};

TEST_P(KnownByteTest, DecodesAndEncodes) {
    const KnownByte& k = GetParam();
    const QByteArray bytes(1, static_cast<char>(k.byte));
    EXPECT_EQ(DecodeText(k.codePage, bytes), QString(QChar(k.character)));
    QByteArray back;
    ASSERT_TRUE(EncodeText(k.codePage, QString(QChar(k.character)), back));
    EXPECT_EQ(back, bytes);
}

// Test names may hold only letters, digits and underscores and must differ within the suite, hence
// the page number and the byte, with 0xE1 ending the name in _E1.
std::string KnownByteName(const ::testing::TestParamInfo<KnownByte>& info) {
    char name[32];
    std::snprintf(name, sizeof name, "cp%u_%02X", info.param.codePage, info.param.byte);
    return name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Letters, KnownByteTest,
    ::testing::Values(KnownByte{CP_ACP, 0xC0, u'А'}, KnownByte{CP_ACP, 0xFF, u'я'},
                      KnownByte{CP_ACP, 0xA8, u'Ё'}, KnownByte{CP_ACP, 0xB8, u'ё'},
                      KnownByte{CP_ACP, 0x88, 0x20AC}, KnownByte{CP_ACP, 0x98, 0x0098},
                      KnownByte{CP_OEMCP, 0x80, u'А'}, KnownByte{CP_OEMCP, 0xEF, u'я'},
                      KnownByte{CP_OEMCP, 0xF0, u'Ё'}, KnownByte{CP_OEMCP, 0xC4, 0x2500},
                      KnownByte{CP_ISO_8859_5, 0xB0, u'А'}, KnownByte{CP_ISO_8859_5, 0xF0, 0x2116},
                      KnownByte{CP_KOI8_R, 0xE1, u'А'}, KnownByte{CP_KOI8_R, 0xC1, u'а'},
                      KnownByte{CP_KOI8_R, 0xB3, u'Ё'}),
    KnownByteName);

TEST(TextTest, CharacterOutsideThePageIsReportedAndNothingWritten)
{
    QByteArray out("keep");
    qsizetype at = -1;
    EXPECT_FALSE(EncodeText(CP_ACP, u"ab€\u4E2Dc", out, &at));
    // The euro sign at index 2 exists in this page as 0x88, so the first failure is U+4E2D at 3.
    // The output keeps its old content.
    EXPECT_EQ(at, 3);
    EXPECT_EQ(out, "keep");
    EXPECT_EQ(FindUnencodable(CP_KOI8_R, u"x\u0410\u20AC"), 2);
    EXPECT_EQ(FindUnencodable(CP_UTF8, u"any \u4E2D"), -1);
}
// clang-format on

TEST(TextTest, Utf8DecodesStandardSequencesAndKeepsNul) {
    const QByteArray bytes("a\0\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80", 11);
    const QString text = DecodeText(CP_UTF8, bytes);
    // Eleven bytes give six units: the four-byte sequence becomes a surrogate pair, and the others
    // one unit each.
    EXPECT_EQ(text, QString::fromUtf16(u"a\0Ж€\U0001F600", 6));
    QByteArray back;
    ASSERT_TRUE(EncodeText(CP_UTF8, text, back));
    EXPECT_EQ(back, bytes);
}

TEST(TextTest, MalformedUtf8BytesSurviveALoadAndSave) {
    // A lone continuation byte, a cut sequence, an overlong form, a surrogate.
    const QByteArray bytes("x\x80y\xE2\x82z\xC0\xAF\xED\xA0\x80\xFF", 13);
    const QString text = DecodeText(CP_UTF8, bytes);
    // The undecodable byte 0x80 is kept as the lone low surrogate U+DC80, 0xDC00 plus the byte,
    // and encoding turns it back into 0x80.
    EXPECT_EQ(text[1].unicode(), 0xDC80);
    QByteArray back;
    ASSERT_TRUE(EncodeText(CP_UTF8, text, back));
    EXPECT_EQ(back, bytes);
    // Such a byte has no place in an 8-bit page.
    EXPECT_EQ(FindUnencodable(CP_ACP, text), 1);
}

TEST(TextTest, LoneSurrogateCannotBeWrittenAsUtf8) {
    QByteArray out;
    qsizetype at = -1;
    EXPECT_FALSE(EncodeText(CP_UTF8,
                            QString::fromUtf16(u"a\xD800"
                                               "b",
                                               3),
                            out, &at));
    // A lone high surrogate does not come from a kept byte, so it has no byte to go back to and
    // the call fails at its index.
    EXPECT_EQ(at, 1);
}

TEST(TextTest, Utf16InBothByteOrders) {
    const QString text = QString::fromUtf16(u"A\0Ж", 3);
    QByteArray little, big;
    EncodeText(CP_UTF16, text, little);
    EncodeText(CP_UTF16_BE, text, big);
    EXPECT_EQ(little, QByteArray("A\0\0\0\x16\x04", 6));
    EXPECT_EQ(big, QByteArray("\0A\0\0\x04\x16", 6));
    EXPECT_EQ(DecodeText(CP_UTF16, little), text);
    EXPECT_EQ(DecodeText(CP_UTF16_BE, big), text);
    // The odd last byte is dropped without an error, while ReadTextLine throws on it.
    EXPECT_EQ(DecodeText(CP_UTF16, QByteArray("A\0B", 3)), QStringLiteral("A"));
}

TEST(TextTest, CodePageNumbers) {
    EXPECT_EQ(ResolveCodePage(CP_ACP), 1251u);
    EXPECT_EQ(ResolveCodePage(CP_OEMCP), 866u);
    EXPECT_EQ(ResolveCodePage(CP_KOI8_R), 20866u);
    EXPECT_FALSE(IsKnownCodePage(437));
    // Counted per UTF-16 unit: a four-byte character takes two units, so no unit needs more than
    // 3.
    EXPECT_EQ(MaxBytesPerChar(CP_UTF8), 3);
    EXPECT_EQ(MaxBytesPerChar(CP_UTF16_BE), 2);
    EXPECT_EQ(MaxBytesPerChar(CP_OEMCP), 1);
}

}  // namespace
