// Detection, conversion, the line readers and uniform line breaks.
#include <gtest/gtest.h>

#include <QBuffer>
#include <vector>

#include "CaseNames.h"
#include "platform/TextEncoding.h"

namespace {

// Checks how raw text is classified by encoding, cut into lines, converted between code pages and
// written out. The line tests go through ReadAll, which puts the bytes in a memory buffer, opens a
// loading Archive on it and calls ReadTextLine until it returns false; Texts then drops the line
// ends so that the result compares with the list Texts16 builds. Detection runs on the same kind
// of archive and has to leave it at position 0. The remaining tests call the converters, writers
// and UnifyLineBreaks directly, many with sizes picked at the limit.
struct ReadLine {
    QString text;
    char lineEnd;
};

// Reads every line of `bytes` in the code page; `endAfter` gets lineEnd after
// the final false.
std::vector<ReadLine> ReadAll(const QByteArray& bytes, unsigned codePage, char quote = 0, char* endAfter = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Archive archive(buffer, Archive::Load, 8);
    std::vector<ReadLine> lines;
    QString line;
    char lineEnd = 0;
    int bytesKept = 0;
    while (ReadTextLine(archive, codePage, line, lineEnd, bytesKept, quote))
        lines.push_back({line, lineEnd});
    if (endAfter)
        *endAfter = lineEnd;
    return lines;
}

std::vector<QString> Texts(const std::vector<ReadLine>& lines) {
    std::vector<QString> texts;
    for (const ReadLine& l : lines)
        texts.push_back(l.text);
    return texts;
}

// Each text ends at its first NUL, since only a pointer is passed. Expected texts with a NUL
// inside are therefore built with QString::fromUtf16 and an explicit length, as in
// NulInsideALineIsKept.
std::vector<QString> Texts16(std::initializer_list<const char16_t*> texts) {
    std::vector<QString> out;
    for (const char16_t* t : texts)
        out.push_back(QStringView(t).toString());  // fromUtf16 would drop a leading U+FEFF
    return out;
}

struct DetectCase {
    QByteArray bytes;
    int encoding;
};

void PrintTo(const DetectCase& c, std::ostream* os) {
    *os << c.bytes.left(8).toHex().constData() << " of " << c.bytes.size() << " bytes";
}

// Single-byte text is judged by its first 1024 bytes: 0x80 after 1023 letters gives OEM, while
// after 1024 letters it is not looked at and the answer stays ANSI. The UTF-8 check reaches
// further, as C3 A9 after 2000 letters is still found.
class DetectTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectTest, FromTheFirstBytes) {
    QBuffer buffer;
    buffer.setData(GetParam().bytes);
    buffer.open(QIODevice::ReadOnly);
    Archive archive(buffer, Archive::Load);
    EXPECT_EQ(DetectEncoding(archive), GetParam().encoding);
    // Detection must put the position back, or a reader that follows would start past the bytes
    // already examined.
    EXPECT_EQ(archive.GetPosition(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectTest,
    ::testing::Values(DetectCase{QByteArray("\x41\xB8"), ENCODING_ANSI},
                      DetectCase{QByteArray("\x41\x80"), ENCODING_OEM},
                      DetectCase{QByteArray("\xFF\xFE"), ENCODING_UTF16},
                      DetectCase{QByteArray("\xFE\xFF\x00\x41", 4), ENCODING_UTF16BE},
                      DetectCase{QByteArray("\xEF\xBB\xBF"), ENCODING_UTF8},
                      DetectCase{QByteArray("\xEF\xBB"), ENCODING_OEM},
                      DetectCase{QByteArray(""), ENCODING_ANSI},
                      DetectCase{QByteArray(1024, 'a') + "\x80", ENCODING_ANSI},
                      DetectCase{QByteArray(1023, 'a') + "\x80", ENCODING_OEM}), NumberedCaseName());

// Texts as Linux keeps them: UTF-8 without a mark is read as UTF-8 before the
// ANSI and OEM rules, but only when it is well-formed and not plain ASCII.
INSTANTIATE_TEST_SUITE_P(
    Utf8WithoutMark, DetectTest,
    ::testing::Values(DetectCase{QByteArray("\xD0\xBC\xD0\xB8\xD1\x80\n"), ENCODING_UTF8},          // "мир"
                      DetectCase{QByteArray("caf\xC3\xA9"), ENCODING_UTF8},                         // "café"
                      DetectCase{QByteArray("x = 1 ! \xE2\x82\xAC\n"), ENCODING_UTF8},              // "€"
                      DetectCase{QByteArray("\xF0\x9F\x98\x80"), ENCODING_UTF8},                     // U+1F600
                      DetectCase{QByteArray(2000, 'a') + "\xC3\xA9", ENCODING_UTF8},                 // past 1 KB
                      DetectCase{QByteArray("plain ASCII\n"), ENCODING_ANSI},
                      DetectCase{QByteArray("caf\xE9"), ENCODING_ANSI},                               // Latin-1
                      DetectCase{QByteArray("\xEC\xE8\xF0"), ENCODING_ANSI},                         // "мир" in 1251
                      DetectCase{QByteArray("\xAC\xA8\xE0"), ENCODING_OEM},                          // "мир" in 866
                      DetectCase{QByteArray("\xCD\xC9\xD2"), ENCODING_ANSI},                         // "мир" in KOI8-R
                      DetectCase{QByteArray("\xC0\x80"), ENCODING_OEM},                              // overlong NUL
                      DetectCase{QByteArray("\xE0\x80\xAF"), ENCODING_OEM},                          // overlong '/'
                      DetectCase{QByteArray("\xED\xA0\x80"), ENCODING_OEM},                          // a surrogate
                      DetectCase{QByteArray("\xF4\x90\x80\x80"), ENCODING_OEM},                      // past U+10FFFF
                      DetectCase{QByteArray("\xF5\x80\x80\x80"), ENCODING_OEM},
                      DetectCase{QByteArray("a\xD0"), ENCODING_ANSI},                                 // cut off at the end
                      DetectCase{QByteArray("\xD0\xBC" "a\xBC"), ENCODING_OEM},                         // a stray continuation
                      DetectCase{QByteArray(kDetectBytes - 1, 'a') + "\xD0\xBC", ENCODING_UTF8},      // cut by the probe
                      DetectCase{QByteArray("\xEF\xBB\xBF\xEC"), ENCODING_UTF8}),                    // the mark decides
    NumberedCaseName());

TEST(TextEncodingTest, ASequenceCutOffOnlyCountsWhenTheTextEndsThere)
{
    // E2 announces a three-byte sequence and 82 is its second byte, so the third is absent. The
    // last argument says whether the text ends here: true makes the gap an error, false allows for
    // the rest to follow.
    EXPECT_FALSE(IsWellFormedUtf8("a\xE2\x82", 3, true));
    EXPECT_TRUE(IsWellFormedUtf8("a\xE2\x82", 3, false));
    EXPECT_FALSE(IsWellFormedUtf8("a\xE2\x41", 3, false)) << "a wrong byte is wrong wherever it stands";
    EXPECT_EQ(DetectEncodingOfBytes(QByteArray("a\xE2\x82"), false), ENCODING_UTF8);
    EXPECT_EQ(DetectEncodingOfBytes(QByteArray("a\xE2\x82"), true), ENCODING_OEM);
}

TEST(TextEncodingTest, ANulByteInTheFirst4KbMakesAFileBinary)
{
    // The explicit length 8 keeps the final NUL, where QByteArray would otherwise stop. The
    // literal is split because the E would join the hex escape before it.
    EXPECT_TRUE(HasNulByte(QByteArray("\x7F" "ELF\x02\x01\x01\x00", 8)));
    // Index 4095 is the last one examined; a NUL one place later, at 4096, leaves the file text.
    EXPECT_TRUE(HasNulByte(QByteArray(4095, 'a') + QByteArray(1, '\0')));
    EXPECT_FALSE(HasNulByte(QByteArray(4096, 'a') + QByteArray(1, '\0')));
    EXPECT_FALSE(HasNulByte(QByteArray("text\r\n\xD0\xBC")));
}

TEST(TextEncodingTest, CodePageFromEncoding)
{
    // Plain numbers tie the test to the values themselves rather than to the names of constants.
    // -1 and 7 lie outside the range and give 0, the same as encoding 0.
    const std::pair<int, unsigned> cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 28595}, {3, 20866},
                                              {4, 65001}, {5, 1200}, {6, 1201}, {7, 0}};
    for (const auto& [encoding, codePage] : cases)
        EXPECT_EQ(CodePageFromEncoding(encoding), codePage) << encoding;
}
// clang-format on

