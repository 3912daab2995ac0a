// Find in files on real folders: the listed lines and their places, masks,
// code pages, subfolders, and what the search meets on a disk it does not
// own: binary files, a fifo, a folder link that loops, files and folders
// that vanish while it runs, and a cancel from the command.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <mutex>

#include "CaseNames.h"
#include "TempDir.h"
#include "editors/FindInFiles.h"
#include "editors/FindText.h"
#include "platform/Text.h"

namespace {

// One row of the mask table: a file name, a single mask, and whether the mask accepts the name.
// Masks joined by semicolons are a separate matter, tested through SplitMasks.
struct MaskCase {
    const char* name;
    const char* mask;
    bool matches;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// MaskCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name << " " << c.mask; }

class MaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, MatchesAsTheMaskSays) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(MatchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.matches);
}

// The rows fix the less obvious rules. Case is ignored, so "A.HOP" fits "*.hop". A mask ending in
// ".*" also accepts a name with no dot, as "Makefile" and "data" show. A '?' takes exactly one
// character: "a?.f" accepts "a1.f" and refuses "a12.f".
INSTANTIATE_TEST_SUITE_P(Cases, MaskTest,
                         ::testing::Values(MaskCase{"a.hop", "*.hop", true}, MaskCase{"A.HOP", "*.hop", true},
                                           MaskCase{"a.hop.bak", "*.hop", false}, MaskCase{"Makefile", "*.*", true},
                                           MaskCase{"a.b.c", "*.*", true}, MaskCase{"a1.f", "a?.f", true},
                                           MaskCase{"a12.f", "a?.f", false}, MaskCase{"data", "data.*", true},
                                           MaskCase{"data.txt", "data.*", true}, MaskCase{"x.c", "*.cc", false}),
                         NumberedCaseName());

// Empty pieces are dropped and the space after a semicolon is trimmed, so "*.hop; *.hin;" gives
// two masks. When no piece is left, as with ";;;", the result is the single mask "*.*".
TEST(FindInFilesMasksTest, SplitAtSemicolons) {
    EXPECT_EQ(SplitMasks(QStringLiteral(";;;")), QStringList{"*.*"});
    EXPECT_EQ(SplitMasks(QStringLiteral("*.hop; *.hin;")), (QStringList{"*.hop", "*.hin"}));
}

// The engine with its reports recorded, over a fresh folder.
class FindInFilesTest : public ::testing::Test {
protected:
    // The find state and the engine are shared by the whole test program, so each test starts from
    // a default FindState and installs its own hooks. The hooks capture this fixture, which ties
    // their lifetime to TearDown.
    void SetUp() override {
        GetFindState() = FindState();
        CFindInFilesEngine::Hooks& hooks = GetFindInFiles().GetHooks();
        hooks.reset = [this](const QString& header) { Record(QStringLiteral("reset ") + header); };
        hooks.appendText = [this](const QString& text) { Record(text); };
        // Record takes mutex_ itself, and std::mutex can not be locked twice by one thread, so the
        // lock for places_ is taken only after Record has returned. It is released at the end of
        // each turn of the loop.
        hooks.addPoints = [this](const QList<FoundLine>& lines) {
            for (const FoundLine& line : lines) {
                Record(line.text);
                std::lock_guard<std::mutex> lock(mutex_);
                places_ << QStringLiteral("%1:%2").arg(line.file).arg(line.line);
            }
            // Called once for each batch of lines, with mutex_ free, so a callback may cancel the
            // search or delete files without blocking Record.
            if (onPoints)
                onPoints();
        };
    }
    // The order matters: the hooks hold a pointer to this fixture, so a search still running has
    // to end before they are replaced and the fixture is destroyed.
    void TearDown() override {
        GetFindInFiles().Wait();
        GetFindInFiles().GetHooks() = CFindInFilesEngine::Hooks();
        GetFindState() = FindState();
    }

    // The lock is needed because a hook may be called while the test's own thread is waiting in
    // Search.
    void Record(const QString& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        output_ << line;
    }
    // Searches for the text and waits for the search to end.
    QStringList Search(const QString& pattern, const QString& folder, const QString& masks, unsigned options = 0,
                       unsigned codePage = 0) {
        // Each history is replaced by a list of one entry, so nothing from an earlier search in
        // the same test can be picked up as the text, folder or mask.
        FindState& state = GetFindState();
        state.findHistory = QStringList{pattern};
        state.folderHistory = QStringList{folder};
        state.maskHistory = QStringList{masks};
        state.findOptions = options;
        state.codePage = codePage;
        // Cleared before Start, because reports may arrive as soon as the search runs. Clearing
        // later could lose the header line.
        output_.clear();
        places_.clear();
        // An ASSERT macro would not compile here, since it returns without a value and this method
        // returns a list.
        EXPECT_TRUE(GetFindInFiles().Start());
        // After this call no more reports are expected, which is why output_ can be returned
        // without taking the lock.
        GetFindInFiles().Wait();
        EXPECT_FALSE(GetFindInFiles().IsRunning());
        return output_;
    }
    QString Root() const { return QString::fromStdString(temp.Path()); }
    // Builds the name just as the search reports it, with one slash after the root, because the
    // expected lines are compared as exact text.
    QString Path(const char* name) const { return Root() + QLatin1Char('/') + QString::fromUtf8(name); }

