// The output window's model: the error-log reader, the messages it makes and
// the navigation between them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../ide_project/QtPrinters.h"
#include "CaseNames.h"
#include "TempDir.h"
#include "project/OutputWindowManager.h"

namespace {

// Tests the output window's model in two ways: a table of record heads goes through the parser one
// by one, and a fixture feeds whole logs or found places to a manager and compares its text,
// counts, messages and navigation. The fixture's hooks record what the manager asks of its
// surroundings, so a test can set the manager's own state against the places opened and the text
// appended. Each fixture test calls Reset before it reads or adds anything, because the header
// given there takes the first output lines and shifts the indexes of those that follow.
struct HeadCase {
    const char* line;
    // When this is false the four fields below are not compared.
    bool valid;
    // Line numbers here are as the log writes them, counted from 1; ReadLog turns them into
    // zero-based ones later, so 4 here is 3 in a message.
    int line1;
    int line2;
    const char* file1;
    const char* file2;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its log line
// instead of dumping the struct's bytes.
void PrintTo(const HeadCase& c, std::ostream* out) { *out << c.line; }

class RecordHeadTest : public testing::TestWithParam<HeadCase> {};

TEST_P(RecordHeadTest, ReadsPlacesAndNames) {
    const HeadCase& c = GetParam();
    LogRecordHead head;
    ASSERT_EQ(ParseLogRecordHead(QString::fromUtf8(c.line), head), c.valid) << c.line;
    if (!c.valid)
        return;
    EXPECT_EQ(head.line1, c.line1);
    EXPECT_EQ(head.line2, c.line2);
    EXPECT_EQ(head.file1, QString::fromUtf8(c.file1));
    EXPECT_EQ(head.file2, QString::fromUtf8(c.file2));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Heads, RecordHeadTest,
    testing::Values(
        // the compiler's one-place record: no second place
        HeadCase{"(4 7 10 0 0 0 \"bad.hop\" \"\")", true, 4, 0, "bad.hop", ""},
        // two places: the fourth number is the second place's line
        HeadCase{"(12 3 5 40 1 2 \"a.hop\" \"b.hin\")", true, 12, 40, "a.hop", "b.hin"},
        // the short form: the second integer is the second place's line
        HeadCase{"(5 9 \"x.hop\")", true, 5, 9, "x.hop", ""},
        HeadCase{"(  5\t9 \"x y.hop\" \"z\")", true, 5, 9, "x y.hop", "z"},
        HeadCase{"(5 \"x.hop\")", false, 0, 0, "", ""},
        HeadCase{"(5 9 \"\" \"x.hop\")", false, 0, 0, "", ""},
        HeadCase{" (5 9 \"x.hop\")", false, 0, 0, "", ""},
        HeadCase{"(99999999999 9 \"x.hop\")", false, 0, 0, "", ""},
        HeadCase{"(a b \"x.hop\")", false, 0, 0, "", ""}), NumberedCaseName());

class OutputWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the file and the zero-based line of each place opened, in order; the last argument
        // is dropped, so no test here depends on it.
        manager_.GetHooks().openSourceAt = [this](const QString& file, int first, int) {
            opened_ << QStringLiteral("%1:%2").arg(file).arg(first);
        };
        manager_.GetHooks().addPartLine = [this](const QString& line) { partLines_ << line; };
        // Gets only what is appended after Reset: the header line shows up in GetText() but not in
        // document_.
        manager_.GetHooks().appendToDocument = [this](const QString& text) { document_ += text; };
    }

    // Puts the log into the folder that Base() names, so relative file names in its records
    // resolve beside it.
    QString WriteLog(const char* text) const
    {
        const QString path = QString::fromStdString(temp_.Write("OUTPUT.LOG", text));
        return path;
    }
    QString Base() const { return QString::fromStdString(temp_.Path()); }

    TempDir temp_;
    COutputWindowManager manager_;
    QStringList opened_;
    QStringList partLines_;
    QString document_;
};
// clang-format on

