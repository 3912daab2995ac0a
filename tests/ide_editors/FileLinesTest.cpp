// The text store: line operations, columns, the widest-line cache, and files
// in every encoding loaded into the right lines and written back unchanged.
#include <gtest/gtest.h>

#include <QBuffer>
#include <string>
#include <vector>

#include "editors/EditorOptions.h"
#include "editors/FileLines.h"

namespace {

// Reads the bytes into the store by the same Serialize call that Save uses; the archive's mode
// picks the direction. The data goes into the buffer before it is opened, because QBuffer takes no
// setData while open.
void Load(CFileLines& store, const QByteArray& bytes, unsigned codePage) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Archive archive(buffer, Archive::Load);
    store.Serialize(archive, codePage);
}

// The inner block ends the archive's life before the buffer is read, and Flush first hands over
// what the archive still holds. If Serialize throws on a character without a code, the exception
// leaves through here, and UnencodableCharacterStopsTheSaveWithItsPlace relies on that.
QByteArray Save(CFileLines& store, unsigned codePage) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        Archive archive(buffer, Archive::Store);
        store.Serialize(archive, codePage);
        archive.Flush();
    }
    return buffer.data();
}

std::vector<QString> Lines(const CFileLines& store) {
    std::vector<QString> lines;
    for (int i = 0; i < store.GetLineCount(); ++i)
        lines.push_back(store.GetLine(i));
    return lines;
}

QString Text(int length, QChar c = QLatin1Char('x')) { return QString(length, c); }

// One file layout: an encoding, a mark or none, a line break, and whether the
// last line has a break.
struct Layout {
    unsigned codePage;
    bool mark;
    const char* lineBreak;
    bool breakAtEnd;
};

// Builds a test name from all four fields, so that two layouts never share one; gtest rejects
// duplicate names and characters other than letters, digits and underscores. An unmarked layout
// with "\n" and no final break ends in "_LF_open".
std::string Describe(const Layout& l) {
    // The comparison goes through std::string since == on two char pointers would compare
    // addresses, not text. What is neither CRLF nor LF counts as CR.
    std::string breakName = l.lineBreak == std::string("\r\n") ? "CRLF"
                            : l.lineBreak == std::string("\n") ? "LF"
                                                               : "CR";
    return "cp" + std::to_string(l.codePage) + (l.mark ? "_mark_" : "_") + breakName +
           (l.breakAtEnd ? "_end" : "_open");
}

std::string Name(const ::testing::TestParamInfo<Layout>& info) { return Describe(info.param); }

// gtest finds this by the argument's namespace and prints the readable name instead of the
// struct's raw bytes.
void PrintTo(const Layout& l, std::ostream* os) { *os << Describe(l); }

// Four pages come without a mark and three both with and without one, which gives 10 pairs; times
// three breaks and two endings, that makes 60 layouts.
std::vector<Layout> AllLayouts() {
    std::vector<Layout> layouts;
    const unsigned pages[] = {CP_ACP, CP_OEMCP, CP_ISO_8859_5, CP_KOI8_R, CP_UTF8, CP_UTF16, CP_UTF16_BE};
    for (unsigned page : pages) {
        const bool hasMark = page == CP_UTF8 || page == CP_UTF16 || page == CP_UTF16_BE;
        for (bool mark : {false, true}) {
            if (mark && !hasMark)
                continue;
            for (const char* lineBreak : {"\r\n", "\n", "\r"})
                for (bool end : {false, true})
                    layouts.push_back({page, mark, lineBreak, end});
        }
    }
    return layouts;
}

class FileRoundTripTest : public ::testing::TestWithParam<Layout> {};

