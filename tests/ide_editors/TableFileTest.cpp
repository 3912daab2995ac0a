// The .tbl file of a table document. Every fixture of tables/ lies beside
// what it must give: NAME.cells, the table as read (columns, cells, and the
// problems reading named), and NAME.saved, the bytes the writer gives back
// when they are not the fixture's own. What is written reads back as the
// same table. Then the file on disk: Save without changes leaves it as it
// is, and bad input is refused or shown read-only with the line named,
// never written over.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <fstream>

#include "GoldenFile.h"
#include "TempDir.h"
#include "editors/EditorOptions.h"
#include "editors/TableDocument.h"
#include "platform/UserPrompts.h"

namespace {

// The trailing slash is needed, because a fixture name is appended directly to form the path that
// the golden helpers take.
const char kFolder[] = "ide_editors/tables/";

// A text on one line: line breaks shown as \r and \n, long texts by their
// ends and length.
std::string Shown(const QString& text) {
    // A text of up to 80 characters is kept whole. A longer one keeps its first 40 and last 20, so
    // one of 100 characters becomes 40 characters, "...(100 characters)...", and 20 more. A
    // difference inside the cut part shows in the golden file only if the length changes too.
    QString shown = text;
    if (shown.size() > 80)
        shown = shown.left(40) + QStringLiteral("...(%1 characters)...").arg(text.size()) + shown.right(20);
    // Line breaks are escaped after the cut. Done before it, the cut could split a \r or \n pair,
    // and the 80 character limit would count the added backslashes.
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return '"' + shown.toStdString() + '"';
}

// The table as read: one line per column and per row, then the problems.
std::string Dump(const CTableDocument& table, bool withProblems) {
    // Indexed by the column's type, so the order must match the values of CColumn::STRING, INT and
    // REAL. The range check below prints "?" for a type outside 0 to 2 instead of reading past the
    // array.
    static const char* const kTypes[] = {"STRING", "INT", "REAL"};
    std::ostringstream out;
    out << "columns " << table.GetColumnCount() << "\n";
    for (int c = 0; c < table.GetColumnCount(); ++c) {
        const CColumn& column = table.GetColumn(c);
        // std::hex stays in force on a stream until it is changed, so std::dec must follow the
        // flags. Without it the later column numbers, widths, row numbers and check values would
        // come out in hexadecimal.
        out << "  " << c << " " << Shown(column.name) << " "
            << (column.type >= 0 && column.type <= 2 ? kTypes[column.type] : "?") << " width=" << column.width
            << " flags=0x" << std::hex << column.flags << std::dec << (column.check ? " check" : "") << "\n";
    }
    out << "rows " << table.GetRowCount() << "\n";
    for (int r = 0; r < table.GetRowCount(); ++r) {
        out << "  " << r << ":";
        for (int c = 0; c < table.GetColumnCount(); ++c) {
            out << (c ? " | " : " ") << Shown(table.GetCellText(r, c));
            if (table.GetCellCheck(r, c) != CCell::NO_CHECK_BOX)
                out << " ch=" << table.GetCellCheck(r, c);
            if (table.IsUnionLeft(r, c))
                out << " <";
            if (table.IsUnionUp(r, c))
                out << " ^";
        }
        out << "\n";
    }
    // Left out when a table is compared with its saved copy: the copy is in the writer's form and
    // reads without problems, while the original may have had some.
    if (withProblems) {
        out << "problems " << table.GetReadProblemCount() << "\n";
        for (const TableReadProblem& problem : table.GetReadProblems())
            out << "  line " << problem.line << ": " << problem.text.toStdString() << "\n";
    }
    return out.str();
}

class TableFileTest : public ::testing::Test {
protected:
    // Message boxes are answered at once, so no test waits for a user. The handler reads
    // messageAnswer when it is called, not when it is installed, so a test can change the answer
    // between two saves.
    void SetUp() override {
        savedOptions_ = GetEditorOptions();
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            messages << text;
            return messageAnswer;
        });
        SetOutputLineHandler([this](const QString& line) { outputLines << line; });
    }
    // Both handlers capture this, so they have to be removed before the fixture is destroyed, or a
    // later message would write into a dead object. The options go back as well, since
    // UseSeparator changes them for the code outside the fixture too.
    void TearDown() override {
        SetEditorOptions(savedOptions_);
        SetMessageBoxHandler({});
        SetOutputLineHandler({});
    }
    // Changes one field of a copy of the current options, so the others keep their values.
    // TearDown undoes it.
    void UseSeparator(const char* separator) {
        EditorOptions options = GetEditorOptions();
        options.tableSeparator = QString::fromLatin1(separator);
        SetEditorOptions(options);
    }
    QString Write(const std::string& name, const std::string& bytes) {
        return QString::fromStdString(folder.Write(name, bytes));
    }
    // Opened without QIODevice::Text, so \r\n arrives as two bytes and line ends can be compared
    // exactly. A file that cannot be opened gives "<missing>", which tells it apart from an empty
    // file in a failed comparison.
    static std::string Bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
    }

    TempDir folder;
    QStringList messages;
    QStringList outputLines;
    int messageAnswer = IDOK;  // the button that closes a message box

