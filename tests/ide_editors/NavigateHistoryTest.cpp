// The navigation history as a table of recorded places and moves, each row
// checked against the lists and the current place it must leave.
#include <gtest/gtest.h>

#include <QStringList>

#include "editors/NavigateHistory.h"

namespace {

// One step: 'a' AddPoint, 'p' PushPoint, 'b' GoBack, 'f' GoForward, 'c' Clear.
struct Step {
    // Only 'a' and 'p' use the other three fields. The moves and Clear carry dummy values there.
    char op;
    int kind;
    const char* text;
    int line;
};

// A row gives the steps and the whole state they must leave: both lists in index order, the
// current place and the number of calls to the show hook.
struct Scenario {
    const char* name;
    std::vector<Step> steps;
    QStringList back;     // texts, oldest first
    QStringList forward;  // texts, farthest first
    const char* current;  // text of the current place, "" for none
    int shown;            // places the show hook was asked for
};

// Reads a list through its index, so the order is part of what is compared. In both lists the last
// entry is the one nearest to the current place.
QStringList Texts(const CNavigateHistory& history, bool back) {
    QStringList texts;
    const int count = back ? history.GetBackCount() : history.GetForwardCount();
    for (int i = 0; i < count; ++i)
        texts << (back ? history.GetBackText(i) : history.GetForwardText(i));
    return texts;
}

// Returns void because FAIL leaves the function with a plain return. An unknown step therefore
// ends only this run of steps, and the caller still makes its checks.
void RunSteps(CNavigateHistory& history, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        const QString text = QString::fromLatin1(step.text);
        switch (step.op) {
        case 'a': history.AddPoint(step.kind, text, step.line, -1); break;
        case 'p': history.PushPoint(step.kind, text, step.line, -1); break;
        case 'b': history.GoBack(); break;
        case 'f': history.GoForward(); break;
        case 'c': history.Clear(); break;
        default: FAIL() << "unknown step " << step.op;
        }
    }
}

Step A(int kind, const char* text, int line = 0) { return {'a', kind, text, line}; }
Step P(int kind, const char* text, int line = 0) { return {'p', kind, text, line}; }
// The arrival of a move: the view that shows the place records it again.
Step Arrive(int kind, const char* text, int line = 0) { return {'p', kind, text, line}; }
const Step kBack{'b', 0, "", 0};
const Step kForward{'f', 0, "", 0};
const Step kClear{'c', 0, "", 0};

}  // namespace