    TempDir temp;
    // Empty unless a test sets it. It lets a test act in the middle of a search, right after some
    // lines were reported.
    std::function<void()> onPoints;
    std::mutex mutex_;
    QStringList output_;
    // Entries have the form "file:line" with the line counted from 0, while the listed text counts
    // from 1. The hit listed as "a.hop(2)" is therefore kept here as "a.hop:1".
    QStringList places_;
};

TEST_F(FindInFilesTest, ListsEveryLineOnceWithItsPlace) {
    // The second line holds the pattern in both "grid" and "grid2", yet it must be listed once.
    // Its CR LF ending must not show up in the reported text.
    temp.Write("a.hop", "MAIN PART p.\r\n  REAL grid, grid2.\r\nEND PART.\r\n");
    temp.Write("b.hin", "! grid in a comment\n");
    temp.Write("c.txt", "grid\n");
    std::filesystem::create_directory(temp.File("sub"));
    temp.Write("sub/d.hop", "grid\n");

    // The folder is given without its final slash.
    EXPECT_EQ(Search(QStringLiteral("grid"), Root(), QStringLiteral("*.hop;*.hin"), FIND_WHOLE_WORD),
              (QStringList{QStringLiteral("reset Searching for 'grid'..."),
                           Path("a.hop") + QStringLiteral("(2):  REAL grid, grid2."),
                           Path("b.hin") + QStringLiteral("(1):! grid in a comment"),
                           QStringLiteral("2 occurrence(s) have been found.")}));
    EXPECT_EQ(places_, (QStringList{Path("a.hop") + QStringLiteral(":1"), Path("b.hin") + QStringLiteral(":0")}));

    // With subfolders; a file that matches two masks is searched twice.
    const QStringList twice =
        Search(QStringLiteral("GRID"), Root() + QLatin1Char('/'), QStringLiteral("*.hop;*.*"), FIND_SUBFOLDERS);
    // Eight lines: the header, six hits and the total. "a.hop" and "sub/d.hop" fit both masks and
    // give two hits each, while "b.hin" and "c.txt" fit only "*.*" and give one each.
    EXPECT_EQ(twice.size(), 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1) << twice.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(twice.last(), QStringLiteral("6 occurrence(s) have been found."));
    EXPECT_EQ(twice.count(Path("a.hop") + QStringLiteral("(2):  REAL grid, grid2.")), 2);
    EXPECT_TRUE(twice.contains(Path("sub/d.hop") + QStringLiteral("(1):grid")));

    // The files hold the word in lower case only, so a search for "GRID" that respects case finds
    // nothing. The search after it ignores case and finds one line in each of the three files at
    // the root.
    EXPECT_EQ(Search(QStringLiteral("GRID"), Root(), QStringLiteral(";;"), FIND_MATCH_CASE).last(),
              QStringLiteral("0 occurrence(s) have been found."))
        << "only semicolons search every file";
    EXPECT_EQ(Search(QStringLiteral("grid"), Root(), QStringLiteral(";;")).last(),
              QStringLiteral("3 occurrence(s) have been found."));
}

TEST_F(FindInFilesTest, ReadsFilesInTheChosenCodePage) {
    // "сетка" in UTF-16 with its mark, and in code page 1251.
    const QString word = QStringLiteral("\u0441\u0435\u0442\u043a\u0430");
    QByteArray utf16("\xFF\xFE", 2);
    // Writes each character low byte first, to agree with the FF FE mark. For example, U+0441
    // becomes the bytes 41 04.
    for (const QChar c : QStringLiteral("x ") + word + QStringLiteral("\r\n"))
        utf16.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
    temp.Write("wide.txt", utf16.toStdString());
    temp.Write("ansi.txt", std::string("\xF1\xE5\xF2\xEA\xE0\n"));

    const QStringList wide = Search(word, Root(), QStringLiteral("*.txt"), 0, CP_UTF16);
    EXPECT_TRUE(wide.contains(Path("wide.txt") + QStringLiteral("(1):x ") + word)) << wide.join('\n').toStdString();
    EXPECT_EQ(wide.last(), QStringLiteral("1 occurrence(s) have been found.")) << "the 8-bit file reads as other text";
    // In UTF-16 the 'x' is stored as 78 00, and that zero byte is what rules the file out when it
    // is read in an 8-bit code page.
    const QStringList ansi = Search(word, Root(), QStringLiteral("*.txt"), 0, CP_ANSI_1251);
    EXPECT_EQ(ansi, (QStringList{QStringLiteral("reset Searching for '") + word + QStringLiteral("'..."),
                                 Path("ansi.txt") + QStringLiteral("(1):") + word,
                                 QStringLiteral("1 occurrence(s) have been found.")}))
        << "the UTF-16 file holds NUL bytes and is taken for binary";
}