private:
    EditorOptions savedOptions_;
};

struct FixtureCase {
    const char* name;
    int encoding;  // as asked for by the open dialog; -1 detects
    const char* separator;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the fixture's name for
// the parameter. Without it the struct would be shown as raw bytes.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const FixtureCase kFixtures[] = {
    {"canonical.tbl", ENCODING_AUTO, ","},
    {"every_key.tbl", ENCODING_AUTO, ","},
    {"quoting.tbl", ENCODING_AUTO, ","},
    {"empty_cells.tbl", ENCODING_AUTO, ","},
    {"long_texts.tbl", ENCODING_AUTO, ","},
    {"lf_plain_header.tbl", ENCODING_AUTO, ","},
    {"cp1251.tbl", ENCODING_AUTO, ","},
    {"utf8_bom.tbl", ENCODING_AUTO, ","},
    {"utf16le.tbl", ENCODING_AUTO, ","},
    {"utf16be.tbl", ENCODING_AUTO, ","},
    {"koi8r.tbl", ENCODING_KOI8R, ","},
    {"numbers.tbl", ENCODING_AUTO, ","},
    {"semicolon.tbl", ENCODING_AUTO, ";"},
    {"problems.tbl", ENCODING_AUTO, ","},
};
// clang-format on

class TableFixtureTest : public TableFileTest, public ::testing::WithParamInterface<FixtureCase> {};

// The steps run in a chain: read the fixture and compare the dump with .cells, save to a copy and
// compare its bytes with .saved or the fixture, then read the copy and compare the two tables. The
// fixture itself is never the target of a save.
TEST_P(TableFixtureTest, ReadsAsItsGoldenFileSaysAndWritesBackWhatReadsTheSame) {
    const FixtureCase& c = GetParam();
    UseSeparator(c.separator);
    const std::string fixture = golden::GoldenPath(std::string(kFolder) + c.name);
    CTableDocument table;
    ASSERT_TRUE(table.OnOpenDocument(QString::fromStdString(fixture), c.encoding)) << messages.join("\n").toStdString();
    EXPECT_FALSE(table.IsModified());
    EXPECT_FALSE(table.HasChangedOnDisk()) << "the file holds the table just read from it";
    const std::string read = Dump(table, true);
    // The encoding number goes in front of the dump, so a wrong detection fails here even when the
    // cells happen to read the same.
    EXPECT_TRUE(golden::MatchesGolden("encoding " + std::to_string(table.GetEncoding()) + "\n" + read,
                                      std::string(kFolder) + c.name + ".cells"));

    const QString copy = QString::fromStdString(folder.File("copy.tbl"));
    ASSERT_TRUE(table.DoSave(copy, false));
    const std::string written = Bytes(copy);
    const std::string saved = std::string(kFolder) + c.name + ".saved";
    // A .saved file decides whenever there is one. Without it the copy must equal the fixture byte
    // for byte, unless golden files are being updated and the bytes differ, in which case
    // MatchesGolden is called for a .saved that does not exist yet. Fixtures already in the
    // writer's form therefore get no .saved.
    if (golden::GoldenExists(saved) || (golden::UpdateRequested() && written != ReadFile(fixture)))
        EXPECT_TRUE(golden::MatchesGolden(written, saved));
    else
        EXPECT_EQ(written, ReadFile(fixture)) << "written back byte for byte";

    // The copy is opened with the same requested encoding as the fixture. For koi8r.tbl that is a
    // fixed choice, so the second reading does not depend on detection either.
    CTableDocument again;
    ASSERT_TRUE(again.OnOpenDocument(copy, c.encoding));
    EXPECT_EQ(again.GetReadProblemCount(), 0) << "the writer's form reads without problems";
    EXPECT_EQ(Dump(again, false), Dump(table, false));
}