TEST(NavigateHistoryTest, RecordsAndMovesAsTheTableSays) {
    // clang-format off
    const std::vector<Scenario> scenarios = {
        {"three views", {A(3, "a.hop"), A(3, "b.hop"), A(3, "c.hop")},
         {"a.hop:1", "b.hop:1"}, {}, "c.hop", 0},
        {"back twice, forward once shows B",
         {A(3, "a.hop"), A(3, "b.hop"), A(3, "c.hop"), kBack, Arrive(3, "b.hop"), kBack, Arrive(3, "a.hop"),
          kForward, Arrive(3, "b.hop")},
         {"a.hop:1"}, {"c.hop:1"}, "b.hop", 3},
        {"a new view after moving back empties the forward list",
         {A(3, "a.hop"), A(3, "b.hop"), A(3, "c.hop"), kBack, Arrive(3, "b.hop"), kBack, Arrive(3, "a.hop"),
          kForward, Arrive(3, "b.hop"), A(3, "d.hop")},
         {"a.hop:1", "b.hop:1"}, {}, "d.hop", 3},
        {"another line in the same view adds nothing",
         {A(1, "a.hop", 4), A(1, "a.hop", 9), A(1, "a.hop", 20)}, {}, {}, "a.hop", 0},
        {"the errors report twice adds it once",
         {A(3, "a.hop"), A(4, "x"), A(4, "y")}, {"a.hop:1"}, {}, "x", 0},
        {"another kind of the same file is a new place",
         {A(1, "a.hop", 2), A(3, "a.hop", 2)}, {"a.hop:3"}, {}, "a.hop", 0},
        {"PushPoint records a new line, but not the same place twice",
         {P(2, "t", 0), P(2, "t", 5), P(2, "t", 5)}, {"t:1"}, {}, "t", 0},
        {"the texts of the kinds",
         {P(1, "s", 0), P(4, "", 0), P(5, "", 0), P(6, "main", 0), P(2, "x", 41)},
         {"s:1", "Errors report", "Full Errors Table", "Call Stack(main)"}, {}, "x", 0},
        {"moves with empty lists do nothing",
         {kBack, kForward, A(3, "a.hop"), kBack, kForward}, {}, {}, "a.hop", 0},
        {"a move whose place records nothing makes the next place the one ignored",
         {A(3, "a.hop"), A(3, "b.hop"), kBack, A(3, "c.hop"), A(3, "d.hop")},
         {"a.hop:1"}, {}, "d.hop", 1},
        {"clear empties both lists",
         {A(3, "a.hop"), A(3, "b.hop"), A(3, "c.hop"), kBack, Arrive(3, "b.hop"), kClear}, {}, {}, "", 1},
    };
    // clang-format on
    for (const Scenario& scenario : scenarios) {
        // Adds the row's name to each failure below, since all rows run inside one test.
        SCOPED_TRACE(scenario.name);
        CNavigateHistory history;
        int shown = 0;
        history.SetShowPlace([&shown](const CNavigateHistory::CNavigate&) { ++shown; });
        RunSteps(history, scenario.steps);
        EXPECT_EQ(Texts(history, true), scenario.back);
        EXPECT_EQ(Texts(history, false), scenario.forward);
        // GetCurrent gives null when there is no current place, as after Clear, and the table
        // writes that as an empty text.
        const QString current = history.GetCurrent() ? history.GetCurrent()->text : QString();
        EXPECT_EQ(current, QString::fromLatin1(scenario.current));
        EXPECT_EQ(shown, scenario.shown);
    }
}

TEST(NavigateHistoryTest, AMoveShowsThePlaceItLeadsTo) {
    CNavigateHistory history;
    // Holds copies, so the places can still be compared after later moves have changed the
    // history.
    std::vector<CNavigateHistory::CNavigate> shown;
    history.SetShowPlace([&shown](const CNavigateHistory::CNavigate& place) { shown.push_back(place); });
    history.PushPoint(2, QStringLiteral("trace"), 7, 3);
    history.PushPoint(5, QString(), 12, -1);
    // Unlike the table, this test records no arrival after the move. GoForward must still lead
    // back to the second place, with its kind, text and both numbers intact.
    history.GoBack();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (CNavigateHistory::CNavigate{2, QStringLiteral("trace"), 7, 3}));
    history.GoForward();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], (CNavigateHistory::CNavigate{5, QString(), 12, -1}));
}

TEST(NavigateHistoryTest, TheBackListIsTrimmedToItsMaximumOnceItPassesItByAFifth) {
    CNavigateHistory history;
    // The first push has no place before it, and each later one moves the previous place to the
    // back list. After f121 the list holds f0 to f120, which is 121 places. Pushing f122 cuts it
    // to f21 to f120 and then appends f121, which makes 101.
    for (int i = 0; i <= 122; ++i)
        history.PushPoint(3, QStringLiteral("f%1").arg(i), 0, -1);
    // 121 places were pushed back; the next push finds more than 120 and
    // trims to the 100 newest before appending.
    EXPECT_EQ(history.GetBackCount(), 101);
    EXPECT_EQ(history.GetBackText(0), QStringLiteral("f21:1"));
    EXPECT_EQ(history.GetBackText(100), QStringLiteral("f121:1"));
    // The valid indexes are 0 to 100. One past the end and -1 both give an empty string.
    EXPECT_EQ(history.GetBackText(101), QString());
    EXPECT_EQ(history.GetBackText(-1), QString());
}