const char kCompilerLog[] =
    "(4 7 10 0 0 0 \"bad.hop\" \"\")\n"
    "Unexpected token\n"
    "END OF ERROR\n"
    "\n"
    "(9 1 3 2 5 6 \"bad.hop\" \"inc.hin\")\n"
    "first half\n"
    "\n"
    "second half\n"
    "END OF WARNING\n"
    "plain line\n"
    "<PART Main\n"
    "(oops\n"
    "(20 2 2 0 0 0 \"/abs/other.hop\" \"\")\n"
    "Divide by zero\n"
    "END OF ERROR\n";

// Fifteen log lines become six output lines. Each record folds its head, text and end marker into
// one line, the empty line between two records vanishes, and "(oops", which is no valid head,
// stays as plain text.
TEST_F(OutputWindowTest, CompilerLogShowsOneLinePerRecordAndCounts) {
    manager_.Reset(QStringLiteral("Compiling..."));
    BuildCounts counts;
    manager_.ReadLog(WriteLog(kCompilerLog), Base(), counts, true);

    EXPECT_EQ(counts.errors, 2);
    EXPECT_EQ(counts.warnings, 1);
    // Errors start with "---" and warnings with "***". Each text line of a record is followed by
    // one blank, and the empty line inside the warning adds its own, hence two blanks between the
    // halves and one at the end.
    EXPECT_EQ(manager_.GetText(), QStringLiteral("Compiling...\r\n"
                                                 "--- Unexpected token \r\n"
                                                 "*** first half  second half \r\n"
                                                 "plain line\r\n"
                                                 "<PART Main\r\n"
                                                 "(oops\r\n"
                                                 "--- Divide by zero \r\n"));
    EXPECT_EQ(manager_.GetLineCount(), 7);
    EXPECT_TRUE(partLines_.isEmpty()) << "a compiler log shows part lines";

    const QList<ErrAttrib> messages = manager_.GetMessages();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].firstOutputLine, 1);
    EXPECT_EQ(messages[0].file1, Base() + QStringLiteral("/bad.hop"));
    EXPECT_EQ(messages[0].firstLine1, 3);
    // The head gives 0 for a missing second place, and the step to zero-based lines makes it -1.
    EXPECT_EQ(messages[0].firstLine2, -1) << "one place only";
    EXPECT_EQ(messages[1].firstOutputLine, 2);
    EXPECT_EQ(messages[1].firstLine1, 8);
    EXPECT_EQ(messages[1].file2, Base() + QStringLiteral("/inc.hin"));
    // The head "(9 1 3 2 ..." has 2 as its fourth number, which becomes 1 here.
    EXPECT_EQ(messages[1].firstLine2, 1);
    // Three plain lines, at 3, 4 and 5, lie between the second and the third message.
    EXPECT_EQ(messages[2].firstOutputLine, 6);
    // An absolute name is kept as it is, without the base folder in front.
    EXPECT_EQ(messages[2].file1, QStringLiteral("/abs/other.hop"));

    // After a build no message is shown yet: Next shows the second one.
    EXPECT_EQ(manager_.GetCurrentMessage(), 0);
    const NavigateBarTexts texts = manager_.GetNavigateBarTexts();
    EXPECT_EQ(texts.next, QStringLiteral("To 2 of 3"));
    EXPECT_EQ(texts.previous, QStringLiteral("To 3 of 3"));
    // No history hooks are set in this test, so the buttons keep their plain captions.
    EXPECT_EQ(texts.dependence, QStringLiteral("Depend"));
    EXPECT_EQ(texts.backward, QStringLiteral("Backward"));
    EXPECT_EQ(document_, QStringLiteral("--- Unexpected token \r\n*** first half  second half \r\nplain line\r\n"
                                        "<PART Main\r\n(oops\r\n--- Divide by zero \r\n"));
}

// The last argument of ReadLog decides where a "<PART" line goes: with true it stays in the text,
// as in the compiler log test, and with false it goes to the hook and is left out of the text.
TEST_F(OutputWindowTest, ConfiguratorLogSendsPartLinesToThePartsPane) {
    bool resolved = false;
    manager_.GetHooks().resolvePartReferences = [&resolved] { resolved = true; };
    manager_.Reset(QString());
    BuildCounts counts;
    manager_.ReadLog(WriteLog("<PART Main\nshown\n"), Base(), counts, false);
    EXPECT_EQ(partLines_, QStringList{QStringLiteral("<PART Main")});
    EXPECT_TRUE(resolved);
    EXPECT_EQ(manager_.GetText(), QStringLiteral("shown\r\n"));
}