// GoogleTest wants test names that are unique and made of letters and digits, so the name is cut
// at its first dot and the underscores are removed: "lf_plain_header.tbl" becomes "lfplainheader".
// Two fixtures differing just by underscores or by what follows the dot would collide.
INSTANTIATE_TEST_SUITE_P(Fixtures, TableFixtureTest, ::testing::ValuesIn(kFixtures), [](const auto& info) {
    std::string name = info.param.name;
    name = name.substr(0, name.find('.'));
    name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
    return name;
});

// Works in both directions: a .tbl file added to the folder but not to kFixtures fails here
// instead of going untested, and so does an entry whose file is gone.
TEST(TableFixtureListTest, EveryFixtureOfTheFolderIsInTheTable) {
    std::vector<std::string> listed;
    // Drops the four characters of ".tbl" to get the form that golden::Sources returns. The sort
    // below makes the order of kFixtures irrelevant.
    for (const FixtureCase& c : kFixtures)
        listed.push_back(std::string(c.name).substr(0, std::string(c.name).size() - 4));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(golden::Sources(kFolder, ".tbl"), listed);
}

TEST_F(TableFileTest, HeaderAndCellFieldsFollowTheFormat) {
    UseSeparator(",");
    CTableDocument table;
    // The member next is the position after the separator that ends the field. In the first row
    // the description closes at index 28, the comma is at 29, and x at 30. When the text ends with
    // the field the result is one past its end: "Count" has 5 characters and gives 6. A name
    // without a description takes DEFAULT_FLAGS, while one with brackets has just the flags it
    // names, so "N[INTEGER]" has 0. An empty LEN= falls back to 100, and a bracket that is not
    // closed belongs to the name.
    const struct {
        const char* field;
        const char* name;
        int type, width;
        uint32_t flags;
        int check;
        qsizetype next;
    } headers[] = {
        {"Count[INT LEN=50 CHECK RIGHT],x", "Count", CColumn::INT, 50, CColumn::RIGHT, 1, 30},
        {"Count", "Count", CColumn::STRING, 100, CColumn::DEFAULT_FLAGS, 0, 6},
        {"\"a, b\"[REAL LEN=7]", "a, b", CColumn::REAL, 7, 0, 0, 19},
        {"N[INTEGER]", "N", CColumn::INT, 100, 0, 0, 11},
        {"N[LEN=]", "N", CColumn::STRING, 100, 0, 0, 8},
        {"a[b", "a[b", CColumn::STRING, 100, CColumn::DEFAULT_FLAGS, 0, 4},
    };
    for (const auto& h : headers) {
        SCOPED_TRACE(h.field);
        // A fresh column for each row, so that a value the parser fails to set cannot pass because
        // an earlier row left it there.
        CColumn column;
        qsizetype position = 0;
        table.ParseColumnHeader(QString::fromLatin1(h.field), position, column);
        EXPECT_EQ(column.name, QString::fromLatin1(h.name));
        EXPECT_EQ(column.type, h.type);
        EXPECT_EQ(column.width, h.width);
        EXPECT_EQ(column.flags, h.flags);
        EXPECT_EQ(column.check, h.check);
        EXPECT_EQ(position, h.next);
    }

    // Cells: a CHECK column, an INT and a REAL column.
    table.DeleteColumn(0);
    table.AppendColumn(QStringLiteral("T"), 100, 0, CColumn::STRING);
    table.AppendColumn(QStringLiteral("I"), 100, 0, CColumn::INT);
    table.AppendColumn(QStringLiteral("R"), 100, 0, CColumn::REAL);
    CColumn checked;
    checked.check = 1;
    table.InsertColumn(0, checked);
    // A check value above 3 is read as 3, so CH=7 gives 3, and a column without CHECK ignores CH
    // altogether. Brackets that hold no attributes stay in the text, as in "a[b][CH=2]". A number
    // is read from the start of its field, so "12abc" gives 12, while a quoted "12" gives an empty
    // cell. Reals have single precision: near 1234567 neighbouring values lie 0.125 apart, so .891
    // becomes .875.
    const struct {
        int column;
        const char* field;
        const char* value;  // the text form
        int check;
        uint32_t marks;
    } cells[] = {
        {0, "a[b][CH=2]", "a[b]", 2, 0},
        {0, "[CH=7]", "", 3, 0},
        {0, "x[CH=1 UNION_LEFT UNION_UP]", "x", 1, CCell::UNION_LEFT | CCell::UNION_UP},
        {1, "[CH=1]", "", 0, 0},
        {1, "  \"q\"  ", "  q  ", 0, 0},
        {2, "12abc", "12", 0, 0},
        {2, "\"12\"", "", 0, 0},
        {2, " -7", "-7", 0, 0},
        {3, "2.5", "2.500000", 0, 0},
        {3, "1234567.891", "1234567.875000", 0, 0},
        {3, "x", "", 0, 0},
    };
    table.AppendRow();
    for (const auto& c : cells) {
        SCOPED_TRACE(c.field);
        CCell cell;
        qsizetype position = 0;
        table.ParseCell(c.column, QString::fromLatin1(c.field), position, cell);
        // The parsed value goes through the table because the expected text is what GetCellText
        // makes of it for the column's type, such as 2.500000 for 2.5. Check and marks are taken
        // straight from the parsed cell.
        table.SetCellText(0, c.column, cell.value);
        EXPECT_EQ(table.GetCellText(0, c.column), QString::fromLatin1(c.value));
        EXPECT_EQ(cell.check, c.check);
        EXPECT_EQ(cell.flags, c.marks);
    }
}