// The file's bytes are put together here with EncodeText, apart from the store, so a mistake that
// loading and saving share would still show against them.
TEST_P(FileRoundTripTest, LoadsTheLinesAndWritesTheSameBytes) {
    const Layout& layout = GetParam();
    // Cyrillic every page holds, a tab, an empty line, a NUL inside a line.
    const std::vector<QString> lines = {QStringLiteral("Привет, мир"), QString(), QStringLiteral("\tx = 1;"),
                                        QString::fromUtf16(u"a\0b", 3), QStringLiteral("Ёё end")};
    QByteArray bytes;
    if (layout.mark) {
        bytes += layout.codePage == CP_UTF8    ? QByteArray("\xEF\xBB\xBF")
                 : layout.codePage == CP_UTF16 ? QByteArray("\xFF\xFE")
                                               : QByteArray("\xFE\xFF");
    }
    // The break is encoded like the text, since in UTF-16 each of its characters takes two bytes.
    QByteArray lineBreak;
    ASSERT_TRUE(EncodeText(layout.codePage, QString::fromLatin1(layout.lineBreak), lineBreak));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            bytes += lineBreak;
        // EncodeText has to append to what bytes already holds; the mark and the earlier lines are
        // in there.
        ASSERT_TRUE(EncodeText(layout.codePage, lines[i], bytes));
    }
    if (layout.breakAtEnd)
        bytes += lineBreak;

    CFileLines store;
    Load(store, bytes, layout.codePage);
    // A break after the last line opens one more, empty line: the five lines become six.
    std::vector<QString> expected = lines;
    if (layout.breakAtEnd)
        expected.push_back(QString());
    EXPECT_EQ(Lines(store), expected);
    EXPECT_EQ(store.GetLayout().byteOrderMark, layout.mark);
    // Compared as hex so that a failure shows NULs and non-ASCII bytes legibly.
    EXPECT_EQ(Save(store, layout.codePage).toHex(), bytes.toHex());
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, FileRoundTripTest, ::testing::ValuesIn(AllLayouts()), Name);

// An empty file still counts as one line. In "a\n\rb\n\r" the pair LF CR is a single break: the
// lines are "a", "b" and an empty one, where two separate breaks would give five. Saving must also
// bring back that same pair.
TEST(FileLinesTest, ShortFilesLoadAndStoreBack) {
    const std::vector<std::pair<QByteArray, int>> cases = {{"a\r\nb", 2},     {"a\r\nb\r\n", 3}, {"", 1},
                                                           {"a\r\n", 2},      {"\r\n", 2},       {"\r\n\r\n", 3},
                                                           {"a\n\rb\n\r", 3}, {"\n", 2},         {"\nb", 2}};
    for (const auto& [bytes, count] : cases) {
        CFileLines store;
        Load(store, bytes, CP_ACP);
        EXPECT_EQ(store.GetLineCount(), count) << bytes.toStdString();
        EXPECT_EQ(Save(store, CP_ACP), bytes);
    }
}

TEST(FileLinesTest, MixedBreaksAreWrittenAsTheFirstOne) {
    CFileLines store;
    Load(store, "a\nb\r\nc\rd", CP_ACP);
    EXPECT_EQ(Lines(store), (std::vector<QString>{"a", "b", "c", "d"}));
    EXPECT_EQ(store.GetLayout().lineBreak, LineBreak::LF);
    EXPECT_EQ(Save(store, CP_ACP), QByteArray("a\nb\nc\nd"));
}

TEST(FileLinesTest, EncodedLineKeepsNul) {
    CFileLines store;
    // The explicit length carries the text past the NUL, where a plain literal would end. The
    // three characters take three bytes in the OEM page but four in UTF-8, where the Cyrillic
    // letter needs two.
    store.AddLine(QStringView(u"a\0Ж", 3));
    EXPECT_EQ(store.GetLineEncoded(0, CP_OEMCP), QByteArray("a\0\x86", 3));
    EXPECT_EQ(store.GetLineEncoded(0, CP_UTF8), QByteArray("a\0\xD0\x96", 4));
}