struct BreakCase {
    QByteArray bytes;
    std::vector<QString> lines;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.bytes.toHex().constData(); }

// Two different break characters in a row make one break, two equal ones make two. In a\r\n\r\nb
// the pairs are taken from the left, giving a, an empty line and b. Empty input yields no line at
// all.
class LineBreakReadTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreakReadTest, Lines) { EXPECT_EQ(Texts(ReadAll(GetParam().bytes, CP_ACP)), GetParam().lines); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreakReadTest,
    ::testing::Values(BreakCase{"a\r\nb", Texts16({u"a", u"b"})}, BreakCase{"a\nb", Texts16({u"a", u"b"})},
                      BreakCase{"a\rb", Texts16({u"a", u"b"})}, BreakCase{"a\n\rb", Texts16({u"a", u"b"})},
                      BreakCase{"a\r\n\r\nb", Texts16({u"a", u"", u"b"})},
                      BreakCase{"a\n\nb", Texts16({u"a", u"", u"b"})},
                      BreakCase{"a\r\rb", Texts16({u"a", u"", u"b"})},
                      BreakCase{"\nb", Texts16({u"", u"b"})}, // a leading empty line is kept
                      BreakCase{"\r\nb", Texts16({u"", u"b"})}, BreakCase{"", Texts16({})}), NumberedCaseName());