TEST_F(TableFileTest, QuotingIsFixedWhateverTheSeparator) {
    // Commas, semicolons, brackets, double quotes and line breaks call for quotes; a tab and an
    // empty text do not. The function is given no separator, so "x;y" is quoted even where the
    // comma separates. A quote inside is doubled. Each row is checked in both directions.
    const struct {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"plain", "plain"},
        {"a, b", "\"a, b\""},
        {"x;y", "\"x;y\""},
        {"[b]", "\"[b]\""},
        {"tab\there", "tab\there"},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTableDocument::QuoteTableField(QString::fromLatin1(c.text)), QString::fromLatin1(c.quoted));
        EXPECT_EQ(CTableDocument::UnquoteTableField(QString::fromLatin1(c.quoted)), QString::fromLatin1(c.text));
    }
    // Blanks around a quoted text remain.
    EXPECT_EQ(CTableDocument::UnquoteTableField(QStringLiteral(" \"a\" ")), QStringLiteral(" a "));
}

TEST_F(TableFileTest, RealsAreWrittenSoThatTheyReadBackAsTheSameValue) {
    // Values pass through single precision, which is why 1e30 shows the digits of the nearest
    // float. Six decimals are used where they read back as that float. Otherwise more digits or an
    // exponent are needed: 0.1234567 would turn into 0.123457, and 1e-7 into 0.000000, which reads
    // as zero.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2.5, "2.500000"},
        {1234567.891, "1234567.875000"},
        {-0.25, "-0.250000"},
        {1e-7, "1e-07"},
        {0.1234567, "0.1234567"},
        {3.14159265358979, "3.1415927"},
        {1e30, "1000000015047466219876688855040.000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTableDocument::RealFileText(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST_F(TableFileTest, SaveWithoutChangesLeavesTheFileAsItIsAndAChangeWritesTheTable) {
    // This header has no descriptions and the lines end in a bare \n, so any rewriting would show:
    // the writer adds the descriptions and ends lines with \r\n.
    const QString path = Write("plain.tbl", "Name,Count\nx,1\n");
    const QFileInfo before(path);
    const QDateTime modified = before.lastModified();
    CTableDocument table;
    ASSERT_TRUE(table.OnOpenDocument(path));
    ASSERT_TRUE(table.DoFileSave());
    EXPECT_EQ(Bytes(path), "Name,Count\nx,1\n");
    // A new QFileInfo is needed, since an existing object caches what it read about the file and
    // could report the old time.
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);

    // Once changed, the table is written in the writer's form, and the
    // file then holds what the document shows.
    ASSERT_TRUE(table.SetCellText(0, 0, QStringLiteral("y")));
    EXPECT_TRUE(table.IsModified());
    ASSERT_TRUE(table.DoFileSave());
    EXPECT_FALSE(table.IsModified());
    EXPECT_EQ(Bytes(path),
              "Name[STRING LEN=100 SINGLERESIZE EDITOR SORT FILTER],Count[STRING LEN=100 SINGLERESIZE EDITOR SORT "
              "FILTER]\r\ny,1\r\n");
    EXPECT_FALSE(table.HasChangedOnDisk());

    // A file changed by another program since is written over by Save
    // once the user says so.
    Write("plain.tbl", "Other\r\n");
    EXPECT_TRUE(table.HasChangedOnDisk());
    messages.clear();
    // The handler still answers IDOK, which is not the IDYES that permits overwriting, so Save
    // returns false and the other program's bytes stay. The document has no unsaved change at this
    // point, yet Save asks, because the file no longer holds what the document shows.
    EXPECT_FALSE(table.DoFileSave());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("has been changed by another program since it was read")));
    EXPECT_EQ(Bytes(path), "Other\r\n");
    messageAnswer = IDYES;
    ASSERT_TRUE(table.DoFileSave());
    EXPECT_EQ(Bytes(path).substr(0, 4), "Name");
}

