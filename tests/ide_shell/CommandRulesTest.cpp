// The update rules of the main frame's and the application's commands: every
// command number is checked against the condition its table row gives, over
// states that tell the conditions apart (a project with and without files,
// each kind of job, a debugger session with and without pending requests,
// connected and listening links, bookmarks, messages and history points,
// tabbed groups and overlapping document windows).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/CommandRules.h"

namespace {

using Rule = std::function<bool(const CommandRuleState&)>;

// Holds a second, independent statement of when each main command is enabled and compares it with
// IsMainCommandEnabled. Cases pairs command numbers with a predicate, AllParams flattens them to
// one test parameter per number, and States supplies the situations each number is tried in. The
// test also demands that a command be seen both enabled and disabled, apart from the rows whose
// answer is constant. A new rule may therefore need a new state as well as a new row.
struct RuleCase {
    std::vector<int> ids;
    const char* name;
    Rule rule;
};

bool Idle(const CommandRuleState& s) { return s.job == 0; }
// A project with a single entry counts as having no files: entryCount 1 refuses, 3 allows.
bool CanBuild(const CommandRuleState& s) { return s.projectOpen && s.entryCount > 1 && Idle(s); }
// Besides an idle runner, jobs 11 to 99 are accepted, so a debug command can follow another one as
// long as no request is pending.
bool CanSendDebug(const CommandRuleState& s) {
    return s.projectOpen && s.entryCount > 1 && !s.pending && (s.job == 0 || (s.job >= 11 && s.job <= 99));
}
// No project is needed. Only listen state 1 refuses, so state 2 still allows a start, and jobs 401
// to 499 do not stand in the way.
bool CanStartAnalyzer(const CommandRuleState& s) {
    return !s.pending && s.listenState != 1 && (s.job == 0 || (s.job >= 401 && s.job <= 499));
}

// Both ends are included: Range(32924, 32927) gives four numbers. A first above last gives none.
std::vector<int> Range(int first, int last) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

// clang-format off
const std::vector<RuleCase>& Cases() {
    // Static, because AllParams keeps pointers to these elements that must stay valid until the
    // tests have run.
    static const std::vector<RuleCase> cases = {
        {{57600, 57601, 32772, 57664, 57606, 57665, 32789, 32861, 32862, 32863, 32864, 32869, 32868, 32865, 32867,
          59392, 59393, 32940, 33113, 32942, 32984, 32795, 32798, 32915, 32917, 32919, 33110, 32857, 32858, 32859},
         "always", [](const CommandRuleState&) { return true; }},
        {{57651}, "tile, or a new horizontal tab group",
         [](const CommandRuleState& s) { return s.tabbedDocuments ? s.canNewHorizontalGroup : s.documentWindows > 0; }},
        {{57652}, "tile, or a new vertical tab group",
         [](const CommandRuleState& s) { return s.tabbedDocuments ? s.canNewVerticalGroup : s.documentWindows > 0; }},
        {{33116}, "previous tab group", [](const CommandRuleState& s) { return s.tabbedDocuments && s.hasPreviousGroup; }},
        {{33117}, "next tab group", [](const CommandRuleState& s) { return s.tabbedDocuments && s.hasNextGroup; }},
        {{33115}, "other windows", [](const CommandRuleState& s) { return s.documentWindows > 1; }},
        {Range(32773, 32788), "recent files", [](const CommandRuleState& s) { return s.recentFileCount > 0; }},
        {Range(32875, 32890), "recent projects",
         [](const CommandRuleState& s) { return Idle(s) && s.recentProjectCount > 0; }},
        {{32799, 32874, 32913, 32894, 32912}, "project open", [](const CommandRuleState& s) { return s.projectOpen; }},
        {{32802, 32803, 32804}, "bookmarks",
         [](const CommandRuleState& s) { return s.projectOpen && s.bookmarkCount > 0; }},
        {{32790, 32791}, "messages", [](const CommandRuleState& s) { return s.outputHasMessages; }},
        {{32792}, "dependence", [](const CommandRuleState& s) { return s.canGoToDependence; }},
        {{32793}, "back", [](const CommandRuleState& s) { return s.backCount > 0; }},
        {{32794}, "forward", [](const CommandRuleState& s) { return s.forwardCount > 0; }},
        {{32870, 32908, 32871, 32909}, "runner idle", Idle},
        {{32872, 32914, 32892, 32893, 32911}, "project open and idle",
         [](const CommandRuleState& s) { return s.projectOpen && Idle(s); }},
        {{32916, 32918, 32897, 32910, 32899}, "can build, no session",
         [](const CommandRuleState& s) { return CanBuild(s) && !s.debugSession; }},
        {{32895}, "clean", [](const CommandRuleState& s) { return s.projectOpen && Idle(s) && !s.debugSession; }},
        {{32898}, "stop build", [](const CommandRuleState& s) { return s.job >= 1 && s.job <= 10; }},
        {Range(32924, 32927), "debug command", CanSendDebug},
        {Range(32936, 32939), "debug command for the selection",
         [](const CommandRuleState& s) { return CanSendDebug(s) && s.processSelection; }},
        {{32928}, "break", [](const CommandRuleState& s) { return s.debugSession && s.pending; }},
        {{32929}, "stop debugging",
         [](const CommandRuleState& s) { return !s.analyzerSession && (s.connected || s.listenState == 1); }},
        {{32930}, "program status", [](const CommandRuleState& s) { return s.debugSession; }},
        {{32805}, "quick watch",
         [](const CommandRuleState& s) { return s.debugSession && !s.pending && s.variablesPaneVisible; }},
        {Range(32961, 32977), "active group", [](const CommandRuleState& s) { return s.projectOpen; }},
        {Range(32945, 32960), "insert tasks", [](const CommandRuleState&) { return true; }},
        {Range(32931, 32935), "process pane", [](const CommandRuleState&) { return true; }},
        {{33004}, "call stack", [](const CommandRuleState& s) { return s.debugSession && !s.callStackPending; }},
        {{32923}, "connect", [](const CommandRuleState& s) { return !s.connected && s.listenState == 0; }},
        {{32921, 32922}, "connected or listening",
         [](const CommandRuleState& s) { return s.connected || s.listenState == 1; }},
        {{33111}, "local connection", [](const CommandRuleState& s) { return s.localConnection; }},
        {{32985, 32987, 32993, 32994, 32995}, "analyzer start", CanStartAnalyzer},
        {{32988}, "analyzer session", [](const CommandRuleState& s) { return s.analyzerSession; }},
        {{59140, 59143, 59145, 59147}, "status panes", [](const CommandRuleState&) { return false; }},
        {{32986}, "stop session",
         [](const CommandRuleState& s) { return s.analyzerSession || s.listenState == 1; }},
    };
    return cases;
}
// clang-format on

// States that tell the rules apart.
std::vector<CommandRuleState> States() {
    std::vector<CommandRuleState> states;
    // The base of the other states: each copies an earlier one and changes the few fields that
    // matter to it. Changing a default or an early state therefore changes the later ones too.
    CommandRuleState none;
    states.push_back(none);
    CommandRuleState empty = none;
    empty.projectOpen = true;
    // One entry and no files, so the build rules must still refuse although the project is open.
    empty.entryCount = 1;
    states.push_back(empty);
    CommandRuleState files = empty;
    files.entryCount = 3;
    states.push_back(files);
    // One state per job kind, without a session, so that the rules' job number ranges are tried
    // with jobs inside and outside them.
    for (ToolJobKind job : {kJobCompile, kJobConfigure, kJobGoAll, kJobConnect, kJobStepOutSelected,
                            kJobPerformanceAnalysis, kJobFullErrorsTable}) {
        CommandRuleState busy = files;
        busy.job = job;
        states.push_back(busy);
    }
    CommandRuleState session = files;
    session.debugSession = true;
    session.job = kJobGoAll;
    session.connected = true;
    states.push_back(session);
    // A session with no job running. Building would be possible here, so only the "no session"
    // part of the rule turns 32916 and its neighbours off.
    CommandRuleState idleSession = files;
    idleSession.debugSession = true;
    idleSession.connected = true;
    states.push_back(idleSession);
    // The only state in which break, 32928, is enabled. The variables pane is visible, so quick
    // watch is refused because of the pending request alone.
    CommandRuleState pending = session;
    pending.pending = true;
    pending.callStackPending = true;
    pending.variablesPaneVisible = true;
    states.push_back(pending);
    // With nothing pending, the visible pane enables quick watch, and the process selection
    // enables 32936 to 32939.
    CommandRuleState watching = session;
    watching.variablesPaneVisible = true;
    watching.processSelection = true;
    states.push_back(watching);
    CommandRuleState listening = none;
    listening.listenState = 1;
    states.push_back(listening);
    // Listen state 2 is neither free nor listening: connect, which needs 0, is refused, and so are
    // the commands that need 1.
    CommandRuleState waiting = none;
    waiting.listenState = 2;
    states.push_back(waiting);
    // Connected, yet stop debugging stays disabled because the session is the analyzer's.
    CommandRuleState analyzing = none;
    analyzing.analyzerSession = true;
    analyzing.connected = true;
    analyzing.job = kJobPerformanceAnalysis;
    states.push_back(analyzing);
    // The counts are mostly 1, the smallest value that meets a "greater than 0" rule.
    CommandRuleState rich = files;
    rich.bookmarkCount = 2;
    rich.outputHasMessages = true;
    rich.canGoToDependence = true;
    rich.backCount = 1;
    rich.forwardCount = 1;
    rich.recentFileCount = 1;
    rich.recentProjectCount = 1;
    rich.localConnection = true;
    states.push_back(rich);
    // Three windows satisfy the "other windows" rule. Only the horizontal group is possible here
    // and only the vertical one in the next state, so swapping 57651 and 57652 would show.
    CommandRuleState grouped = none;
    grouped.documentWindows = 3;
    grouped.canNewHorizontalGroup = true;
    grouped.hasNextGroup = true;
    states.push_back(grouped);
    CommandRuleState otherGroup = grouped;
    otherGroup.canNewHorizontalGroup = false;
    otherGroup.canNewVerticalGroup = true;
    otherGroup.hasNextGroup = false;
    otherGroup.hasPreviousGroup = true;
    states.push_back(otherGroup);
    // hasNextGroup is set but the documents are not tabbed, so 33117 must stay disabled. One
    // window is enough to tile, but not for "other windows", which needs two.
    CommandRuleState overlapping = none;
    overlapping.tabbedDocuments = false;
    overlapping.documentWindows = 1;
    overlapping.hasNextGroup = true;
    states.push_back(overlapping);
    // The counts remain while the project is closed and a job runs: bookmarks and recent projects
    // must be refused, recent files must not.
    CommandRuleState closedRich = rich;
    closedRich.projectOpen = false;
    closedRich.job = kJobConfigure;
    states.push_back(closedRich);
    return states;
}

struct Param {
    int id;
    const RuleCase* rule;
};

std::vector<Param> AllParams() {
    std::vector<Param> params;
    for (const RuleCase& rule : Cases())
        for (int id : rule.ids)
            params.push_back({id, &rule});
    return params;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Param.
// Failures then name the command and its row instead of showing raw bytes.
void PrintTo(const Param& param, std::ostream* out) { *out << param.id << " (" << param.rule->name << ")"; }

class CommandRuleTest : public ::testing::TestWithParam<Param> {};

TEST_P(CommandRuleTest, EnabledAsTheTableSays) {
    const Param& param = GetParam();
    const std::vector<CommandRuleState> states = States();
    bool sawEnabled = false;
    bool sawDisabled = false;
    for (size_t i = 0; i < states.size(); ++i) {
        const std::optional<bool> enabled = IsMainCommandEnabled(param.id, states[i]);
        // An ASSERT, because the lines below dereference the optional.
        ASSERT_TRUE(enabled.has_value()) << param.id << " has no rule";
        // The state is reported by its position in States: 0 to 2 are the plain ones, 3 to 9 the
        // seven jobs, and 10 is the first session.
        EXPECT_EQ(*enabled, param.rule->rule(states[i])) << param.id << " (" << param.rule->name << ") in state " << i;
        (*enabled ? sawEnabled : sawDisabled) = true;
    }
    // The exceptions are recognized by the row's name, so renaming such a row in Cases means
    // changing it here too.
    const bool never = std::string(param.rule->name) == "status panes";
    // Without this and the opposite check below, a rule could agree merely because no state ever
    // exercised its other answer.
    EXPECT_EQ(sawEnabled, !never) << param.id << " is never enabled in the states";
    const bool always = std::string(param.rule->name) == "always" || std::string(param.rule->name) == "insert tasks" ||
                        std::string(param.rule->name) == "process pane";
    EXPECT_EQ(sawDisabled, !always) << param.id << " is never disabled in the states";
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandRuleTest, ::testing::ValuesIn(AllParams()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores. The number alone provides that as long as it is listed
                             // in one row only; a repeated name stops the test program.
                             return "Command" + std::to_string(info.param.id);
                         });

// An empty result is not the same as false: it says that the table has no opinion, where false
// would disable the command.
TEST(CommandRuleTableTest, NumbersOfOthersHaveNoRule) {
    // The editors' commands are the active view's to enable.
    for (int id : {57603, 57634, 32896, 32800, 59144, 0})
        EXPECT_FALSE(IsMainCommandEnabled(id, CommandRuleState()).has_value()) << id;
}

}  // namespace