// U+FEC0 and U+FED3 share the high byte FE with the mark in UTF-16, and the leading bytes EF BB in
// UTF-8 (EF BB 80 and EF BB 93 against EF BB BF). A check of only part of the mark would therefore
// eat a real letter.
TEST(FileLinesTest, LineStartingInTheMarkRangeKeepsItsCharacter) {
    for (unsigned page : {CP_UTF8, CP_UTF16, CP_UTF16_BE}) {
        QByteArray bytes;
        // The leading U+FEFF is encoded as an ordinary character, which yields exactly the bytes
        // of the mark in each of the three encodings.
        EncodeText(page, QStringView(u"\uFEFF\uFEC0a\r\n\uFEFFb\r\n\uFED3c"), bytes);
        CFileLines store;
        Load(store, bytes, page);
        // The file's mark goes; the same character on a later line stays.
        EXPECT_EQ(Lines(store),
                  (std::vector<QString>{QStringView(u"\uFEC0a").toString(), QStringView(u"\uFEFFb").toString(),
                                        QStringView(u"\uFED3c").toString()}))
            << page;
        EXPECT_EQ(Save(store, page), bytes) << page;
    }
}

// A new text is laid out as Linux keeps texts: LF, and a byte-order mark
// only in UTF-16, whose readers need it.
TEST(FileLinesTest, NewTextGetsLfAndAMarkOnlyInUtf16) {
    CFileLines store;
    store.AddLine(u"a");
    store.AddLine(u"b");
    EXPECT_EQ(Save(store, CP_UTF8), QByteArray("a\nb"));
    EXPECT_EQ(Save(store, CP_OEMCP), QByteArray("a\nb"));
    store.SetLayout(TextFileLayout::ForNewText(ENCODING_UTF16BE));
    // Eight bytes: two for the mark and two each for "a", the break and "b". The length is given
    // because the literal contains NULs.
    EXPECT_EQ(Save(store, CP_UTF16_BE), QByteArray("\xFE\xFF\0a\0\n\0b", 8));
    store.SetLayout(TextFileLayout::ForNewText(ENCODING_UTF16));
    // The literal is split after the mark because "a" is a hex digit and would otherwise be read
    // as part of the escape \xFE.
    EXPECT_EQ(Save(store, CP_UTF16), QByteArray("\xFF\xFE"
                                                "a\0\n\0b\0",
                                                8));
    // Replaces the UTF-16 layout, so the mark goes again while the lines stay as they were.
    store.SetLayout(TextFileLayout::ForNewText(ENCODING_UTF8));
    EXPECT_EQ(Save(store, CP_UTF8), QByteArray("a\nb"));
}

TEST(FileLinesTest, UnencodableCharacterStopsTheSaveWithItsPlace) {
    CFileLines store;
    store.AddLine(u"ok");
    store.AddLine(u"x = 1 € 2");
    try {
        Save(store, CP_OEMCP);
        FAIL() << "the euro sign has no place in code page 866";
    } catch (const EncodingError& error) {
        EXPECT_EQ(error.GetLine(), 1);
        EXPECT_EQ(error.GetColumn(), 6);
        EXPECT_EQ(error.GetCharacter(), u'€');
        EXPECT_STREQ(error.what(), "Line 2, column 7: the character U+20AC cannot be written in this encoding");
    }
    EXPECT_NO_THROW(Save(store, CP_ACP));  // 1251 has the euro sign
    // Encoding a single line does not throw: it returns an empty array and puts the index of the
    // offending character in the last argument.
    qsizetype at = -1;
    EXPECT_TRUE(store.GetLineEncoded(1, CP_KOI8_R, &at).isEmpty());
    EXPECT_EQ(at, 6);
    EXPECT_EQ(store.GetLineEncoded(1, CP_UTF8), QByteArray("x = 1 \xE2\x82\xAC 2"));
}

// With a single line the callback receives one value, the closing 0. The written bytes play no
// part here.
TEST(FileLinesTest, ProgressEndsWithZero) {
    CFileLines store;
    store.AddLine(u"a");
    std::vector<int> reported;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Archive archive(buffer, Archive::Store);
    store.Save(archive, CP_ACP, [&](int percent) { reported.push_back(percent); });
    EXPECT_EQ(reported, std::vector<int>{0});
}