TEST_F(TableFileTest, AUnicodeTableKeepsItsByteOrderMarkSoThatItIsRecognisedAgain) {
    CTableDocument table;
    table.SetEncoding(ENCODING_UTF8);
    // A new document already has one column, so appending a row is enough to have a cell (0, 0).
    // AppendRow returns the row's index.
    table.SetCellText(table.AppendRow(), 0, QStringLiteral("\u0416"));
    const QString path = QString::fromStdString(folder.File("new.tbl"));
    ASSERT_TRUE(table.DoSave(path, true));
    EXPECT_EQ(Bytes(path).substr(0, 3), "\xEF\xBB\xBF");
    CTableDocument again;
    // No encoding is requested here, so the three bytes of the mark are what the detection has to
    // go by.
    ASSERT_TRUE(again.OnOpenDocument(path));
    EXPECT_EQ(again.GetEncoding(), ENCODING_UTF8);
    EXPECT_EQ(again.GetCellText(0, 0), QStringLiteral("\u0416"));
    // A UTF-8 file without the mark, opened as UTF-8, is written without.
    const QString bare = Write("bare.tbl", "A[STRING LEN=100]\r\n\xD0\x96\r\n");
    // The encoding is requested because this file has no mark. Its header is already in the
    // writer's form and its lines end in \r\n, so the saved copy can be compared byte for byte,
    // and an added mark would show.
    CTableDocument plain;
    ASSERT_TRUE(plain.OnOpenDocument(bare, ENCODING_UTF8));
    ASSERT_TRUE(plain.DoSave(QString::fromStdString(folder.File("bare-copy.tbl")), false));
    EXPECT_EQ(Bytes(QString::fromStdString(folder.File("bare-copy.tbl"))), Bytes(bare));
}

