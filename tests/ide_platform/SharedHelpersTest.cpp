// The shared string, path and file helpers, as tables of cases.
#include <gtest/gtest.h>

#include <QDir>
#include <vector>

#include "CaseNames.h"
#include "QtText.h"
#include "TempDir.h"
#include "platform/Resources.h"
#include "platform/SharedHelpers.h"
#include "platform/UserPrompts.h"

namespace {

// A path with the two parts expected from it.
struct PathCase {
    const char* path;
    const char* name;
    const char* directory;
};

// GoogleTest finds this through the namespace of its argument, so it must stay beside the type.
// Without it a failing case would be shown as raw bytes instead of its path.
void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class PathPartsTest : public ::testing::TestWithParam<PathCase> {};

// The last separator of either kind splits the path: "a/b\c" gives "c" and "a/b". The separator
// belongs to neither part, so "C:\" has an empty name and the directory "C:". Without a separator
// the whole text is the name.
TEST_P(PathPartsTest, NameAndDirectory) {
    EXPECT_EQ(GetFileName(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().name));
    EXPECT_EQ(GetFileDirectory(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().directory));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PathPartsTest,
                         ::testing::Values(PathCase{"C:\\a\\b.hop", "b.hop", "C:\\a"},
                                           PathCase{"C:\\", "", "C:"},
                                           PathCase{"a/b\\c", "c", "a/b"},
                                           PathCase{"a\\b/c", "c", "a\\b"},
                                           PathCase{"m.hop", "m.hop", ""},
                                           PathCase{"/home/u/x.prn", "x.prn", "/home/u"},
                                           PathCase{"", "", ""}), NumberedCaseName());

TEST(SharedHelpersTest, QuotePathIfBlank)
{
    // Only a space calls for quotes, a tab does not. Quotes already there are not recognised, so a
    // quoted path with a space gets a second pair.
    const std::vector<std::pair<QString, QString>> cases = {
        {"", ""},
        {"a b", "\"a b\""},
        {"a\tb", "a\tb"},
        {"plain", "plain"},
        {"\"a b\"", "\"\"a b\"\""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(QuotePathIfBlank(in), out) << in.toStdString();
}
// clang-format on

struct QuotedCase {
    const char* text;
    // Counts the quoted fields from 1; text outside quotes is not counted.
    int n;
    const char* field;
};

void PrintTo(const QuotedCase& c, std::ostream* os) { *os << c.text << " field " << c.n; }

class QuotedFieldTest : public ::testing::TestWithParam<QuotedCase> {};

// An empty pair of quotes is a field too, which makes "z" the third one in its case. Zero, a
// negative number, a number past the last field and a quote that is never closed all give an empty
// text.
TEST_P(QuotedFieldTest, Field) {
    EXPECT_EQ(GetQuotedField(QString::fromUtf8(GetParam().text), GetParam().n), QString::fromUtf8(GetParam().field));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, QuotedFieldTest,
                         ::testing::Values(QuotedCase{"(1 2 \"a.hop\" \"b c\")", 1, "a.hop"},
                                           QuotedCase{"(1 2 \"a.hop\" \"b c\")", 2, "b c"},
                                           QuotedCase{"\"a\" \"\" x", 2, ""},
                                           QuotedCase{"\"a\" \"\" x", 3, ""},
                                           QuotedCase{"\"a\" \"\" \"z\"", 3, "z"},
                                           QuotedCase{"\"a\"", 0, ""},
                                           QuotedCase{"\"a\"", -1, ""},
                                           QuotedCase{"x \"", 1, ""},
                                           QuotedCase{"x \"open", 1, ""}), NumberedCaseName());

TEST(SharedHelpersTest, NextTokenWithBlanks)
{
    QString token;
    // Passed by reference: each call starts here and moves it on, so one variable carries the
    // reading through the text.
    int position = 0;
    NextToken(token, QStringLiteral("  12  34"), position, QLatin1Char(' '));
    EXPECT_EQ(token, QStringLiteral("12"));
    // The token ends at index 4, but the blanks after it are skipped as well, which leaves the
    // position on the "3" at index 6.
    EXPECT_EQ(position, 6);
    NextToken(token, QStringLiteral("  12  34"), position, QLatin1Char(' '));
    EXPECT_EQ(token, QStringLiteral("34"));
    EXPECT_EQ(position, 8);
    // At the end of the text the token is cleared and the position stays at 8, the length, so a
    // caller can stop at an empty token.
    NextToken(token, QStringLiteral("  12  34"), position, QLatin1Char(' '));
    EXPECT_EQ(token, QString());
    EXPECT_EQ(position, 8);
}
// clang-format on

TEST(SharedHelpersTest, NextTokenReadsWordQuotedTextWord) {
    // The caller picks the separator for each call by what it expects next. With a quote as
    // separator the opening quote is skipped and the blank inside the name is kept. The closing
    // quote must be consumed too, or the last call would return it instead of "17".
    const QString text = QStringLiteral("5 \"my file.hop\" 17");
    QString token;
    int position = 0;
    NextToken(token, text, position, QLatin1Char(' '));
    EXPECT_EQ(token, QStringLiteral("5"));
    NextToken(token, text, position, QLatin1Char('"'));
    EXPECT_EQ(token, QStringLiteral("my file.hop"));
    NextToken(token, text, position, QLatin1Char(' '));
    EXPECT_EQ(token, QStringLiteral("17"));
}

TEST(SharedHelpersTest, GetStringLine) {
    struct Case {
        const char* text;
        int n;
        bool found;
        const char* line;
    };
    const Case cases[] = {
        {"x\ny", 1, true, "y"}, {"x\ny", 2, false, ""},     {"x\ny", 0, true, "x"},
        {"x\n", 1, true, ""},   {"a\r\nb", 0, true, "a\r"}, {"", 0, true, ""},
    };
    for (const Case& c : cases) {
        // The old content shows that the line is overwritten in every case, and cleared when it is
        // not found.
        QString line = QStringLiteral("stale");
        EXPECT_EQ(GetStringLine(QString::fromUtf8(c.text), line, c.n), c.found) << c.text << c.n;
        EXPECT_EQ(line, QString::fromUtf8(c.line)) << c.text << c.n;
    }
}

// Replaces message boxes and output lines by records, so that the tests can run without a user and
// check what was asked and printed.
class PromptFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHandler([this](const QString& text, unsigned type, int*) {
            asked.push_back({text, type});
            // Answers are used up from the front, one for each question. Once they run out the
            // answer is Cancel, which also ends a loop that would otherwise ask again for ever.
            const int answer = answers.empty() ? IDCANCEL : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer;
        });
        SetOutputLineHandler([this](const QString& line) { output.push_back(line); });
    }
    void TearDown() override {
        // The handlers hold a pointer to this fixture, which is destroyed after each test, so they
        // must not stay set.
        SetMessageBoxHandler({});
        SetOutputLineHandler({});
    }
    std::vector<std::pair<QString, unsigned>> asked;
    std::vector<int> answers;
    std::vector<QString> output;
    TempDir dir;
};

TEST_F(PromptFixture, CheckSumCountsTabAsBlankAndIgnoresCarriageReturn) {
    uint32_t sum = 0;
    // The two files differ only in their line ends and must give the same sum.
    ASSERT_TRUE(GetFileCheckSum(Q(dir.Write("crlf", "a\tb\r\n")), sum));
    EXPECT_EQ(sum, 240u);
    ASSERT_TRUE(GetFileCheckSum(Q(dir.Write("lf", "a\tb\n")), sum));
    EXPECT_EQ(sum, 240u);
    // The byte counts as 255, not as -1: 0xFFFFFFF0 + 0xFF is 0x1000000EF, of which the low 32
    // bits are 0xEF.
    EXPECT_EQ(AddToCheckSum(0xFFFFFFF0u, "\xFF", 1), 0xEFu);  // wraps around
    EXPECT_TRUE(asked.empty());
}

TEST_F(PromptFixture, CheckSumAsksUntilCancelled) {
    uint32_t sum = 77;
    // Retry leads to a second attempt, which fails again and asks again, and Cancel ends it: two
    // questions in all. The caller's sum keeps its 77.
    answers = {IDRETRY, IDCANCEL};
    EXPECT_FALSE(GetFileCheckSum(Q(dir.File("missing.hop")), sum));
    EXPECT_EQ(sum, 77u);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, QStringLiteral("Can not open file \"%1\"").arg(Q(dir.File("missing.hop"))));
    EXPECT_EQ(asked[0].second, unsigned(MB_RETRYCANCEL | MB_ICONEXCLAMATION));
}

