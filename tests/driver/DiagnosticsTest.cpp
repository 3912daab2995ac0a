// Console and error-log forms of diagnostics.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "TestModel.h"
#include "basic/CompilerContext.h"
#include "basic/CompilerMessage.h"
#include "basic/SourceFile.h"
#include "model/ConstantObject.h"
#include "model/IndexObject.h"
#include "model/VelixObject.h"

namespace {

// Builds a source straight from lines in memory, so tabs and line numbers are exactly what a test
// states. Lines and columns are counted from 0 in the calls below and printed from 1.
SourceFile MakeFile(const std::string& name, std::vector<std::string> lines) {
    SourceFile file(name);
    file.SetLines(std::move(lines));
    return file;
}

// Callers keep the file in a local variable until the message has been formatted, because just its
// address is passed on here. The place is given in characters; tabs are turned into visual columns
// later, when the message is formatted with a tab width.
CompilerMessage Message(const SourceFile& file, int line, int column, int endColumn, int id,
                        std::vector<MessageArg> args = {}, MessageSeverity severity = kSeverityError) {
    CompilerMessage message(line, column, endColumn, &file, severity);
    // Ids by number, as users and the environment know them, unknown ones too.
    FormatCompilerMessage(message, static_cast<MessageId>(id), std::move(args));
    return message;
}

struct FormatCase {
    // A plain number instead of a MessageId, so that rows can also use 0 and 999, which have no
    // entry in the table and must give the internal error text.
    int id;
    // Texts and numbers may be mixed and fill the format in order: for id 73 the values P, 2, 1
    // become part P, argument 2 and range 1.
    std::vector<MessageArg> args;
    std::string text;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.id << ": " << c.text; }

class MessageTextTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MessageTextTest, FillsTheTableFormat) {
    // The file has no lines and the place is all zeros, because GetText gives the bare text
    // without file, line or column.
    SourceFile file = MakeFile("m.hop", {});
    EXPECT_EQ(Message(file, 0, 0, 0, GetParam().id, GetParam().args).GetText(), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, MessageTextTest,
    ::testing::Values(
        FormatCase{1, {}, "Unexpected end of the file"},
        FormatCase{3, {"')'"}, "Unexpected token, expected: ')'"},
        FormatCase{28, {"VARIABLE", "x"}, "Undefined VARIABLE 'x'"},
        // A kind without a name prints as an empty text.
        FormatCase{28, {static_cast<const char*>(nullptr), "x"}, "Undefined  'x'"},
        // Outside text is never a format: its percent signs stay as they are.
        FormatCase{4 + 1, {"%s%d%n"}, "Illegal use of reserved word '%s%d%n'"},
        FormatCase{73, {"P", 2, 1}, "Part call P: argument 2, different range 1 of domain"},
        FormatCase{78, {"a"},
                   "Strong connected component not supported in this version of compiler (variable 'a' at left "
                   "and at right part of operator)"},
        FormatCase{86, {"P"}, "Redefinition type (DISTRIBUTION or DISTRIBUTED) of part 'P'"},
        FormatCase{89, {"i", "j"},
                   "Replacing distributed index 'i' with 'j' is not allowed, because they are distributed "
                   "differently"},
        FormatCase{0, {}, "INTERNAL ERROR: Error ID (0) not found in error list"},
        FormatCase{17, {"OUTPUT"}, "Attribute isn't allowed for OUTPUT declaration"},
        FormatCase{90, {4000}, "Expression is nested too deeply: more than 4000 operations inside each other"},
        FormatCase{999, {}, "INTERNAL ERROR: Error ID (999) not found in error list"}), NumberedCaseName());

// A column here is the number of characters before the place. In the second line, a and b reach 2,
// the TAB jumps to 8 and c makes 9, so column 4 converts to 9.
TEST(Diagnostics, VisualColumnsUseTabStopsOfEight) {
    SourceFile file = MakeFile("m.hop", {"\tx = 1.", "ab\tc", "plain"});
    struct {
        int line, column, visual;
    } cases[] = {
        {0, 1, 8},   // just after a leading TAB
        {1, 3, 8},   // a TAB after two characters reaches the same stop
        {1, 4, 9},
        {2, 3, 3},   // no TABs: unchanged
        {7, 5, 5},   // a line beyond the file: unconverted
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToVisualColumn(&file, c.line, c.column, 8), c.visual) << c.line << ":" << c.column;
}
// clang-format on

TEST(Diagnostics, VisualColumnsStayWhenTheTextIsReleasedAfterParsing) {
    // The lines cover a leading TAB, no TAB, TABs between words, an empty line, a lone TAB, TABs
    // at the end and a TAB followed by blanks.
    const std::vector<std::string> lines = {"\tx = 1.", "plain", "ab\tc\td = 2.", "", "\t", "x\t\t", "tail\t  end"};
    SourceFile kept = MakeFile("m.hop", lines);
    SourceFile released = MakeFile("m.hop", lines);
    // Only one of two equal files gives up its text. The other serves as the reference, so
    // whatever is needed to convert columns has to outlive the text.
    released.ReleaseText();
    ASSERT_TRUE(released.IsTextReleased());
    ASSERT_EQ(released.GetLineCount(), kept.GetLineCount());
    // Goes one line past the last, so that a line beyond the file is compared as well.
    for (int line = 0; line < static_cast<int>(lines.size()) + 1; ++line) {
        // The longest line has 11 characters, so columns up to 15 also ask for places past the end
        // of each line.
        for (int column = 0; column < 16; ++column) {
            // With a width of 1 a TAB counts as a single column, so the visual column should equal
            // the plain one.
            for (int tabWidth : {1, 4, 8})
                EXPECT_EQ(ToVisualColumn(&released, line, column, tabWidth),
                          ToVisualColumn(&kept, line, column, tabWidth))
                    << line << ":" << column << " tab " << tabWidth;
        }
    }
}

// The columns of a line are read once for all its objects and messages;
// asking across lines, widths and a released text still gives each column
// as a walk of the line from its start would.
TEST(Diagnostics, VisualColumnsOfLongLinesAskedInAnyOrder) {
    std::string tabbed;
    // The runs of x go from 0 to 10 characters, so TABs start at many offsets from a stop, and
    // runs of 8 or more cross a stop before their TAB. The line ends up 2,988 characters long with
    // the closing word.
    for (int k = 0; k < 500; ++k)
        tabbed += std::string(static_cast<size_t>(k % 11), 'x') + "\t";
    const std::vector<std::string> lines = {tabbed + "end", "no tabs at all", "\t\tx\ty"};
    SourceFile kept = MakeFile("m.hop", lines);
    SourceFile released = MakeFile("m.hop", lines);
    released.ReleaseText();
    // The reference answer, worked out from the start of the line each time with nothing
    // remembered. For the third line, column 4 and width 8, it goes 8, 16, 17, 24.
    const auto walked = [&lines](int line, int column, int tabWidth) {
        int visual = 0;
        for (int i = 0; i < column; ++i) {
            // The length is tested before the character is read, so a column past the end of the
            // line counts as one plain step and reads nothing.
            const bool tab = i < static_cast<int>(lines[static_cast<size_t>(line)].size()) &&
                             lines[static_cast<size_t>(line)][static_cast<size_t>(i)] == '\t';
            // A TAB moves to the next multiple of the width, even from a stop: 10 becomes 16, and
            // 8 also becomes 16.
            visual = tab ? (visual / tabWidth + 1) * tabWidth : visual + 1;
        }
        return visual;
    };
    unsigned step = 12345;
    for (int question = 0; question < 3000; ++question) {
        // Unsigned arithmetic wraps without undefined behaviour, and the start value is fixed, so
        // every run asks the same questions in the same scattered order.
        step = step * 1103515245u + 12345u;
        const int line = static_cast<int>(step >> 8) % 3;
        // The remainder reaches up to four columns past the end of the line.
        const int column =
            static_cast<int>(step >> 12) % (static_cast<int>(lines[static_cast<size_t>(line)].size()) + 5);
        // Every seventh question changes the width, so a column worked out for width 8 can't be
        // handed back for width 4 unnoticed.
        const int tabWidth = question % 7 == 0 ? 4 : 8;
        const int expected = walked(line, column, tabWidth);
        ASSERT_EQ(ToVisualColumn(&kept, line, column, tabWidth), expected) << line << ":" << column;
        ASSERT_EQ(ToVisualColumn(&released, line, column, tabWidth), expected) << line << ":" << column;
    }
}

TEST(Diagnostics, OnePlaceConsoleFormWithIncludeChainInnermostFirst) {
    SourceFile main = MakeFile("m.hop", {});
    SourceFile a = MakeFile("a.hin", {});
    SourceFile b = MakeFile("b.hin", {"", "", "", "", "  x"});
    CompilerMessage message = Message(b, 4, 2, 3, 4);
    IncludeChain chain;
    chain.push(&main, 9);
    chain.push(&a, 1);
    message.SetIncludeChain(chain);
    EXPECT_EQ(message.FormatConsole(8),
              "Error: file b.hin, line 5, col 3: Identifier expected\n"
              "(included from: file a.hin, line 2)\n"
              "(included from: file m.hop, line 10)\n");
}

TEST(Diagnostics, ColumnsAreConvertedOnceForConsoleAndLog) {
    SourceFile file = MakeFile("m.hop", {"", "", "\t\tabcd"});
    // Two TABs take column 2 to 16, printed as 17, and column 6 to 20, printed as 21. Converting
    // the start a second time would treat 16 as a character count and give 31.
    CompilerMessage message = Message(file, 2, 2, 6, 69, {"P"}, kSeverityWarning);
    EXPECT_EQ(message.FormatConsole(8),
              "Warning: file m.hop, line 3, col 17: Part P called with different number of arguments\n");
    // The first three numbers are the line, start and end of the place. The next three belong to a
    // second place and stay 0 when there is none, as does its empty file name.
    EXPECT_EQ(message.FormatLog(8),
              "(3 17 21 0 0 0 \"m.hop\" \"\")\n"
              "Part P called with different number of arguments\n"
              "END OF WARNING\n");
}

TEST(Diagnostics, LogRecordKeepsFileNamesUnescaped) {
    // The quote inside the name must reach the log as it is, with no backslash added, so a reader
    // of the record can't take the next quote as the end of the name.
    SourceFile file = MakeFile("we\"ird.hop", {"abcdefgh"});
    CompilerMessage message = Message(file, 0, 4, 8, 2);
    EXPECT_EQ(message.FormatLog(8), "(1 5 9 0 0 0 \"we\"ird.hop\" \"\")\nUnexpected token\nEND OF ERROR\n");
}

TEST(Diagnostics, TwoPlacesPrintTheTextOnTheSecondPlaceLine) {
    SourceFile main = MakeFile("m.hop", {"", "", "", "  first", "", "", "\tsecond"});
    SourceFile inc = MakeFile("i.hin", {"", "x"});
    IncludeChain chain;
    chain.push(&main, 0);
    TestModel model;
    CVelixObject& first = *model.Program().NewConstant("first");
    CVelixObject& second = *model.Program().NewConstant("second");
    first.SetStart(&inc, 1, 0, chain);
    first.SetEnd(1, 1);
    // The second place has an empty include chain, so no included-from line follows it. Its column
    // 1 lies after a TAB and is printed as 9.
    second.SetStart(&main, 6, 1, {});
    // The end is on another line and its own column is not used: 9 + 3 gives the 12 in the log
    // record.
    second.SetEnd(8, 0);  // spans lines: ends three columns after its start
    CompilerMessage message(PlaceOf(&first), PlaceOf(&second), kSeverityError);
    FormatCompilerMessage(message, kMsgAndThenHere);
    EXPECT_EQ(message.FormatConsole(8),
              "Error: file i.hin, line 2, col 1\n"
              "(included from: file m.hop, line 1)\n"
              "       and m.hop, line 7, col 9: and then here\n");
    EXPECT_EQ(message.FormatLog(8), "(2 1 2 7 9 12 \"i.hin\" \"m.hop\")\nand then here\nEND OF ERROR\n");
}

// The same rule for an object that spans lines, but with the distance passed to PlaceOf: the start
// at column 3 plus 30 gives 33, in place of the 3 columns used in the test above.
TEST(Diagnostics, SecondObjectOfAParserMessageEndsThirtyColumnsOnWhenSpanning) {
    SourceFile file = MakeFile("m.hop", {"abc", "defghijk"});
    TestModel model;
    CVelixObject& second = *model.Program().NewIndex("second");
    second.SetStart(&file, 1, 2, {});
    second.SetEnd(3, 0);
    CompilerMessage message(0, 0, 1, &file, kSeverityError);
    message.SetSecondPlace(PlaceOf(&second, 30));
    FormatCompilerMessage(message, kMsgUnexpectedToken);
    // Both file names are written even though the two places lie in the same file.
    EXPECT_EQ(message.FormatLog(8), "(1 1 2 2 3 33 \"m.hop\" \"m.hop\")\nUnexpected token\nEND OF ERROR\n");
}

}  // namespace