// Bad input: reading refuses a file that is no table (a quoted field the file
// cuts off, a line beyond all bounds, bytes that are no text), naming the
// line that shows it and why. The file never changes.
TEST_F(TableFileTest, AFileThatIsNoTableIsRefusedWithItsLineAndWhy) {
    const std::string header = "A[STRING LEN=100],B[STRING LEN=100]\r\n";
    // The long line is the third of the file and holds 104857600 letters before its comma. The
    // string is moved into the table of cases below and must not be used after that.
    std::string hundredMegabytes = header + "x,y\r\n" + std::string(100u << 20, 'a') + ",b\r\n";
    const struct {
        const char* what;
        std::string content;
        const char* message;  // what the message names
    } cases[] = {
        {"truncated", header + "x,y\r\nz,\"a text cut\r\nshort",
         "Line 3: the file ends inside the quoted field that begins on this line: its closing double quote is "
         "missing"},
        {"100 MB line", std::move(hundredMegabytes),
         "Line 3: the line (with the line breaks of its quoted fields) is longer than 16 MB"},
        {"binary bytes", header + "x,y\r\n\"multi\r\nline\",ok\r\nab\x01\x02,c\r\n",
         "Line 5: character 3 is the control code 0x01, which no text holds"},
        {"binary in a quoted field", header + std::string("\"one\r\ntwo\x00three\",x\r\n", 20),
         "Line 3: character 4 is the control code 0x00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const QString path = Write("bad.tbl", c.content);
        const QDateTime modified = QFileInfo(path).lastModified();
        {
            // The inner block destroys the document before the file is examined, so the checks
            // after it also cover what closing a refused document does.
            CTableDocument table;
            EXPECT_FALSE(table.OnOpenDocument(path));
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QString::fromLatin1(c.message))) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(path)) << "the message names the file";
            EXPECT_EQ(table.GetColumnCount(), 1) << "a refused file leaves the table empty";
            EXPECT_EQ(table.GetRowCount(), 0);
        }
        // The file is as it was (the large one by its size and time).
        const QFileInfo after(path);
        EXPECT_EQ(after.lastModified(), modified);
        EXPECT_EQ(after.size(), static_cast<qint64>(c.content.size()));
        // Contents under 1 MB are compared in full. EXPECT_TRUE on the comparison keeps the
        // control bytes out of the failure output.
        if (c.content.size() < (1u << 20)) {
            EXPECT_TRUE(Bytes(path) == c.content);
        }
    }
}