TEST_F(FindInFilesTest, SkipsBinaryFilesFifosAndLinkedFolders) {
    temp.Write("text.dat", "key\n");
    // The explicit length keeps the bytes after the NUL. Built from the bare literal, the string
    // would end at "key" and the file would be plain text with a hit.
    temp.Write("image.dat", std::string("key\0\x01\x02key\n", 9));
    // Opening a fifo for reading normally blocks until somebody opens it for writing. Nobody does
    // so here, so a search that opened it would never come back from Wait.
    ASSERT_EQ(::mkfifo(temp.File("pipe.dat").c_str(), 0600), 0);
    std::filesystem::create_directory(temp.File("sub"));
    temp.Write("sub/inner.dat", "key\n");
    // A link back up would make the walk endless if it were followed.
    std::filesystem::create_directory_symlink(temp.Path(), temp.File("sub/loop"));
    // The expected order shows that a folder's own files come before its subfolders. The skipped
    // files leave no line at all, not even an error.
    const QStringList output = Search(QStringLiteral("key"), Root(), QStringLiteral("*.dat"), FIND_SUBFOLDERS);
    EXPECT_EQ(output,
              (QStringList{QStringLiteral("reset Searching for 'key'..."), Path("text.dat") + QStringLiteral("(1):key"),
                           Path("sub/inner.dat") + QStringLiteral("(1):key"),
                           QStringLiteral("2 occurrence(s) have been found.")}));
}

TEST_F(FindInFilesTest, FilesAndFoldersThatVanishAreReportedOrSkipped) {
    std::filesystem::create_directory(temp.File("a"));
    temp.Write("a/1.txt", "hit\n");
    temp.Write("a/2.txt", "hit\n");
    std::filesystem::create_directory(temp.File("b"));
    temp.Write("b/3.txt", "hit\n");
    // The first hit removes the rest of its own folder and the next folder.
    bool removed = false;
    // The flag is captured by reference, which works because Search waits for the end of the run
    // while the flag is still in scope. It limits the removal to the first batch.
    onPoints = [this, &removed] {
        if (removed)
            return;
        removed = true;
        std::filesystem::remove_all(temp.File("a"));
        std::filesystem::remove_all(temp.File("b"));
    };
    // The name "a/2.txt" was already known when its folder went, so opening it fails and is
    // reported. Folder "b" is gone before its files are reached, so "b/3.txt" leaves no line.
    const QStringList output = Search(QStringLiteral("hit"), Root(), QStringLiteral("*.txt"), FIND_SUBFOLDERS);
    EXPECT_EQ(output,
              (QStringList{QStringLiteral("reset Searching for 'hit'..."), Path("a/1.txt") + QStringLiteral("(1):hit"),
                           QStringLiteral("Can not open file \"") + Path("a/2.txt") + QStringLiteral("\""),
                           QStringLiteral("1 occurrence(s) have been found.")}));

    // A folder that is not there lists nothing.
    EXPECT_EQ(Search(QStringLiteral("hit"), Path("none"), QStringLiteral("*.*")).last(),
              QStringLiteral("0 occurrence(s) have been found."));
}

TEST_F(FindInFilesTest, TheCommandDuringASearchCancelsIt) {
    for (int i = 0; i < 20; ++i)
        temp.Write("f" + std::to_string(100 + i) + ".txt", "hit\nhit\n");
    onPoints = [] { GetFindInFiles().Cancel(); };
    const QStringList output = Search(QStringLiteral("hit"), Root(), QStringLiteral("*.txt"));
    EXPECT_EQ(output.last(), QStringLiteral("Tool execution canceled by user."));
    // A full run gives 42 lines: the header, two hits from each of 20 files, and the total. Fewer
    // than that proves that some hits were never listed.
    EXPECT_LT(output.size(), 2 + 40) << "the search stopped early";
    // The next search runs again from the start.
    onPoints = nullptr;
    EXPECT_EQ(Search(QStringLiteral("hit"), Root(), QStringLiteral("*.txt")).last(),
              QStringLiteral("40 occurrence(s) have been found."));
}

TEST_F(FindInFilesTest, NothingStartsWithoutTextFolderOrMasks) {
    // Start is called directly, since Search expects it to succeed. Each step leaves one thing
    // missing: first the history has no entry, then its entry is an empty string, then the folder
    // is empty.
    FindState& state = GetFindState();
    state.folderHistory = QStringList{Root()};
    state.maskHistory = QStringList{QStringLiteral("*.*")};
    EXPECT_FALSE(GetFindInFiles().Start()) << "no text searched";
    state.findHistory = QStringList{QString()};
    EXPECT_FALSE(GetFindInFiles().Start()) << "an empty text";
    state.findHistory = QStringList{QStringLiteral("x")};
    state.folderHistory = QStringList{QString()};
    EXPECT_FALSE(GetFindInFiles().Start()) << "an empty folder";
    // A refused start must not even call the reset hook, so earlier results would stay on display.
    EXPECT_TRUE(output_.isEmpty()) << "nothing was reported";
}

}  // namespace