TEST_F(OutputWindowTest, AnEndMarkerWithATrailingBlankLeavesTheRecordOpenToTheEnd) {
    manager_.Reset(QStringLiteral("head"));
    BuildCounts counts;
    manager_.ReadLog(WriteLog("plain\n(3 1 1 0 0 0 \"a.hop\" \"\")\nmessage\nEND OF ERROR \n"), Base(), counts, true);
    EXPECT_EQ(counts.errors, 0);
    EXPECT_EQ(manager_.GetText(), QStringLiteral("head\r\nplain\r\n\r\n"));
    ASSERT_EQ(manager_.GetPointCount(), 1);
    EXPECT_EQ(manager_.GetMessages()[0].firstOutputLine, 2);
}

TEST_F(OutputWindowTest, MissingLogAddsNothing) {
    manager_.Reset(QString());
    BuildCounts counts;
    manager_.ReadLog(Base() + QStringLiteral("/none.log"), Base(), counts, true);
    EXPECT_EQ(manager_.GetLineCount(), 0);
    EXPECT_FALSE(manager_.HasPoints());
}

TEST_F(OutputWindowTest, ResetAndAppendCountLines) {
    manager_.Reset(QString());
    EXPECT_EQ(manager_.GetLineCount(), 0);
    // LF and CRLF both end a line, and the unfinished "c" counts as a third; the empty append
    // after it adds none.
    manager_.AppendText(QStringLiteral("a\nb\r\nc"));
    manager_.AppendText(QString());
    EXPECT_EQ(manager_.GetLineCount(), 3);
    EXPECT_EQ(manager_.GetOutputLine(2), QStringLiteral("c"));
    // A lone CR also separates lines, and Reset replaces the old text instead of adding to it.
    manager_.Reset(QStringLiteral("x\ry"));
    EXPECT_EQ(manager_.GetText(), QStringLiteral("x\r\ny\r\n"));
    EXPECT_EQ(manager_.GetLineCount(), 2);
}

TEST_F(OutputWindowTest, NextPreviousWrapAndDependenceAlternates) {
    // Both files must exist before NextMessage, or their places would not be marked.
    temp_.Write("bad.hop", "x\n");
    temp_.Write("inc.hin", "y\n");
    QString status;
    manager_.GetHooks().setStatusText = [&status](const QString& text) { status = text; };
    manager_.Reset(QString());
    BuildCounts counts;
    manager_.ReadLog(WriteLog(kCompilerLog), Base(), counts, true);
    const QString bad = Base() + QStringLiteral("/bad.hop");
    const QString inc = Base() + QStringLiteral("/inc.hin");

    // ReadLog left message 0 current, so the first Next goes to message 1, the warning with two
    // places.
    ASSERT_TRUE(manager_.NextMessage());
    EXPECT_EQ(manager_.GetCurrentMessage(), 1);
    EXPECT_EQ(status, QStringLiteral("*** first half  second half "));
    // both places are marked, as long as the files exist
    ASSERT_EQ(manager_.GetErrPointCount(), 2);
    QString file;
    int line = 0;
    ASSERT_TRUE(manager_.GetErrPoint(1, file, line));
    EXPECT_EQ(file, inc);
    EXPECT_EQ(line, 1);

    ASSERT_TRUE(manager_.CanGoToDependence());
    // Next has opened the first place, so the three calls open the second, the first and the
    // second again.
    manager_.GoToDependence();
    manager_.GoToDependence();
    manager_.GoToDependence();
    ASSERT_TRUE(manager_.NextMessage());
    ASSERT_TRUE(manager_.NextMessage());
    EXPECT_EQ(manager_.GetCurrentMessage(), 0) << "Next wraps after the last";
    ASSERT_TRUE(manager_.PreviousMessage());
    EXPECT_EQ(manager_.GetCurrentMessage(), 2) << "Previous wraps below the first";
    // Message 2 has an empty second file name, so there is nowhere to go.
    EXPECT_FALSE(manager_.CanGoToDependence());

    // One Next, three dependence steps, two Next and one Previous give seven entries, with lines
    // one below those in the log: 9 is opened as 8, 20 as 19.
    EXPECT_EQ(opened_, (QStringList{bad + ":8", inc + ":1", bad + ":8", inc + ":1", QStringLiteral("/abs/other.hop:19"),
                                    bad + ":3", QStringLiteral("/abs/other.hop:19")}));

    // The next build's output: the status bar no longer shows the old message.
    EXPECT_FALSE(status.isEmpty());
    manager_.Reset(QString());
    EXPECT_TRUE(status.isEmpty());
}