TEST_F(PromptFixture, DeleteReportsOnlyRealFailures) {
    const QString present = Q(dir.Write("a.for", "x"));
    EXPECT_TRUE(DeleteFileOrPrompt(present));
    // A file that does not exist counts as deleted. A missing folder is a failure, and it is
    // reported as an output line without a message box.
    EXPECT_TRUE(DeleteFileOrPrompt(present));  // already gone
    EXPECT_TRUE(output.empty());
    const QString inMissingFolder = Q(dir.File("gone/a.for"));
    EXPECT_FALSE(DeleteFileOrPrompt(inMissingFolder));
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0], QStringLiteral("--- Fatal error: can't write or delete file \"%1\".").arg(inMissingFolder));
    EXPECT_TRUE(asked.empty());
}

TEST_F(PromptFixture, ShortPathCreatesAMissingFolderOnRequest) {
    const QString existing = Q(dir.Path());
    EXPECT_EQ(GetShortPathCreatingFolder(existing), QDir::cleanPath(existing));
    EXPECT_TRUE(asked.empty());

    const QString missing = Q(dir.File("out"));
    EXPECT_EQ(GetShortPathCreatingFolder(missing), QString());  // the default answer: Cancel
    EXPECT_FALSE(dir.Exists("out"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, missing + QStringLiteral("\nDirectory not found. Create?"));

    // The handler removes each answer it gives, so every agreed question needs a new one.
    answers = {IDOK};
    EXPECT_EQ(GetShortPathCreatingFolder(missing), missing);
    EXPECT_TRUE(QFileInfo(missing).isDir());

    answers = {IDOK};
    // The parent "x" is missing as well, and only the last folder of a path is created. So
    // creation fails despite the OK, a second message says so, and the result is empty.
    const QString twoLevels = Q(dir.File("x/y"));
    EXPECT_EQ(GetShortPathCreatingFolder(twoLevels), QString());
    EXPECT_EQ(asked.back().first, twoLevels + QStringLiteral("\nCan not create directory."));
}

TEST_F(PromptFixture, LongPathFindsTheFileAsItIsNamed) {
    dir.Write("Model.HOP", "x");
    QString full;
    // The result is the length of the path stored in the second argument, spelled as on disk, and
    // 0 when no file matches.
    const int length = GetLongPath(Q(dir.File("model.hop")), full);
    EXPECT_EQ(length, full.size());
    EXPECT_EQ(full, Q(dir.File("Model.HOP")));
    EXPECT_EQ(GetLongPath(Q(dir.File("none.hop")), full), 0);
}

}  // namespace
