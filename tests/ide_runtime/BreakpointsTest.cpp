// Breakpoints as the monitor link and the dialog see them: descriptions,
// set requests, ids, and the withdraw-and-send plan of an edited list.
#include <gtest/gtest.h>

#include "project/Project.h"
#include "runtime/Breakpoints.h"

namespace {

// The arguments stand in the order the tests vary them, so an enabled breakpoint without an
// expression needs four. A file of 0 means no project entry but the whole program.
BREAKINFO Breakpoint(int id, int file, int line, int flags, const char* expression = "", int enabled = 1) {
    BREAKINFO breakpoint;
    breakpoint.id = id;
    breakpoint.file = file;
    breakpoint.line = line;
    breakpoint.flags = flags;
    breakpoint.expression = QString::fromUtf8(expression);
    breakpoint.enabled = enabled;
    return breakpoint;
}

class BreakpointsTest : public testing::Test {
protected:
    BreakpointsTest() {
        project_.CreateNew(QStringLiteral("/nonexistent/model.prn"));
        // The folder in the entry's name matters: descriptions and requests are expected to quote
        // only "a.hop".
        project_.AddEntry(QStringLiteral("src/a.hop"));  // entry 1
    }
    CProject project_;
};

}  // namespace

// With a file, flags 1 reads "any processes" and sends 1, while flags 3 reads "all processes" and
// sends 0. Without one, the line is left out of the request, and flags 1 waits for the expression
// to be true, flags 0 for it to change.
TEST_F(BreakpointsTest, DescriptionsAndSetRequests) {
    struct Case {
        BREAKINFO breakpoint;
        const char* description;
        const char* request;
    };
    // clang-format off
    const Case cases[] = {
        {Breakpoint(3, 1, 12, 1),           "any processes at \"a.hop\" (12) ",               "3 12 1 \"a.hop\" "},
        {Breakpoint(4, 1, 7, 3, "i > 2"),   "all processes at \"a.hop\" (7)  when 'i > 2' true", "4 7 0 \"a.hop\" i > 2"},
        {Breakpoint(5, 0, 1, 1, "done"),    "at all program  when 'done' true",               "5 1 \"\" done"},
        {Breakpoint(6, 0, 1, 0, "sum"),     "at all program  when 'sum' changes",             "6 0 \"\" sum"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(DescribeBreakpoint(c.breakpoint, project_), QString::fromUtf8(c.description));
        QString request;
        ASSERT_TRUE(FormatSetBreakpoint(c.breakpoint, project_, request));
        EXPECT_EQ(request, QString::fromUtf8(c.request));
    }
    QString request;
    EXPECT_FALSE(FormatSetBreakpoint(Breakpoint(7, 9, 1, 1), project_, request));  // no such entry
}

TEST_F(BreakpointsTest, IdsAreUniqueAndAboveZero) {
    QList<BREAKINFO> list{Breakpoint(0, 1, 1, 1), Breakpoint(4, 1, 2, 1), Breakpoint(4, 1, 3, 1),
                          Breakpoint(-2, 1, 4, 1)};
    // The first 4 keeps its id. Zero, the repeated 4 and -2 are renumbered in list order from
    // above the largest id, giving 5, 6 and 7; the leading 0 becomes 5, not 1, although the 4
    // comes after it.
    AssignBreakpointIds(list);
    QList<int> ids;
    for (const BREAKINFO& breakpoint : list)
        ids.append(breakpoint.id);
    EXPECT_EQ(ids, (QList<int>{5, 4, 6, 7}));
    EXPECT_EQ(NewBreakpointId(list), 8);
}

TEST_F(BreakpointsTest, CleaningAndComparing) {
    QList<BREAKINFO> list{Breakpoint(1, 1, 0, 1), Breakpoint(2, 0, 1, 1), Breakpoint(3, 1, 5, 1),
                          Breakpoint(4, 0, 1, 1, "x")};
    CleanEditedBreakpoints(list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, 3);
    EXPECT_EQ(list[1].id, 4);
    // The mask names the fields that differ. Different ids mean different breakpoints, so all
    // fields count as changed even where they are equal.
    EXPECT_EQ(CompareBreakpoint(Breakpoint(1, 1, 5, 1), Breakpoint(2, 1, 5, 1)), kBreakpointAllFields);
    EXPECT_EQ(CompareBreakpoint(Breakpoint(1, 1, 5, 1), Breakpoint(1, 1, 6, 3, "", 0)),
              kBreakpointLine | kBreakpointFlags | kBreakpointEnabled);
    BREAKINFO target = Breakpoint(1, 1, 5, 1);
    SetBreakpointFields(target, Breakpoint(9, 0, 8, 0, "e"), kBreakpointLine | kBreakpointExpression);
    EXPECT_EQ(target, Breakpoint(1, 1, 8, 1, "e"));
}

TEST_F(BreakpointsTest, EditPlanWithdrawsChangedAndRemovedAndSendsNew) {
    const QList<BREAKINFO> old{Breakpoint(1, 1, 5, 1), Breakpoint(2, 1, 6, 1), Breakpoint(3, 1, 7, 1)};
    const QList<BREAKINFO> edited{Breakpoint(1, 1, 5, 1), Breakpoint(3, 1, 9, 1), Breakpoint(4, 0, 1, 1, "x")};
    const BreakpointEditPlan plan = PlanBreakpointEdit(old, edited);
    ASSERT_EQ(plan.removals.size(), 2);
    EXPECT_EQ(plan.removals[0].id, 2);
    EXPECT_EQ(plan.removals[1].id, 3);
    EXPECT_EQ(plan.sendIds, (QList<int32_t>{3, 4}));
}