TEST_F(OutputWindowTest, FindHitsHaveNoSecondPlace) {
    manager_.Reset(QString());
    EXPECT_FALSE(manager_.NextMessage()) << "nothing is current after a reset";
    // The line is passed zero-based and opened unchanged: 2 goes with the "(3)" in the text.
    manager_.AddPoint(QStringLiteral("a.hop(3): hit"), QStringLiteral("/p/a.hop"), 2);
    EXPECT_EQ(manager_.GetCurrentMessage(), 0);
    EXPECT_FALSE(manager_.CanGoToDependence());
    // Without a second place there is nothing to alternate with, so both calls open the first
    // place.
    manager_.GoToDependence();
    manager_.GoToDependence();
    EXPECT_EQ(opened_, (QStringList{QStringLiteral("/p/a.hop:2"), QStringLiteral("/p/a.hop:2")}));
    EXPECT_EQ(manager_.GetNavigateBarTexts().next, QStringLiteral("To 1 of 1"));
}

TEST_F(OutputWindowTest, FindHitsComeAtOnceAndNextShowsTheFirstOne) {
    manager_.Reset(QStringLiteral("Searching for 'x'..."));
    manager_.AddPoints({FoundLine{QStringLiteral("/p/a.hop(3):x"), QStringLiteral("/p/a.hop"), 2},
                        FoundLine{QStringLiteral("/p/b.hop(1):x"), QStringLiteral("/p/b.hop"), 0}});
    EXPECT_EQ(document_, QStringLiteral("/p/a.hop(3):x\r\n/p/b.hop(1):x\r\n")) << "one append";
    EXPECT_EQ(manager_.GetText(), QStringLiteral("Searching for 'x'...\r\n") + document_);
    const QList<ErrAttrib> messages = manager_.GetMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].firstOutputLine, 2);
    // The first place found is the first one Next (F4) shows.
    EXPECT_EQ(manager_.GetNavigateBarTexts().next, QStringLiteral("To 1 of 2"));
    // Unlike AddPoint, AddPoints leaves no hit current. The three calls therefore show the first
    // hit, the second, and the first again after the wrap.
    ASSERT_TRUE(manager_.NextMessage());
    ASSERT_TRUE(manager_.NextMessage());
    ASSERT_TRUE(manager_.NextMessage());
    EXPECT_EQ(opened_,
              (QStringList{QStringLiteral("/p/a.hop:2"), QStringLiteral("/p/b.hop:0"), QStringLiteral("/p/a.hop:2")}));
}

TEST_F(OutputWindowTest, NavigateButtonsShortenLongHistoryTexts) {
    manager_.GetHooks().newestBackPoint = [] { return QStringLiteral("averyverylongname.hop(12)"); };
    manager_.GetHooks().newestForwardPoint = [] { return QStringLiteral("short.hop(1)"); };
    manager_.Reset(QString());
    const NavigateBarTexts texts = manager_.GetNavigateBarTexts();
    // Long texts keep their first ten characters plus three dots; the twelve characters of
    // "short.hop(1)" still fit.
    EXPECT_EQ(texts.backward, QStringLiteral("averyveryl..."));
    EXPECT_EQ(texts.forward, QStringLiteral("short.hop(1)"));
    EXPECT_EQ(texts.next, QStringLiteral("To 0 of 0"));
}

}  // namespace