TEST(TextEncodingTest, LineEndTellsWhetherTheTextEndedWithABreak)
{
    char end = 'x';
    std::vector<ReadLine> lines = ReadAll("a\r\nb", CP_ACP, 0, &end);
    ASSERT_EQ(lines.size(), 2u);
    // Of a two-character break only the first character is reported; 0 means that the line ran
    // into the end of the text.
    EXPECT_EQ(lines[0].lineEnd, '\r');
    EXPECT_EQ(lines[1].lineEnd, 0);
    EXPECT_EQ(end, 0);
    lines = ReadAll("a\n", CP_ACP, 0, &end);
    ASSERT_EQ(lines.size(), 1u);
    // No empty line follows a final break, so this value is how a caller learns that the text had
    // one.
    EXPECT_EQ(end, '\n');
}
// clang-format on

TEST(TextEncodingTest, BytesCountWhatTheLineKept) {
    QBuffer buffer;
    // D0 96 is one letter in two bytes, which with z makes the 3 bytes expected of the first line.
    // The second is quote, q, CR, LF, quote: 5 bytes.
    buffer.setData("\xEF\xBB\xBF\xD0\x96z\r\n\"q\r\n\"");
    buffer.open(QIODevice::ReadOnly);
    Archive archive(buffer, Archive::Load);
    QString line;
    char lineEnd = 0;
    int bytes = -1;
    LineBreak lineBreak = LineBreak::None;
    ASSERT_TRUE(ReadTextLine(archive, CP_UTF8, line, lineEnd, bytes, '"', &lineBreak));
    EXPECT_EQ(bytes, 3);  // neither the mark nor the break
    EXPECT_EQ(lineBreak, LineBreak::CRLF);
    ASSERT_TRUE(ReadTextLine(archive, CP_UTF8, line, lineEnd, bytes, '"', &lineBreak));
    EXPECT_EQ(bytes, 5);  // the quoted break is kept
    EXPECT_EQ(lineEnd, 0);
    EXPECT_EQ(lineBreak, LineBreak::None);
    EXPECT_FALSE(ReadTextLine(archive, CP_UTF8, line, lineEnd, bytes, '"', &lineBreak));
}

