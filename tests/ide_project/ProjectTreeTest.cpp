// The project pane's order of items, its pictures and context menus, where
// entries may be dropped, and the configurator's part lines.
#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "project/ProjectTree.h"

namespace {

class ProjectTreeTest : public ProjectFolderTest {
protected:
    // Entries added with explicit parents, as a project file may hold them.
    CProject MakeProject(const QList<std::pair<QString, int>>& folders, const QList<std::pair<QString, int>>& files) {
        CProject project;
        project.CreateNew(PathIn("p.prn"));
        // Entries are first added at the root, folders before files, so that their indexes are 1,
        // 2 and so on in the order of the two lists. The wanted parent may be a later entry or
        // none at all, so it is set afterwards.
        for (const auto& [name, parent] : folders)
            project.AddEntry(name, kSourceFolder, 0);
        // The explicit parent 0 keeps AddEntry from choosing or creating a default folder, which
        // would shift the indexes the tests count on.
        for (const auto& [name, parent] : files)
            project.AddEntry(name, 0, 0);
        int i = 1;
        // Joins the lists in the order in which they were added, so that i is the index of the
        // entry at hand.
        for (const auto& [name, parent] : folders + files)
            project.SetParent(i++, parent);
        return project;
    }
    // Keeps only the entry and its parent, so that an expected tree can be written as a list of
    // pairs.
    static QList<std::pair<int, int>> Pairs(const QList<ProjectTreeItem>& items) {
        QList<std::pair<int, int>> pairs;
        for (const ProjectTreeItem& item : items)
            pairs.append({item.entry, item.parent});
        return pairs;
    }
};

TEST_F(ProjectTreeTest, FoldersFirstAndAParentTakenEarly) {
    // 1 folder A in B, 2 folder B at the root, 3 a file in A, 4 a file at the root.
    CProject project = MakeProject({{QStringLiteral("A"), 2}, {QStringLiteral("B"), 0}},
                                   {{QStringLiteral("x.hop"), 1}, {QStringLiteral("y.hop"), 0}});
    // The project comes first, with -1 for no parent. A has the lower index but lies in B, so B is
    // placed before it; the files follow once the folders are done.
    EXPECT_EQ(Pairs(BuildProjectTree(project)), (QList<std::pair<int, int>>{{0, -1}, {2, 0}, {1, 2}, {3, 1}, {4, 0}}));
}

// BuildProjectTree also repairs the project it is given: the parent 99 becomes 0 there. Which of
// the two folders in the circle goes to the root is left open; the test only asks that each entry
// appears exactly once and after its parent.
TEST_F(ProjectTreeTest, ParentsOutsideTheEntriesOrInACircleGoToTheRoot) {
    // 1 and 2 hold each other; 3 names a parent that does not exist.
    CProject project = MakeProject({{QStringLiteral("A"), 2}, {QStringLiteral("B"), 1}},
                                   {{QStringLiteral("x.hop"), 99}, {QStringLiteral("y.hop"), 1}});
    const QList<ProjectTreeItem> items = BuildProjectTree(project);
    EXPECT_EQ(items.size(), 5);
    EXPECT_EQ(project.GetParent(3), 0) << "the project keeps the repair";
    QList<int> entries;
    for (const ProjectTreeItem& item : items)
        entries.append(item.entry);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (QList<int>{0, 1, 2, 3, 4}));
    // Every parent is placed before its child.
    QList<int> placed;
    for (const ProjectTreeItem& item : items) {
        EXPECT_TRUE(item.parent < 0 || placed.contains(item.parent)) << item.entry;
        placed.append(item.entry);
    }
}

// A target has to be a folder or the project entry 0. Moving A into B, which lies in A, would
// close a circle cut off from the root, so the whole chain of parents above the target matters and
// not just the target itself.
TEST_F(ProjectTreeTest, DropsGoOnlyIntoFoldersOutsideTheDraggedOne) {
    // 1 folder A, 2 folder B in A, 3 a C source in B.
    CProject project = MakeProject({{QStringLiteral("A"), 0}, {QStringLiteral("B"), 1}}, {{QStringLiteral("x.c"), 2}});
    EXPECT_TRUE(CanMoveEntry(project, 3, 0)) << "onto the root";
    EXPECT_TRUE(CanMoveEntry(project, 3, 1));
    EXPECT_TRUE(CanMoveEntry(project, 2, 0));
    EXPECT_FALSE(CanMoveEntry(project, 1, 2)) << "a folder into its own sub-folder";
    EXPECT_FALSE(CanMoveEntry(project, 1, 1)) << "onto itself";
    EXPECT_FALSE(CanMoveEntry(project, 1, 3)) << "onto a C source";
    EXPECT_FALSE(CanMoveEntry(project, 0, 1)) << "the project itself";
}