// The tab size is a global setting, not a property of a store, so it is put to 6 around each test;
// otherwise the 4 set in ColumnsExpandTabs would reach later tests.
class TabSizeFixture : public ::testing::Test {
protected:
    void SetUp() override { SetTabSize(6); }
    void TearDown() override { SetTabSize(6); }
    CFileLines store;
};

// GetColumn turns a character index into a screen column, and -1 stands for the end of the line.
// In "ab\tc\td" the first tab runs from column 2 to 6, "c" takes 6, the second tab runs to 12 and
// "d" ends at 13. Index 9 lies three past the six characters, so it gives 13 + 3 = 16.
TEST_F(TabSizeFixture, ColumnsExpandTabs) {
    store.AddLine(u"\tab");
    EXPECT_EQ(store.GetColumn(0, 1), 6);
    EXPECT_EQ(store.GetColumn(0, 3), 8);
    EXPECT_EQ(store.GetColumn(0, -1), 8);
    store.AddLine(u"ab");
    EXPECT_EQ(store.GetColumn(1, 5), 5);
    // Tabs after plain characters, and characters asked beyond the text.
    store.AddLine(u"ab\tc\td");
    EXPECT_EQ(store.GetColumn(2, 2), 2);
    EXPECT_EQ(store.GetColumn(2, 3), 6);
    EXPECT_EQ(store.GetColumn(2, -1), 13);
    EXPECT_EQ(store.GetColumn(2, 9), 16);
    SetTabSize(4);
    // The new size counts at once for a line already stored.
    EXPECT_EQ(store.GetColumn(0, 1), 4);
    SetTabSize(0);  // never taken
    EXPECT_EQ(store.GetColumn(0, 1), 4);
}

TEST_F(TabSizeFixture, EqualWidestLinesCacheTheLaterOne) {
    store.AddLine(u"abcd");
    store.AddLine(u"x");
    store.AddLine(u"wxyz");
    EXPECT_EQ(store.GetCachedWidestLine(), 0);  // an equal width does not take over
    store.SetLine(0, u"abc");                   // the cached line got narrower
    // Restoring the old width does not restore the cache: once it is unknown (-1), only a full
    // search fills it.
    store.SetLine(0, u"abcd");
    EXPECT_EQ(store.GetCachedWidestLine(), -1);
    // This call does the search and must come before the next check. On equal widths the search
    // settles on the later line, 2, although adding lines had kept the earlier one.
    EXPECT_EQ(store.GetWidestLineWidth(), 4);
    EXPECT_EQ(store.GetCachedWidestLine(), 2);
}

TEST_F(TabSizeFixture, WidestLineCacheFollowsEdits) {
    store.AddLine(u"a");
    store.AddLine(u"abcdef");
    store.AddLine(u"ab");
    EXPECT_EQ(store.GetWidestLineWidth(), 6);
    EXPECT_EQ(store.GetCachedWidestLine(), 1);
    // Two lines put in above move the cached index from 1 to 3 without a new search.
    store.InsertLines(0, u"", 2);
    EXPECT_EQ(store.GetCachedWidestLine(), 3);
    EXPECT_EQ(store.SetLine(0, u"abcdefgh"), 8);
    EXPECT_EQ(store.GetCachedWidestLine(), 0);
    // Takes away the widest line itself, so the cache is dropped, not shifted.
    store.RemoveLines(0, 1);
    EXPECT_EQ(store.GetCachedWidestLine(), -1);
    EXPECT_EQ(store.SetLine(0, u"x"), -1);  // unknown stays unknown
    EXPECT_EQ(store.GetWidestLineWidth(), 6);
    EXPECT_EQ(store.GetCachedWidestLine(), 2);
    EXPECT_EQ(store.SetLine(2, u"abc"), 3);  // the widest got narrower
    EXPECT_EQ(store.GetCachedWidestLine(), -1);
    store.GetWidestLineWidth();
    store.SetLineCount(2);
    EXPECT_EQ(store.GetCachedWidestLine(), -1);
}