// What the format reads without an error (words that are no attribute,
// missing or extra fields, text after a number, a number in quotes) opens
// editable, as the format reads it; the output window names each line that
// a save writes otherwise, and a save writes the table's own form.
TEST_F(TableFileTest, WhatTheFormatReadsOpensEditableAndSavesInItsWrittenForm) {
    // This header names no flags and is written back exactly as it stands. A bare B, in contrast,
    // takes the default flags, and the writer spells them out as in plainB.
    const std::string header = "A[STRING LEN=100],B[STRING LEN=100]\r\n";
    const std::string plainB = "B[STRING LEN=100 SINGLERESIZE EDITOR SORT FILTER]";
    const struct {
        const char* what;
        std::string content;
        const char* note;   // the line the output window gets
        std::string saved;  // after the cell (0, 1) became "new"
    } cases[] = {
        {"unknown header word", "A[STRING LEN=100 BOLD],B\r\nx,y\r\n",
         "Line 1: the word \"BOLD\" in the description of column \"A\"",
         "A[STRING LEN=100]," + plainB + "\r\nx,new\r\n"},
        {"too many fields", header + "x,y\r\n\r\np,q,r,s\r\n",
         "Line 4: 4 fields where the header has 2 columns; the fields after the last column are dropped",
         header + "x,new\r\np,q\r\n"},
        {"too few fields", header + "x,y\r\np\r\n",
         "Line 3: 1 field where the header has 2 columns; the missing cells are left empty",
         header + "x,new\r\np,\r\n"},
        {"text after a number", "N[INT LEN=50],B\r\n12abc,y\r\n\"12\",z\r\n",
         "Line 2: column 1 (\"N\") holds \"12abc\", of which only the whole number at its start is read",
         "N[INT LEN=50]," + plainB + "\r\n12,new\r\n,z\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        outputLines.clear();
        const QString path = Write("lenient.tbl", c.content);
        CTableDocument table;
        ASSERT_TRUE(table.OnOpenDocument(path));
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        EXPECT_FALSE(table.IsReadOnly());
        bool enabled = false;
        ASSERT_TRUE(table.UpdateCommand(ID_FILE_SAVE, enabled));
        EXPECT_TRUE(enabled);
        // At least two lines, because a heading with the file's path comes before the notes. A
        // content can have more than one note, so the expected one is looked for in all of them.
        ASSERT_GE(outputLines.size(), 2);
        EXPECT_TRUE(outputLines[0].contains(path));
        EXPECT_TRUE(outputLines.join("\n").contains(QString::fromUtf8(c.note))) << outputLines.join("\n").toStdString();
        EXPECT_FALSE(table.HasChangedOnDisk()) << "the file holds what was read from it";

        // The edit is needed to make Save write at all, since a table without changes leaves its
        // file as it is.
        table.SetCellText(0, 1, QStringLiteral("new"));
        ASSERT_TRUE(table.DoFileSave());
        EXPECT_EQ(Bytes(path), c.saved);
        EXPECT_FALSE(table.IsModified());
        CTableDocument again;
        // The notes of the first reading are still in the list and would hide whether the second
        // one added some.
        outputLines.clear();
        ASSERT_TRUE(again.OnOpenDocument(path));
        EXPECT_EQ(again.GetReadProblemCount(), 0) << "the written form reads as it is";
        EXPECT_TRUE(outputLines.isEmpty());
    }
}

TEST_F(TableFileTest, ReadNotesGoToTheOutputWindow) {
    std::string content = "A[STRING LEN=100]\r\n";
    for (int i = 0; i < 20; ++i)
        content += "x,y\r\n";
    CTableDocument table;
    ASSERT_TRUE(table.OnOpenDocument(Write("many.tbl", content)));
    EXPECT_EQ(table.GetReadProblemCount(), 20);
    ASSERT_EQ(outputLines.size(), 21);
    EXPECT_TRUE(
        outputLines[0].endsWith(QStringLiteral("read as a table; a save writes these lines in the "
                                               "table's own form:")));
    EXPECT_TRUE(
        outputLines.last().endsWith(QStringLiteral("Line 21: 2 fields where the header has 1 column; the "
                                                   "fields after the last column are dropped")));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TableFileTest, AnUnencodableCharacterFailsTheSaveAndKeepsTheFile) {
    const QString path = Write("ansi.tbl", "A[STRING LEN=100]\r\nx\r\n");
    CTableDocument table;
    ASSERT_TRUE(table.OnOpenDocument(path, ENCODING_ANSI));
    table.SetCellText(0, 0, QStringLiteral("\u6771"));
    EXPECT_FALSE(table.DoFileSave());
    EXPECT_TRUE(table.IsModified());
    EXPECT_EQ(Bytes(path), "A[STRING LEN=100]\r\nx\r\n");
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Line 2: the character U+6771 cannot be written")));
}

}  // namespace
