// The command list: insertion points, marks, positions that stay valid under
// insertion, and the two replay passes with the OpenMP region state.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingGenerator.h"
#include "codegen/OpenMPAccess.h"
#include "model/Formula.h"

namespace {

using Log = std::vector<std::string>;

// Expected entries are built with the same Call that the other expectations here use, so a
// comparison of logs is a comparison of strings.
std::string Comment(const std::string& text) { return recording::Call("EmitComment", text); }

// Every command is added just before the current insertion point, and a popped point gives way to
// the one before it, here the end of the list. The list runs a, mark, b; then a, m1, m2, mark, b;
// c goes to the end; m3 lands between m2 and the mark. The mark itself leaves no entry in the log.
TEST(InsertPoints, CommandsAddedAtAPushedMarkStandBeforeItInOrder) {
    RecordingGenerator g;
    g.AddComment("a");
    const CommandPosition mark = g.MarkInsertPoint();
    g.AddComment("b");
    g.PushInsertPoint(mark);
    g.AddComment("m1");
    g.AddComment("m2");
    g.PopInsertPoint();
    g.AddComment("c");
    // The mark keeps its place while more goes in before it.
    g.PushInsertPoint(mark);
    g.AddComment("m3");
    g.PopInsertPoint();
    g.ReplayCommands();
    EXPECT_EQ(g.log, (Log{Comment("a"), Comment("m1"), Comment("m2"), Comment("m3"), Comment("b"), Comment("c")}));
}

// Insertion points form a stack. With outer pushed, x, the inner mark and y all go before outer.
// With inner pushed, "in" goes between x and y. The first pop must return to outer and not to the
// end of the list, or z would come after "end".
TEST(InsertPoints, NestedMarksAndPositionsOfCommands) {
    RecordingGenerator g;
    const CommandPosition outer = g.MarkInsertPoint();
    g.AddComment("end");
    g.PushInsertPoint(outer);
    g.AddComment("x");
    const CommandPosition inner = g.MarkInsertPoint();
    g.AddComment("y");
    g.PushInsertPoint(inner);
    g.AddComment("in");
    g.PopInsertPoint();
    g.AddComment("z");
    g.PopInsertPoint();
    g.ReplayCommands();
    EXPECT_EQ(g.log, (Log{Comment("x"), Comment("in"), Comment("y"), Comment("z"), Comment("end")}));
}

TEST(InsertPoints, ConstantsAndExternalsUseTheVirtualPoint) {
    // The base answers the current insertion point, so they stand where added.
    RecordingGenerator g;
    g.AddStartPart("P", 0);
    g.AddComment("body");
    g.AddConstant("N", "10", kTypeCodeInteger);
    g.AddExternalPart("E", {}, 0);
    g.ReplayCommands();
    // The last argument of EmitConstant is the type code as a number: 2 stands for
    // kTypeCodeInteger.
    EXPECT_EQ(g.log, (Log{recording::Call("EmitStartPart", std::string("P"), 0), Comment("body"),
                          recording::Call("EmitConstant", std::string("N"), std::string("10"), 2),
                          recording::Call("EmitExternalPart", std::string("E"), std::vector<ArrayDescriptor>{}, 0)}));
}

// The second replay finds an empty list, so "once" is logged a single time. The mark is in the
// list as well but logs nothing.
TEST(Replay, EmptiesTheListAndDeletesEveryCommand) {
    RecordingGenerator g;
    g.AddComment("once");
    g.MarkInsertPoint();
    g.ReplayCommands();
    g.ReplayCommands();
    EXPECT_EQ(g.log, Log{Comment("once")});
}

TEST(Labels, CountFromOne) {
    RecordingGenerator g;
    EXPECT_EQ(g.NewLabel(), 1);
    EXPECT_EQ(g.NewLabel(), 2);
    EXPECT_EQ(g.NewLabel(), 3);
}

// ---- OpenMP region state in the preparation pass ----

using recording::Call;
// An empty TextList stands for a directive with no private names. Tests that expect names or a
// barrier build their own entry instead of using these constants.
const std::string kParallel = Call("EmitOpenMP_Parallel", TextList{});
const std::string kEndParallel = Call("EmitOpenMP_EndParallel");
// The last argument tells whether the single region ends with a barrier; false is the state before
// any AddOpenMP_SetWait reaches it.
const std::string kSingle = Call("EmitOpenMP_Single", TextList{}, false);
const std::string kEndSingle = Call("EmitOpenMP_EndSingle");
const std::string kEndDo = Call("EmitOpenMP_EndDo");
// The arguments after the names are the reductions, a flag that stays false throughout these
// tests, and the barrier flag. With wait false the loop is emitted with nowait.
std::string Do(const TextList& names, bool wait) {
    return Call("EmitOpenMP_Do", names, OpenMPReductions{}, false, wait);
}
// The reduction clauses of a loop with a sum into the variable, or none.
OpenMPReductions Reductions(const std::string& variable) {
    // An empty variable name means no reduction, the same convention that AddOpenMP_Do follows for
    // its second argument.
    return variable.empty() ? OpenMPReductions{} : OpenMPReductions{{variable, kReductionSum}};
}

// The comment stands in for the loop body, so the log shows which directives enclose it. The loop
// asks for no region itself; callers that want one add AddOpenMP_EnsureParallel first.
void AddLoop(CodeGenerator& g, const std::string& name) {
    g.AddOpenMP_Do({}, "", kReductionSum);
    g.AddComment(name);
    g.AddOpenMP_EndDo();
}

// The Ensure commands log nothing themselves; they insert a directive only where the state at that
// point differs from the one asked for. The second EnsureParallel finds the region open and
// inserts nothing, so one Parallel and one EndParallel enclose both loops.
TEST(OpenMPState, ConsecutiveWorkSharedLoopsShareOneRegion) {
    RecordingGenerator g;
    g.AddOpenMP_EnsureParallel();
    AddLoop(g, "loop1");
    g.AddOpenMP_EnsureParallel();
    AddLoop(g, "loop2");
    g.AddOpenMP_EnsureNotParallel();
    g.ReplayCommands();
    EXPECT_EQ(g.log, (Log{kParallel, Do({}, false), Comment("loop1"), kEndDo, Do({}, false), Comment("loop2"), kEndDo,
                          kEndParallel}));
}

// Inside a region, EnsureNotParallelOrSingle keeps the region and opens a single. The next
// EnsureParallel then has only the single to close: work-shared code may not stand inside a
// single, but the region around it goes on.
TEST(OpenMPState, SingleAroundSequentialCodeInsideARegion) {
    RecordingGenerator g;
    g.AddOpenMP_EnsureParallel();
    AddLoop(g, "loop1");
    g.AddOpenMP_EnsureNotParallelOrSingle();
    g.AddComment("once");
    g.AddOpenMP_EnsureParallel();
    AddLoop(g, "loop2");
    g.AddOpenMP_EnsureNotParallel();
    g.ReplayCommands();
    EXPECT_EQ(g.log, (Log{kParallel, Do({}, false), Comment("loop1"), kEndDo, kSingle, Comment("once"), kEndSingle,
                          Do({}, false), Comment("loop2"), kEndDo, kEndParallel}));
}

// Sequential code outside a region already runs on one thread, so no single is needed, and
// EnsureNotSingle finds nothing to close.
TEST(OpenMPState, NotParallelOrSingleOutsideAnyRegionInsertsNothing) {
    RecordingGenerator g;
    g.AddOpenMP_EnsureNotParallelOrSingle();
    g.AddComment("seq");
    g.AddOpenMP_EnsureNotSingle();
    g.ReplayCommands();
    EXPECT_EQ(g.log, Log{Comment("seq")});
}

// The inner construct has to close first: EndSingle, then EndParallel. The other order would leave
// the directives wrongly nested.
TEST(OpenMPState, EnsureNotParallelInSingleClosesBoth) {
    RecordingGenerator g;
    g.AddOpenMP_EnsureParallel();
    g.AddOpenMP_EnsureNotParallelOrSingle();
    g.AddComment("once");
    g.AddOpenMP_EnsureNotParallel();
    g.AddComment("after");
    g.ReplayCommands();
    EXPECT_EQ(g.log, (Log{kParallel, kSingle, Comment("once"), kEndSingle, kEndParallel, Comment("after")}));
}

// Push records that no region was open. Pop compares the state it finds, an open region, with the
// recorded one and inserts what leads back to it, here a single EndParallel. Without it "after"
// would run on every thread.
TEST(OpenMPState, StatePushedOutsideAndPoppedInsideClosesTheRegion) {
    RecordingGenerator g;
    g.AddOpenMP_PushState();
    g.AddOpenMP_EnsureParallel();
    AddLoop(g, "loop");
    g.AddOpenMP_PopState();
    g.AddComment("after");
    g.ReplayCommands();
    EXPECT_EQ(g.log, (Log{kParallel, Do({}, false), Comment("loop"), kEndDo, kEndParallel, Comment("after")}));
}

// Push records a single inside a region, and EnsureNotParallel then closes both. Pop opens them
// again from the outside in, Parallel before Single, as new directives. The first single stays
// empty because nothing was added between its opening and the push.
TEST(OpenMPState, PopReopensWhatWasOpenAtThePush) {
    RecordingGenerator g;
    g.AddOpenMP_EnsureParallel();
    g.AddOpenMP_EnsureNotParallelOrSingle();
    g.AddOpenMP_PushState();
    g.AddOpenMP_EnsureNotParallel();
    g.AddComment("outside");
    g.AddOpenMP_PopState();
    g.AddComment("single again");
    g.AddOpenMP_EnsureNotParallel();
    g.ReplayCommands();
    EXPECT_EQ(g.log, (Log{kParallel, kSingle, kEndSingle, kEndParallel, Comment("outside"), kParallel, kSingle,
                          Comment("single again"), kEndSingle, kEndParallel}));
}

// The request comes after EndDo, yet it changes the Do before it. That works because the
// preparation pass goes through the whole list before the emission pass writes the first
// directive. Entry 0 is the Parallel, so the loop is entry 1.
TEST(OpenMPState, BarrierRequestAfterTheLoopEndRemovesNowait) {
    RecordingGenerator g;
    g.AddOpenMP_EnsureParallel();
    AddLoop(g, "loop");
    g.AddOpenMP_SetWait();
    g.AddOpenMP_EnsureNotParallel();
    g.ReplayCommands();
    EXPECT_EQ(g.log[1], Do({}, true));
}

// There is no Parallel entry here, so the loop is entry 0. With no region open the request has no
// work-share to reach, and the flag stays false.
TEST(OpenMPState, BarrierRequestOutsideAnyRegionChangesNothing) {
    RecordingGenerator g;
    AddLoop(g, "loop");
    g.AddOpenMP_SetWait();
    g.ReplayCommands();
    EXPECT_EQ(g.log[0], Do({}, false));
}

// AddPrivateVar reaches the open Parallel and AddLocalPrivateVar the latest work-share, even after
// its EndDo. Names keep the order of their first request and repeats are dropped: t, t, u gives
// {"t", "u"} and i, i gives {"i"}.
TEST(OpenMPState, PrivateNamesReachEarlierDirectivesOnce) {
    RecordingGenerator g;
    g.AddOpenMP_EnsureParallel();
    g.AddOpenMP_AddPrivateVar("t");
    AddLoop(g, "loop");
    g.AddOpenMP_AddLocalPrivateVar("i");
    g.AddOpenMP_AddLocalPrivateVar("i");
    g.AddOpenMP_AddPrivateVar("t");
    g.AddOpenMP_AddPrivateVar("u");
    g.AddOpenMP_EnsureNotParallel();
    // Outside a region they are dropped.
    g.AddOpenMP_AddPrivateVar("v");
    g.AddOpenMP_AddLocalPrivateVar("w");
    g.ReplayCommands();
    EXPECT_EQ(g.log, (Log{Call("EmitOpenMP_Parallel", TextList{"t", "u"}), Do({"i"}, false), Comment("loop"), kEndDo,
                          kEndParallel}));
}

// The single counts as the latest work-share, so both the local private name and the barrier
// request go to it. The private name does not reach the Parallel, which still has an empty list.
TEST(OpenMPState, ASingleIsTheWorkShareThatABarrierRequestReaches) {
    RecordingGenerator g;
    g.AddOpenMP_EnsureParallel();
    g.AddOpenMP_EnsureNotParallelOrSingle();
    g.AddOpenMP_AddLocalPrivateVar("s");
    g.AddOpenMP_SetWait();
    g.AddOpenMP_EnsureNotParallel();
    g.ReplayCommands();
    EXPECT_EQ(g.log, (Log{kParallel, Call("EmitOpenMP_Single", TextList{"s"}, true), kEndSingle, kEndParallel}));
}

// Directives added without the Ensure commands must update the same state, or later requests would
// miss them. So x reaches the Parallel, j joins i on the Do, and the barrier request reaches the
// Single while the Do before it keeps false. After EndParallel the final EnsureNotParallel finds
// no region and adds no second EndParallel.
TEST(OpenMPState, RegionCommandsAddedDirectlySetTheStateWhenPrepared) {
    RecordingGenerator g;
    g.AddOpenMP_Parallel();
    g.AddOpenMP_AddPrivateVar("x");
    g.AddOpenMP_Do({"i"}, "s", kReductionSum);
    g.AddOpenMP_AddLocalPrivateVar("j");
    g.AddOpenMP_EndDo();
    g.AddOpenMP_Single();
    g.AddOpenMP_SetWait();
    g.AddOpenMP_EndSingle();
    g.AddOpenMP_EndParallel();
    // The region is closed: these reach nothing.
    g.AddOpenMP_AddPrivateVar("y");
    g.AddOpenMP_SetWait();
    g.AddOpenMP_EnsureNotParallel();
    g.ReplayCommands();
    EXPECT_EQ(g.log,
              (Log{Call("EmitOpenMP_Parallel", TextList{"x"}),
                   Call("EmitOpenMP_Do", TextList{"i", "j"}, OpenMPReductions{{"s", kReductionSum}}, false, false),
                   kEndDo, Call("EmitOpenMP_Single", TextList{}, true), kEndSingle, kEndParallel}));
}

// A single region after a loop, closed and asked for a barrier, then one
// more statement for one thread: the single region goes on where no thread
// can still be in the loop (the loop waits, or a reduction loop's barrier
// ensures it), or where the statement touches nothing the loop does; a
// statement whose text does not tell what it touches (a call) touches all.
TEST(OpenMPState, ASingleWaitingGoesOnOnlyWhereNoThreadInTheLoopMeetsTheStatement) {
    struct Case {
        // The name of the loop's reduction variable, or an empty string for a loop without one.
        const char* reduction;
        bool loopWaits;
        const char* second;  // null: a call
        // True when the second statement joins the first single; false when that single ends and a
        // new one opens for it.
        bool goesOn;
        // b and c are formal arguments, which may share storage.
        bool formals = false;
    };
    // The text that AddAssignment is expected to make of "a[i]" and "b[i] + s" below. Change both
    // together.
    const char* loopBody = "a[i] = b[i] + s";
    // The loop writes a and reads b, s and i. Reading a[1] meets a write, and assigning b[2] or s
    // changes what a late thread may still read, so these need a new single. "t = b[1] + s" only
    // reads what the loop reads, and "t = c[1] + 2.5e-3" shares no name with it, so both go on.
    // The last two cases read a[1] again, but there no thread can still be in the loop.
    for (const Case& c :
         {Case{"", false, "t = a[1]", false}, Case{"", false, "b[2] = 1.0", false}, Case{"", false, "s = 0.0", false},
          Case{"", false, "t = c[1] + 2.5e-3", true}, Case{"", false, "t = b[1] + s", true},
          Case{"", false, nullptr, false}, Case{"", true, "t = a[1]", true}, Case{"s", false, "t = a[1]", true}}) {
        RecordingGenerator g;
        g.AddOpenMP_EnsureParallel();
        g.AddOpenMP_Do({}, c.reduction, kReductionSum);
        g.AddFor("i", IndexBounds{}, "");
        g.AddAssignment("a[i]", "b[i] + s");
        g.AddEndFor();
        g.AddOpenMP_EndDo();
        if (c.loopWaits)
            g.AddOpenMP_SetWait();
        g.AddOpenMP_EnsureNotParallelOrSingle();
        g.AddComment("first");
        // This order sets up the decision: the first single is closed, the barrier request then
        // reaches it although it has ended, and the next command asks for a single again. Only a
        // closed single that waits can be taken up again here.
        g.AddOpenMP_EnsureNotSingle();
        g.AddOpenMP_SetWait();
        g.AddOpenMP_EnsureNotParallelOrSingle();
        if (c.second)
            g.AddExpression(c.second);
        else
            g.AddCall("f", {"t"});
        g.AddOpenMP_EnsureNotParallel();
        g.ReplayCommands();
        const std::string loop = Call("EmitOpenMP_Do", TextList{}, Reductions(c.reduction), false, c.loopWaits);
        const std::string waiting = Call("EmitOpenMP_Single", TextList{}, true);
        const std::string second = c.second ? Call("EmitExpression", std::string(c.second))
                                            : Call("EmitCall", std::string("f"), TextList{"t"});
        Log expected;
        if (c.formals)
            expected = {Call("EmitFormalVariablePtr", int32_t{kTypeCodeDouble}, std::string("b"), BoundsList{}),
                        Call("EmitFormalVariablePtr", int32_t{kTypeCodeDouble}, std::string("C"), BoundsList{})};
        expected.insert(
            expected.end(),
            {kParallel, loop, Call("EmitFor", std::string("i"), IndexBounds{}, std::string()),
             Call("EmitExpression", std::string(loopBody)), Call("EmitEndFor"), kEndDo, waiting, Comment("first")});
        // Going on means that the EndSingle and the new Single between the two statements are both
        // absent. The new single has no barrier, since the request was made before it opened.
        if (!c.goesOn)
            expected.insert(expected.end(), {kEndSingle, kSingle});
        expected.insert(expected.end(), {second, kEndSingle, kEndParallel});
        EXPECT_EQ(g.log, expected) << loopBody << "; then " << (c.second ? c.second : "a call") << ", reduction '"
                                   << c.reduction << "'" << (c.formals ? ", formals b and C" : "");
    }
}

// A loop followed by the single region of an exit test, which waits in any
// case: the loop needs a barrier of its own only where the test reads or
// writes what the loop touches; outside a region nothing is asked.
TEST(OpenMPState, AWorkShareBeforeAWaitingSingleWaitsOnlyWhereTheSingleMeetsIt) {
    struct Case {
        // The statement inside the waiting single; its names are compared with those of the loop.
        const char* test;
        bool inRegion;
        bool loopWaits;
    };
    // The loop writes a and reads b, s and i. "flag = n >= 5" shares no name with it, and "flag =
    // b[1] > s" only reads what the loop reads, so neither needs a barrier. Reading a[3] or
    // writing a[0] does. The last case repeats the a[3] test without a region and must leave the
    // loop unchanged.
    for (const Case& c :
         {Case{"flag = n >= 5", true, false}, Case{"flag = a[3] > 0.0", true, true}, Case{"a[0] = 1.0", true, true},
          Case{"flag = b[1] > s", true, false}, Case{"flag = a[3] > 0.0", false, false}}) {
        RecordingGenerator g;
        if (c.inRegion)
            g.AddOpenMP_EnsureParallel();
        g.AddOpenMP_Do({}, "", kReductionSum);
        g.AddFor("i", IndexBounds{}, "");
        g.AddAssignment("a[i]", "b[i] + s");
        g.AddEndFor();
        g.AddOpenMP_EndDo();
        // The request has to come right after the loop and before the single, although the
        // statement it depends on is added later. The SetWait two lines on then reaches the single
        // and not the loop.
        g.AddOpenMP_SetWaitIfTouched();
        g.AddOpenMP_EnsureNotParallelOrSingle();
        g.AddOpenMP_SetWait();
        g.AddExpression(c.test);
        // For the case outside a region this opens a region after the test, so it cannot shift the
        // loop's entry in the log.
        g.AddOpenMP_EnsureParallel();
        g.AddOpenMP_EnsureNotParallel();
        g.ReplayCommands();
        const std::string loop = Call("EmitOpenMP_Do", TextList{}, OpenMPReductions{}, false, c.loopWaits);
        // The Parallel takes entry 0 when there is a region, which moves the loop to entry 1.
        EXPECT_EQ(g.log.at(c.inRegion ? 1 : 0), loop) << c.test << (c.inRegion ? "" : " outside a region");
    }
}

// The names a statement's text holds, in C and in Fortran: constants,
// numbers and operators are no names, and case does not tell names apart.
TEST(OpenMPAccess, NamesOfCAndFortranTexts) {
    struct Case {
        const char* text;
        std::set<std::string> names;
    };
    const Case cases[] = {
        {"u[i] = uOld[i] + 0.25 * (uOld[i - 1] - 2.0e-3f * uOld[i + 1])", {"U", "I", "UOLD"}},
        {"U(I) = UOLD(I) * 1.5D0 + 2.D-1", {"U", "I", "UOLD"}},
        {"ExitCnd = t .GE. 1.AND.flag", {"EXITCND", "T", "GE", "AND", "FLAG"}},
        {"fprintf(stdout,\"x=%d \\\" y\",x)", {"FPRINTF", "STDOUT", "X"}},
        {"WRITE(7,'(''a b'', F5.1)') q", {"WRITE", "Q"}},
        {"Total = Total + x1_2", {"TOTAL", "X1_2"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamesInText(c.text), c.names) << c.text;
}

// ---- Temporary-array slots, filled in the emission pass ----

IndexBounds Range(int32_t lower, int32_t upper) {
    IndexBounds b;
    b.SetLower(lower);
    b.SetUpper(upper);
    return b;
}

// Gives one inner list per slot, in slot order, with the array names in the order in which they
// took the slot.
std::vector<std::vector<std::string>> SlotNames(const CodeGenerator& g) {
    std::vector<std::vector<std::string>> slots;
    for (const TempArraySlot& slot : g.GetTempArrays()) {
        slots.emplace_back();
        for (const TempArraySlot::Array& array : slot.arrays)
            slots.back().push_back(array.name);
    }
    return slots;
}

// T1 takes slot 0, and T2 must take slot 1 because slot 0 is still in use. Releasing T1 frees slot
// 0 for T3. The name "nobody" matches no array and releases nothing, so both slots are in use at
// the end.
TEST(TempArrays, OverlappingLifetimesTakeTwoSlotsAndAReleasedSlotIsReused) {
    RecordingGenerator g;
    g.AddAllocateTempArray(kTypeCodeReal, "T1", {Range(1, 10)});
    g.AddAllocateTempArray(kTypeCodeReal, "T2", {Range(1, 10)});
    g.AddDeallocateTempArray("T1");
    g.AddAllocateTempArray(kTypeCodeReal, "T3", {Range(1, 10)});
    g.AddDeallocateTempArray("nobody");
    g.ReplayCommands();
    EXPECT_EQ(SlotNames(g), (std::vector<std::vector<std::string>>{{"T1", "T3"}, {"T2"}}));
    EXPECT_TRUE(g.GetTempArrays()[0].inUse);
    EXPECT_TRUE(g.GetTempArrays()[1].inUse);
}

// "late" is created first but stands last in the list. In list order "early" is allocated and
// released before "late" begins, so one slot serves both. Assigning slots at the time of the Add
// calls would have given two.
TEST(TempArrays, SlotsFollowTheFinalListOrderNotTheOrderOfCreation) {
    RecordingGenerator g;
    const CommandPosition head = g.MarkInsertPoint();
    g.AddAllocateTempArray(kTypeCodeReal, "late", {Range(1, 5)});
    g.PushInsertPoint(head);
    g.AddAllocateTempArray(kTypeCodeReal, "early", {Range(1, 5)});
    g.AddDeallocateTempArray("early");
    g.PopInsertPoint();
    g.ReplayCommands();
    EXPECT_EQ(SlotNames(g), (std::vector<std::vector<std::string>>{{"early", "late"}}));
}

TEST(TempArrays, LargestIsTheGreatestByteSizeFirstOfEqualOnes) {
    TempArraySlot slot;
    slot.arrays = {{kTypeCodeReal, "R", {Range(1, 10), Range(1, 10)}},
                   {kTypeCodeDouble, "D", {Range(1, 50)}},
                   {kTypeCodeInteger, "I", {Range(0, 99)}}};
    // 400, 400 and 400 bytes: the first wins.
    EXPECT_EQ(slot.Largest().name, "R");
    // 51 * 8 = 408 bytes, just above the 400 of the others, so a later array wins only when it is
    // strictly larger.
    slot.arrays.push_back({kTypeCodeDouble, "D2", {Range(1, 51)}});
    EXPECT_EQ(slot.Largest().name, "D2");
    // 100000 to the fourth power is 10^20 elements, more than 64 bits can hold. The size must stop
    // at the maximum and not wrap, or a huge array could compare as smaller than a small one.
    const TempArraySlot::Array huge{
        kTypeCodeDouble, "H", {Range(1, 100000), Range(1, 100000), Range(1, 100000), Range(1, 100000)}};
    EXPECT_EQ(huge.ByteSize(), UINT64_MAX);
}

}  // namespace