TEST(TextEncodingTest, Utf8MarkOnlyAtTheStartOfTheFile) {
    // Literals here are split after a hex escape when the next character is itself a hex digit,
    // such as a, b or c, and would be swallowed.
    EXPECT_EQ(Texts(ReadAll("\xEF\xBB\xBF"
                            "a\r\nb",
                            CP_UTF8)),
              Texts16({u"a", u"b"}));
    EXPECT_EQ(Texts(ReadAll("\xEF\xBB\xBF\r\nb", CP_UTF8)), Texts16({u"", u"b"}));
    // U+FEFF and U+FEC0 at the start of a later line are text.
    EXPECT_EQ(Texts(ReadAll("a\r\n\xEF\xBB\xBF"
                            "b\r\n\xEF\xBB\x80"
                            "c",
                            CP_UTF8)),
              Texts16({u"a", u"\uFEFFb", u"\uFEC0c"}));
    // EF BB 80 shares two bytes with the mark EF BB BF, so a reader comparing fewer than three
    // would lose U+FEC0.
    EXPECT_EQ(Texts(ReadAll("\xEF\xBB\x80"
                            "c",
                            CP_UTF8)),
              Texts16({u"\uFEC0c"}));
}

TEST(TextEncodingTest, Utf16MarkOnlyAtTheStartOfTheFile) {
    const QByteArray little(
        "\xFF\xFE"
        "a\0\r\0\n\0\xFF\xFE"
        "b\0\xC0\xFE",
        14);
    EXPECT_EQ(Texts(ReadAll(little, CP_UTF16)), Texts16({u"a", u"\uFEFFb\uFEC0"}));
    const QByteArray big("\xFE\xFF\0a\0\n\0\r\0b", 10);
    EXPECT_EQ(Texts(ReadAll(big, CP_UTF16_BE)), Texts16({u"a", u"b"}));
}

// Two bytes make one unit, so the third is half a unit. The line reader throws on it, where
// DecodeText drops such a byte.
TEST(TextEncodingTest, OddUtf16LengthIsAnError) {
    EXPECT_THROW(ReadAll(QByteArray("a\0b", 3), CP_UTF16), ArchiveError);
}

TEST(TextEncodingTest, NulInsideALineIsKept) {
    EXPECT_EQ(Texts(ReadAll(QByteArray("a\0b\r\nc", 6), CP_ACP)),
              std::vector<QString>({QString::fromUtf16(u"a\0b", 3), QStringLiteral("c")}));
    EXPECT_EQ(Texts(ReadAll(QByteArray("\0a\0\0\0b", 6), CP_UTF16_BE)),
              std::vector<QString>({QString::fromUtf16(u"a\0b", 3)}));
}

TEST(TextEncodingTest, QuotedFieldSpansLines) {
    const std::vector<ReadLine> lines = ReadAll("\"a\r\nb\",c\r\nd", CP_ACP, '"');
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, QStringLiteral("\"a\r\nb\",c"));
    EXPECT_EQ(lines[1].text, QStringLiteral("d"));
}

TEST(TextEncodingTest, CyrillicLinesInEachEightBitPage) {
    EXPECT_EQ(Texts(ReadAll("\xCF\xF0\xE8\r\n", CP_ACP)), Texts16({u"При"}));
    EXPECT_EQ(Texts(ReadAll("\x8F\xE0\xA8\r\n", CP_OEMCP)), Texts16({u"При"}));
    EXPECT_EQ(Texts(ReadAll("\xBF\xE0\xD8\r\n", CP_ISO_8859_5)), Texts16({u"При"}));
    EXPECT_EQ(Texts(ReadAll("\xF0\xD2\xC9\r\n", CP_KOI8_R)), Texts16({u"При"}));
}