// A record that must grow gets its new length plus 10: 15 gives 25, 5 gives 15, 16 gives 26. A
// text that fits, even exactly as 15 in 15, leaves the capacity alone.
TEST(FileLinesTest, RecordsKeepSlackAndShrinkPastTwenty) {
    CFileLines store;
    store.AddLine(Text(15));
    EXPECT_EQ(store.GetLineCapacity(0), 25);
    store.SetLine(0, u"");
    EXPECT_EQ(store.GetLineCapacity(0), 0);  // capacity 25: freed
    store.SetLine(0, Text(5));
    EXPECT_EQ(store.GetLineCapacity(0), 15);
    store.SetLine(0, u"");
    EXPECT_EQ(store.GetLineCapacity(0), 15);  // capacity 15: kept at length 0
    EXPECT_EQ(store.GetLineLength(0), 0);
    store.SetLine(0, Text(15));
    EXPECT_EQ(store.GetLineCapacity(0), 15);
    store.SetLine(0, Text(16));
    EXPECT_EQ(store.GetLineCapacity(0), 26);
    EXPECT_EQ(store.GetLine(0), Text(16));
}

// A 1,000-line table with 1,100 slots, reached through the growth rule.
void MakeThousandLinesInElevenHundredSlots(CFileLines& table) {
    table.SetLineCount(2000);  // a new table: 2,000 + 10
    table.SetLineCount(1005);  // below 2,010 - 2 x 200: 1,005 + 200
    table.SetLineCount(1000);  // below 1,205 - 2 x 100: 1,000 + 100
    // ASSERT_EQ needs a function returning void, so the table is passed in by reference.
    ASSERT_EQ(table.GetTableCapacity(), 1100);
}

// The step is a tenth of the old line count, here 100, so the table shrinks only below 1,100 - 2 x
// 100 = 900 lines. Removing 100 leaves exactly 900 and keeps the slots; removing 300 leaves 700,
// which gives 700 + 100 = 800.
TEST(FileLinesTest, TableShrinksOnlyPastTwoSteps) {
    CFileLines kept;
    MakeThousandLinesInElevenHundredSlots(kept);
    kept.RemoveLines(0, 100);
    EXPECT_EQ(kept.GetTableCapacity(), 1100);

    CFileLines shrunk;
    MakeThousandLinesInElevenHundredSlots(shrunk);
    shrunk.RemoveLines(0, 300);
    EXPECT_EQ(shrunk.GetTableCapacity(), 800);
    EXPECT_EQ(shrunk.GetLineCount(), 700);
}

TEST(FileLinesTest, TableGrowsByATenth) {
    CFileLines table;
    table.SetLineCount(1000);
    EXPECT_EQ(table.GetTableCapacity(), 1010);
    table.AddLine(u"a");  // 1,001 still fits
    EXPECT_EQ(table.GetTableCapacity(), 1010);
    table.InsertLines(0, u"b", 10);  // 1,011: 1,011 + 100
    EXPECT_EQ(table.GetTableCapacity(), 1111);
    EXPECT_EQ(table.GetLine(0), QStringLiteral("b"));
    // The ten inserted lines push "a" from index 1,000 to 1,010.
    EXPECT_EQ(table.GetLine(1010), QStringLiteral("a"));
}

TEST(FileLinesTest, InsertAndRemoveMoveTheRightLines) {
    CFileLines store;
    for (const char16_t* t : {u"a", u"b", u"c", u"d"})
        store.AddLine(t);
    store.InsertLines(1, u"x", 2);
    EXPECT_EQ(Lines(store), (std::vector<QString>{"a", "x", "x", "b", "c", "d"}));
    store.RemoveLines(2, 2);
    EXPECT_EQ(Lines(store), (std::vector<QString>{"a", "x", "c", "d"}));
    store.InsertLines(6, u"", 1);  // past the end: extended with empty lines
    EXPECT_EQ(Lines(store), (std::vector<QString>{"a", "x", "c", "d", "", "", ""}));
    // Removes through to the last line, so nothing is left to move up.
    store.RemoveLines(3, 4);
    EXPECT_EQ(Lines(store), (std::vector<QString>{"a", "x", "c"}));
}

}  // namespace
