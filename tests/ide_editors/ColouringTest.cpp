// Syntax colouring: each language's lexer on a fixture beside the colouring
// it must give, the keyword test, and the cached lexical states of a document
// against a full rescan after random edits.
#include <string_view>

#include <gtest/gtest.h>

#include <QFile>
#include <random>

#include "CaseNames.h"
#include "DocumentTestSupport.h"
#include "GoldenFile.h"
#include "editors/SyntaxColouring.h"

namespace {

// One letter per token kind.
char KindLetter(uint8_t kind) {
    // The index in the string is the numeric value of the token kind, so the letters must stay in
    // the order of the kinds. It is an array, not a pointer, because the next line takes its size.
    static const char letters[] = ".#K!*?L|sSH";
    // sizeof counts the ending NUL, so the limit is 11: kind 10 gives H, and 11 or more gives X
    // instead of a read past the end.
    return kind < sizeof(letters) - 1 ? letters[kind] : 'X';
}

// variant goes between the fixture name and .colours in the golden file's name, so one fixture can
// be lexed as two types: velix.hop.colours and velix.hop.plain.colours.
struct LanguageCase {
    const char* fixture;
    int docType;
    const char* variant = "";
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.fixture; }

class LexerGoldenTest : public ::testing::TestWithParam<LanguageCase> {
    TabSize6 tabSize_;
};

// Every line as painted, and under it one letter per character for its kind.
TEST_P(LexerGoldenTest, ColoursTheFixtureAsItsGoldenFileSays) {
    const LanguageCase& c = GetParam();
    QFile file(QString::fromStdString(golden::GoldenPath(std::string("ide_editors/colouring/") + c.fixture)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    std::string out;
    // The state one line ends in is handed to the next, so the lines must be lexed in file order.
    int state = LEX_PLAIN;
    for (const QString& line : lines) {
        const QString display = MakeDisplayText(line, GetTabSize());
        // LexLine writes one kind per display character here, so the size is that of the display
        // text, with tabs expanded and the trailing blank counted, not that of the source line.
        std::vector<uint8_t> kinds(display.size());
        state = LexLine(c.docType, display, state, kinds.data());
        out += display.toStdString() + "\n";
        for (uint8_t kind : kinds)
            out += KindLetter(kind);
        out += "\n";
    }
    EXPECT_TRUE(golden::MatchesGolden(out, std::string("ide_editors/colouring/") + c.fixture + c.variant + ".colours"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Languages, LexerGoldenTest,
                         ::testing::Values(LanguageCase{"velix.hop", DOCTYPE_VELIX},
                                           LanguageCase{"c.c", DOCTYPE_C},
                                           LanguageCase{"fortran.for", DOCTYPE_FORTRAN},
                                           LanguageCase{"refal.ref", DOCTYPE_REFAL},
                                           LanguageCase{"velix.hop", DOCTYPE_TEXT, ".plain"}),
                         [](const auto& info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores, so the fixture name with its dot cannot serve; the
                             // type number tells the two velix.hop cases apart.
                             return std::string(info.param.docType == DOCTYPE_TEXT ? "Plain" : "") +
                                    std::to_string(info.param.docType);
                         });

TEST(DisplayTextTest, ExpandsTabsAndShowsControlCharactersWithATrailingBlank) {
    using namespace std::string_view_literals;
    // Tabs advance to the next multiple of the tab size: in ab, tab, c, tab, d with size 4 the
    // first tab fills columns 2 and 3, the second 5 to 7, and d stands in column 8. U+0001 is
    // shown as a question mark, NUL as a colon.
    const struct {
        std::u16string_view line;
        int tabSize;
        const char* display;
    } cases[] = {
        {u""sv, 4, " "},
        {u"plain text"sv, 4, "plain text "},
        {u"\tx"sv, 4, "    x "},
        {u"ab\tc\td"sv, 4, "ab  c   d "},
        {u"a\u0001b\u0000c"sv, 4, "a?b:c "},
        {u"abc\t"sv, 1, "abc  "},
    };
    for (const auto& c : cases) {
        const QStringView line(c.line.data(), static_cast<qsizetype>(c.line.size()));
        EXPECT_EQ(MakeDisplayText(line, c.tabSize), QString::fromLatin1(c.display)) << line.toString().toStdString();
    }
}

TEST(KeywordTest, MatchesWholeWordsOnlyAndKeepsAnsweringInsideAKeyword)
{
    const std::vector<QString>& velix = KeywordsOf(DOCTYPE_VELIX);
    // A match sets skip to the keyword's length less one: END PART has 8 characters and gives 7. A
    // letter right before or after, as in xON and ONE, prevents the match, and with exact set so
    // does a different letter case.
    struct Case {
        const char* text;
        int index;
        bool exact;
        bool match;
        int skip; // characters of the keyword after the first
    } cases[] = {
        {"END PART.", 0, true, true, 7},  {"end part", 0, true, false, 0}, {"ENDPART", 0, true, false, 0},
        {"xON", 1, true, false, 0},       {"ONE", 0, true, false, 0},       {"ON", 0, true, true, 1},
        {"x DEFINED ON", 2, true, true, 9},
    };
    for (const Case& c : cases) {
        int skip = 0;
        EXPECT_EQ(MatchKeyword(QString::fromLatin1(c.text), c.index, skip, velix, c.exact), c.match) << c.text;
        EXPECT_EQ(skip, c.skip) << c.text;
    }
    int skip = 0;
    EXPECT_TRUE(MatchKeyword(QStringLiteral("call x"), 0, skip, KeywordsOf(DOCTYPE_FORTRAN), false));
    // With skip above zero the answer comes from the count, whatever the text: 2 goes to 1 and the
    // result is true. A caller that asks once per character thus passes over the rest of a
    // keyword.
    skip = 2;
    EXPECT_TRUE(MatchKeyword(QStringLiteral("anything"), 5, skip, velix, true));
    EXPECT_EQ(skip, 1);
}
// clang-format on

// A full rescan of the states, the reference for the cache.
std::vector<int> RescanStates(CSourceDocument& document) {
    std::vector<int> states;
    int state = LEX_PLAIN;
    for (int line = 0; line < document.GetLineCount(); ++line) {
        // Stored before the line is lexed, so entry n is the state in which line n begins, the
        // same meaning as GetLexState(n); entry 0 is LEX_PLAIN.
        states.push_back(state);
        const QString display = MakeDisplayText(document.GetLines().GetLine(line), GetTabSize());
        state = LexLine(document.GetDocType(), display, state, nullptr);
    }
    return states;
}

class LexStateCacheTest : public ::testing::TestWithParam<int> {
    TabSize6 tabSize_;
};

TEST_P(LexStateCacheTest, EqualsAFullRescanAfterRandomEdits) {
    const int docType = GetParam();
    CSourceDocument document;
    document.SetDocType(docType);
    const QStringList pieces = {"/*", "*/", "?", "x", " ", "'", "\"", "\\", "//", "\r\n", "int", "REAL", "!"};
    std::mt19937 random(29 + docType);
    QStringList start;
    for (int i = 0; i < 60; ++i)
        start << pieces[random() % pieces.size()] + pieces[random() % pieces.size()];
    SetLines(document, start);

    for (int step = 0; step < 400; ++step) {
        const int count = document.GetLineCount();
        const int line0 = static_cast<int>(random() % count);
        const int line1 = std::min(count - 1, line0 + static_cast<int>(random() % 3));
        // The extra one allows the position after the last character and keeps the divisor above
        // zero on an empty line.
        const int col0 = static_cast<int>(random() % (document.GetLines().GetLineLength(line0) + 1));
        const int col1 = static_cast<int>(random() % (document.GetLines().GetLineLength(line1) + 1));
        TextRange range = Range(line0, col0, line1, col1);
        if (line0 == line1 && col1 < col0)
            std::swap(range.firstColumn, range.lastColumn);
        QString text;
        for (int n = static_cast<int>(random() % 3); n > 0; --n)
            text += pieces[random() % pieces.size()];
        if (random() % 5 == 0)
            document.Undo(1);
        else
            document.Edit(range, text, EDIT_TYPING);
        // Ask for some lines only, as a view does, then check all of them now
        // and then.
        const int asked = static_cast<int>(random() % document.GetLineCount());
        document.GetLexState(asked);
        if (step % 7 == 0) {
            const std::vector<int> expected = RescanStates(document);
            // Going up from the last line in strides of 1 to 5 makes the first question the
            // farthest; the later ones ask for states the cache has already passed.
            for (int line = document.GetLineCount() - 1; line >= 0; line -= 1 + static_cast<int>(random() % 5))
                ASSERT_EQ(document.GetLexState(line), expected[line]) << "step " << step << " line " << line;
        }
    }
    const std::vector<int> expected = RescanStates(document);
    for (int line = 0; line < document.GetLineCount(); ++line)
        ASSERT_EQ(document.GetLexState(line), expected[line]) << "line " << line;
}

INSTANTIATE_TEST_SUITE_P(CarryingLanguages, LexStateCacheTest, ::testing::Values(DOCTYPE_VELIX, DOCTYPE_C),
                         NumberedCaseName());

TEST(LexStateCacheCostTest, AnEditLexesOnlyTheLinesWhoseStateChanged) {
    TabSize6 tabSize;
    CSourceDocument document;
    document.SetDocType(DOCTYPE_C);
    QStringList lines;
    for (int i = 0; i < 1000; ++i)
        lines << QStringLiteral("int x%1; // note").arg(i);
    SetLines(document, lines);
    const LexicalStateCache& cache = document.GetLexStateCache();
    document.GetLexState(999);
    const long long full = cache.GetLexedLines();
    EXPECT_EQ(full, 999);

    // A keystroke that changes no state: the edited line is lexed again, and
    // the states below are confirmed by the first one.
    document.Edit(TextPosition(500, 3), QStringLiteral("y"), EDIT_TYPING);
    EXPECT_EQ(document.GetLexState(999), LEX_PLAIN);
    EXPECT_EQ(cache.GetLexedLines() - full, 1);

    // Opening a comment changes the states below as far as they are asked for.
    const long long before = cache.GetLexedLines();
    document.Edit(TextPosition(500, 0), QStringLiteral("/*"), EDIT_TYPING);
    EXPECT_EQ(document.GetLexState(520), LEX_BLOCK_COMMENT);
    EXPECT_EQ(cache.GetLexedLines() - before, 20);
    // Closing it again at once: the old states hold again after one line.
    document.Edit(TextPosition(500, 2), QStringLiteral("*/"), EDIT_TYPING);
    const long long closed = cache.GetLexedLines();
    EXPECT_EQ(document.GetLexState(999), LEX_PLAIN);
    EXPECT_LE(cache.GetLexedLines() - closed, 21);
}

}  // namespace