// Checks the table in both directions. Picture 2 has no row because a folder is given picture 1,
// yet 2 has to lead back to a folder as well. A number past the table, such as 12, gives
// kSourceOther.
TEST(ProjectPicturesTest, KindsAndPicturesMatch) {
    // clang-format off
    const struct { SourceType kind; int picture; } cases[] = {
        {kSourceProjectFile, 0}, {kSourceFolder, 1}, {kSourceVelix, 3}, {kSourceFortran, 4}, {kSourceC, 5},
        {kSourceHeader, 6}, {kSourceCHeader, 7}, {kSourceVelixHeader, 8}, {kSourceOther, 9},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(ProjectPicture(c.kind), c.picture) << c.kind;
        EXPECT_EQ(KindOfProjectPicture(c.picture), c.kind) << c.picture;
    }
    EXPECT_EQ(KindOfProjectPicture(2), kSourceFolder) << "an expanded folder";
    EXPECT_EQ(KindOfProjectPicture(12), kSourceOther);
}

// The lists are compared in order, so moving a command within the menu fails here too. With false
// as the second argument, selection 2 keeps only its first two commands; the values 4 to 9 share
// one menu.
TEST(ProjectMenuTest, TheSelectionDecidesTheItems) {
    EXPECT_TRUE(ProjectMenuCommands(0, true).isEmpty());
    EXPECT_EQ(ProjectMenuCommands(1, true), (QList<int>{32911, 32912, 32918, 0, 32919}));
    EXPECT_EQ(ProjectMenuCommands(2, true),
              (QList<int>{32908, 32909, 32910, 32911, 32912, 32913, 32914, 32917, 0, 32919}));
    EXPECT_EQ(ProjectMenuCommands(2, false), (QList<int>{32908, 32909}));
    EXPECT_EQ(ProjectMenuCommands(3, true), (QList<int>{32915, 32916, 32917, 32918, 0, 32919}));
    for (int kind = 4; kind <= 9; ++kind)
        EXPECT_EQ(ProjectMenuCommands(kind, true), (QList<int>{32915, 32918, 0, 32919})) << kind;
}

// A part line needs "<", a single letter, one space, a name of at least one character and ">".
// Thus "<M >" fails for want of a name, while "<C  >" passes with the second space as its name.
// Text after the first ">" does not disturb the name.
TEST(PartLineTest, LinesAndLocations) {
    // clang-format off
    const struct { const char* text; bool valid; char letter; const char* name; } lines[] = {
        {"<M main>", true, 'M', "main"},
        {"<S solve> <120 solver.hop>", true, 'S', "solve"},
        {"<M>", false, 0, ""},
        {"<E>", false, 0, ""},
        {"<Mx main>", false, 0, ""},
        {"<M >", false, 0, ""},
        {"<C  >", true, 'C', " "},
        {"<C name", false, 0, ""},
    };
    // clang-format on
    for (const auto& line : lines) {
        QChar letter;
        QString name;
        const QString text = QString::fromLatin1(line.text);
        EXPECT_EQ(ParsePartLine(text, letter, name), line.valid) << line.text;
        // The letter and name are checked only for accepted lines; what they hold after a rejected
        // one is not laid down here.
        if (line.valid) {
            EXPECT_EQ(letter, QLatin1Char(line.letter));
            EXPECT_EQ(name, QString::fromLatin1(line.name));
        }
    }
    QString file;
    int number = 0;
    // The location comes from the second pair of brackets, as a number, a space and a file name:
    // "<12 a.hop>" gives 12 and "a.hop".
    EXPECT_TRUE(ParsePartLocation(QStringLiteral("<S solve> <12 a.hop>"), file, number));
    EXPECT_EQ(file, QStringLiteral("a.hop"));
    EXPECT_EQ(number, 12);
    // Refused in turn: no second pair, no number, no file, an empty file name and a line that
    // breaks off inside the first pair.
    for (const char* text : {"<S solve>", "<S solve> <x a.hop>", "<S solve> <12>", "<S solve> <12 >", "<S s"})
        EXPECT_FALSE(ParsePartLocation(QString::fromLatin1(text), file, number)) << text;
    EXPECT_EQ(PartKindOfLetter(QLatin1Char('M')), 10);
    EXPECT_EQ(PartKindOfLetter(QLatin1Char('C')), 16);
    EXPECT_EQ(PartKindOfLetter(QLatin1Char('E')), 0);
}

}  // namespace