TEST(TextEncodingTest, ConvertToWideIsAllOrNothing) {
    char16_t dst[8] = {u'x', u'x', u'x'};
    // Three characters and a terminator need four places. With three the call still returns true
    // but leaves an empty string, so true does not mean that the text arrived.
    EXPECT_TRUE(ConvertToWide(CP_ACP, "abc", dst, 3, 3));
    EXPECT_EQ(dst[0], 0);  // no room for the terminator
    EXPECT_TRUE(ConvertToWide(CP_ACP, "abc", dst, 4, 3));
    EXPECT_EQ(QString::fromUtf16(dst), QStringLiteral("abc"));
    EXPECT_TRUE(ConvertToWide(CP_UTF8, "\xD0\x96z", dst, 8, -1));
    EXPECT_EQ(QString::fromUtf16(dst), QStringLiteral("Жz"));
    // With length -1 the source ends at a terminator as wide as a character of the page: the
    // single zero bytes before a and b pass, the zero unit stops it and c is not converted.
    EXPECT_TRUE(ConvertToWide(CP_UTF16_BE, "\0a\0b\0\0\0c", dst, 8, -1));
    EXPECT_EQ(QString::fromUtf16(dst), QStringLiteral("ab"));
    EXPECT_FALSE(ConvertToWide(CP_ACP, "abc", dst, 0, 3));
}

TEST(TextEncodingTest, ConvertFromWideReportsWhatThePageCannotHold) {
    char dst[8] = "xxxxxxx";
    // Ж is 0x86 in this page, so the text takes two bytes plus the terminator, just 3. With 2 the
    // result is an empty string and still true.
    EXPECT_TRUE(ConvertFromWide(CP_OEMCP, u"Жa", dst, 3, -1));
    EXPECT_EQ(QByteArray(dst), QByteArray("\x86"
                                          "a"));
    EXPECT_TRUE(ConvertFromWide(CP_OEMCP, u"Жa", dst, 2, -1));
    EXPECT_EQ(dst[0], 0);
    // False is for a character the page does not have; nothing of the text is left, not even the a
    // before it.
    EXPECT_FALSE(ConvertFromWide(CP_OEMCP, u"a€", dst, 8, -1));
    EXPECT_EQ(dst[0], 0);
    EXPECT_TRUE(ConvertFromWide(CP_UTF16_BE, u"ab", dst, 6, 2));
    EXPECT_EQ(QByteArray(dst, 6), QByteArray("\0a\0b\0\0", 6));
    EXPECT_FALSE(ConvertFromWide(CP_ACP, u"a", dst, 0, 1));
}

TEST(TextEncodingTest, WritersWriteNoMarkAndNoBreak) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        Archive archive(buffer, Archive::Store);
        EXPECT_TRUE(WriteTextString(archive, CP_UTF16, QStringLiteral("Ж")));
        WriteArchiveText(archive, "ok");
        qsizetype at = -1;
        // The a before the euro sign could be written but is held back: the final bytes go
        // straight from ok to C3 A9. The archive takes further writes after the failure.
        EXPECT_FALSE(WriteTextString(archive, CP_KOI8_R, QStringLiteral("a€"), &at));
        EXPECT_EQ(at, 1);
        EXPECT_TRUE(WriteTextString(archive, CP_UTF8, QStringLiteral("é")));
    }
    EXPECT_EQ(buffer.data(), QByteArray("\x16\x04ok\xC3\xA9"));
}

// The return value counts lines, one more than the breaks, and the text is changed in place.
// \r\n\r\n\r holds three breaks, the last a lone CR that becomes CR LF, so the count is 4.
TEST(TextEncodingTest, UnifyLineBreaks) {
    const std::vector<std::tuple<QString, QString, int>> cases = {
        {"a\r\n\nb", "a\r\n\r\nb", 3},     {"a\rb", "a\r\nb", 2},       {"a\nb", "a\r\nb", 2},
        {"a\n\rb", "a\r\nb", 2},           {"a\r\rb", "a\r\n\r\nb", 3}, {"a", "a", 1},
        {"\r\n\r\n\r", "\r\n\r\n\r\n", 4},
    };
    for (const auto& [in, out, count] : cases) {
        QString text = in;
        EXPECT_EQ(UnifyLineBreaks(text), count) << in.toStdString();
        EXPECT_EQ(text, out);
    }
}

}  // namespace
