// Every factory inserts one command that, replayed, reaches the emitter of
// its kind with the factory's arguments in the same order.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingGenerator.h"
#include "codegen/Commands.h"
#include "model/Formula.h"

namespace {

// Builds a named range in one expression, so that a table row can hold it inline and the expected
// side can build an equal one.
IndexBounds Bounds(const std::string& name, int32_t lower, int32_t upper) {
    IndexBounds b;
    b.SetName(name);
    b.SetLower(lower);
    b.SetUpper(upper);
    return b;
}

// The two ranges differ in name, lower and upper bound, so that swapped or dropped dimensions do
// not go unnoticed. The second, 0 to 4, also serves alone as the shorter list of the OutputArray
// row.
const BoundsList kTwoDims{Bounds("i", 1, 10), Bounds("j", 0, 4)};
// Stands in wherever a factory takes a list of texts; two different entries make their order
// visible.
const TextList kNames{"a", "b"};
// Never read: only its address travels with the command.
const int kOperatorStandIn = 0;
// The cast gives a distinct non-null pointer of the right type without building an operator. It
// may be passed on and compared, but reading through it would be undefined behaviour, as an int
// lies behind it.
const COperatorOutput* const kOperator = reinterpret_cast<const COperatorOutput*>(&kOperatorStandIn);

// One row of the table: add inserts the command into a fresh generator, and emitted is the one log
// entry its replay must leave. GoogleTest uses the name as the test's suffix, so it must be unique
// and consist of letters and digits.
struct FactoryCase {
    const char* name;
    std::function<void(CodeGenerator&)> add;
    std::string emitted;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const FactoryCase& c, std::ostream* out) { *out << c.name; }

using recording::Call;

// The left side of a row uses the named constants, while most expected values are plain numbers,
// so renumbering an enumeration fails here as well. Type codes, for example, are expected as 1 for
// real, 2 for integer, 3 for double and 4 for logical, and storage as 0 for chosen, 1 for static
// and 2 for pointer. The table is built on the first call and lives until the program ends, so the
// returned reference stays valid.
const std::vector<FactoryCase>& Cases() {
    // A local that is gone when the function returns, while the table lives on; the lambdas of the
    // two external rows therefore capture it by value. One descriptor has bounds and the other has
    // none, and their two flags are opposite.
    const std::vector<ArrayDescriptor> descriptors{{true, false, kTypeCodeReal, kTwoDims},
                                                   {false, true, kTypeCodeInteger, {}}};
    // Some rows pin more than the order of arguments. A null C string becomes an empty comment,
    // and AddAssignment has no emitter of its own but arrives at EmitExpression as "x = y+1". A
    // condition without comparison reaches the same emitter as a comparison, with operator 16 and
    // an empty right side. Rows that leave out trailing arguments, such as VariableWithoutBounds,
    // fix the defaults. A new factory needs a row here to be covered.
    static const std::vector<FactoryCase> cases{
        {"Comment", [](CodeGenerator& g) { g.AddComment("hello"); }, Call("EmitComment", std::string("hello"))},
        {"CommentCStr", [](CodeGenerator& g) { g.AddCommentCStr("c text"); },
         Call("EmitComment", std::string("c text"))},
        {"CommentCStrNull", [](CodeGenerator& g) { g.AddCommentCStr(nullptr); }, Call("EmitComment", std::string())},
        {"SpecComment", [](CodeGenerator& g) { g.AddSpecComment("CONFIG"); },
         Call("EmitSpecComment", std::string("CONFIG"))},
        {"Include", [](CodeGenerator& g) { g.AddInclude("<stdio.h>"); }, Call("EmitInclude", std::string("<stdio.h>"))},
        {"StartMainPart", [](CodeGenerator& g) { g.AddStartMainPart("MAIN"); },
         Call("EmitStartMainPart", std::string("MAIN"))},
        {"EndMainPart", [](CodeGenerator& g) { g.AddEndMainPart(); }, Call("EmitEndMainPart")},
        {"StartPart", [](CodeGenerator& g) { g.AddStartPart("P", 1); }, Call("EmitStartPart", std::string("P"), 1)},
        {"EndPart", [](CodeGenerator& g) { g.AddEndPart(); }, Call("EmitEndPart")},
        {"StartFunction", [](CodeGenerator& g) { g.AddStartFunction("F", kTypeCodeDouble, 0); },
         Call("EmitStartFunction", std::string("F"), 3, 0)},
        {"EndFunction", [](CodeGenerator& g) { g.AddEndFunction("F"); }, Call("EmitEndFunction", std::string("F"))},
        {"StartKernel", [](CodeGenerator& g) { g.AddStartKernel("K"); }, Call("EmitStartKernel", std::string("K"))},
        {"EndKernel", [](CodeGenerator& g) { g.AddEndKernel(); }, Call("EmitEndKernel")},
        {"FormalVariable", [](CodeGenerator& g) { g.AddFormalVariable(kTypeCodeReal, "X", kTwoDims, 2); },
         Call("EmitFormalVariable", 1, std::string("X"), kTwoDims, 2)},
        {"FormalVariablePtr", [](CodeGenerator& g) { g.AddFormalVariablePtr(kTypeCodeInteger, "P"); },
         Call("EmitFormalVariablePtr", 2, std::string("P"), BoundsList{})},
        {"Variable",
         [](CodeGenerator& g) { g.AddVariable(kTypeCodeDouble, "V", kStorageStatic, "0.0", true, kTwoDims); },
         Call("EmitVariable", 3, std::string("V"), 1, std::string("0.0"), true, kTwoDims)},
        {"VariableWithoutBounds",
         [](CodeGenerator& g) { g.AddVariable(kTypeCodeReal, "s", kStorageChosen, "", false); },
         Call("EmitVariable", 1, std::string("s"), 0, std::string(), false, BoundsList{})},
        {"VariablePtr",
         [](CodeGenerator& g) { g.AddVariablePtr(kTypeCodeReal, "W", kStoragePointer, "", false, kTwoDims); },
         Call("EmitVariablePtr", 1, std::string("W"), 2, std::string(), false, kTwoDims)},
        {"Constant", [](CodeGenerator& g) { g.AddConstant("N", "100", kTypeCodeInteger); },
         Call("EmitConstant", std::string("N"), std::string("100"), 2)},
        {"ExternalPart", [descriptors](CodeGenerator& g) { g.AddExternalPart("EP", descriptors, 1); },
         Call("EmitExternalPart", std::string("EP"), descriptors, 1)},
        {"ExternalFunction",
         [descriptors](CodeGenerator& g) { g.AddExternalFunction("EF", descriptors, kTypeCodeReal, 0); },
         Call("EmitExternalFunction", std::string("EF"), descriptors, 1, 0)},
        {"Allocate", [](CodeGenerator& g) { g.AddAllocate(kTypeCodeReal, "A", true, kTwoDims); },
         Call("EmitAllocate", 1, std::string("A"), true, kTwoDims)},
        {"Deallocate", [](CodeGenerator& g) { g.AddDeallocate("A", false); },
         Call("EmitDeallocate", std::string("A"), false)},
        {"For", [](CodeGenerator& g) { g.AddFor("i", Bounds("i", 1, 10), "2"); },
         Call("EmitFor", std::string("i"), Bounds("i", 1, 10), std::string("2"))},
        {"ForEx", [](CodeGenerator& g) { g.AddForEx("k", "0", "n", kOpLess, "k += 4"); },
         Call("EmitForEx", std::string("k"), std::string("0"), std::string("n"), 9, std::string("k += 4"))},
        {"EndFor", [](CodeGenerator& g) { g.AddEndFor(); }, Call("EmitEndFor")},
        {"Label", [](CodeGenerator& g) { g.AddLabel(7); }, Call("EmitLabel", 7)},
        {"Goto", [](CodeGenerator& g) { g.AddGoto(7); }, Call("EmitGoto", 7)},
        {"IfThenCompare", [](CodeGenerator& g) { g.AddIfThenCompare("a", kOpGreater, "b", true); },
         Call("EmitIfThen", std::string("a"), 8, std::string("b"), true)},
        {"IfThenCondition", [](CodeGenerator& g) { g.AddIfThen("flag", false); },
         Call("EmitIfThen", std::string("flag"), 16, std::string(), false)},
        {"Else", [](CodeGenerator& g) { g.AddElse(); }, Call("EmitElse")},
        {"EndIf", [](CodeGenerator& g) { g.AddEndIf(); }, Call("EmitEndIf")},
        {"IfCompare", [](CodeGenerator& g) { g.AddIfCompare("x", kOpEqual, "0"); },
         Call("EmitIf", std::string("x"), 6, std::string("0"), false)},
        {"IfCondition", [](CodeGenerator& g) { g.AddIf("done"); },
         Call("EmitIf", std::string("done"), 16, std::string(), false)},
        {"Call", [](CodeGenerator& g) { g.AddCall("f", kNames); }, Call("EmitCall", std::string("f"), kNames)},
        {"InvokeKernel",
         [](CodeGenerator& g) {
             // The grid and the arguments are both text lists, so they get different contents;
             // with equal ones an exchange of the two would pass.
             g.AddInvokeKernel("k", {"gx", "gy"}, "256", kNames);
         },
         Call("EmitInvokeKernel", std::string("k"), TextList{"gx", "gy"}, std::string("256"), kNames)},
        {"Expression", [](CodeGenerator& g) { g.AddExpression("x++"); }, Call("EmitExpression", std::string("x++"))},
        {"Assignment", [](CodeGenerator& g) { g.AddAssignment("x", "y+1"); },
         Call("EmitExpression", std::string("x = y+1"))},
        {"OpenFileWrite", [](CodeGenerator& g) { g.AddOpenFileWrite(2, "out.dat"); },
         Call("EmitOpenFileWrite", 2, std::string("out.dat"))},
        {"OpenFileRead", [](CodeGenerator& g) { g.AddOpenFileRead(1, "velix.dat"); },
         Call("EmitOpenFileRead", 1, std::string("velix.dat"))},
        {"CloseFile", [](CodeGenerator& g) { g.AddCloseFile(1); }, Call("EmitCloseFile", 1)},
        {"OutputString", [](CodeGenerator& g) { g.AddOutputString(0, "text"); },
         Call("EmitOutputString", 0, std::string("text"))},
        {"OutputScalar", [](CodeGenerator& g) { g.AddOutputScalar(0, "X", "X=%f"); },
         Call("EmitOutputScalar", 0, std::string("X"), std::string("X=%f"))},
        {"OutputArray", [](CodeGenerator& g) { g.AddOutputArray(3, "A", kOperator, kTwoDims, {kTwoDims[1]}); },
         Call("EmitOutputArray", 3, std::string("A"), kOperator, kTwoDims, BoundsList{kTwoDims[1]})},
        {"InputScalar", [](CodeGenerator& g) { g.AddInputScalar(1, "&x", "%d"); },
         Call("EmitInputScalar", 1, std::string("&x"), std::string("%d"))},
        {"InputArray", [](CodeGenerator& g) { g.AddInputArray(1, "A", "%f", kTwoDims); },
         Call("EmitInputArray", 1, std::string("A"), std::string("%f"), kTwoDims)},
        {"OpenMPParallel", [](CodeGenerator& g) { g.AddOpenMP_Parallel(); }, Call("EmitOpenMP_Parallel", TextList{})},
        {"OpenMPEndParallel", [](CodeGenerator& g) { g.AddOpenMP_EndParallel(); }, Call("EmitOpenMP_EndParallel")},
        {"OpenMPDo", [](CodeGenerator& g) { g.AddOpenMP_Do(kNames, "s", kReductionMult); },
         Call("EmitOpenMP_Do", kNames, OpenMPReductions{{"s", kReductionMult}}, false, false)},
        {"OpenMPEndDo", [](CodeGenerator& g) { g.AddOpenMP_EndDo(); }, Call("EmitOpenMP_EndDo")},
        {"OpenMPSingle", [](CodeGenerator& g) { g.AddOpenMP_Single(); }, Call("EmitOpenMP_Single", TextList{}, false)},
        {"OpenMPEndSingle", [](CodeGenerator& g) { g.AddOpenMP_EndSingle(); }, Call("EmitOpenMP_EndSingle")},
        {"OpenMPCritical", [](CodeGenerator& g) { g.AddOpenMP_Critical(); }, Call("EmitOpenMP_Critical")},
        {"OpenMPEndCritical", [](CodeGenerator& g) { g.AddOpenMP_EndCritical(); }, Call("EmitOpenMP_EndCritical")},
        {"MPIInit", [](CodeGenerator& g) { g.AddMPI_Init("IERR", "PROV"); },
         Call("EmitMPI_Init", std::string("IERR"), std::string("PROV"))},
        {"MPIFinalize", [](CodeGenerator& g) { g.AddMPI_Finalize("IERR"); },
         Call("EmitMPI_Finalize", std::string("IERR"))},
        {"MPISsend", [](CodeGenerator& g) { g.AddMPI_Ssend(kTypeCodeReal, "buf", "10", "dst", 5, "IERR"); },
         Call("EmitMPI_Ssend", 1, std::string("buf"), std::string("10"), std::string("dst"), 5, std::string("IERR"))},
        {"MPISend", [](CodeGenerator& g) { g.AddMPI_Send(kTypeCodeDouble, "buf", "n", "d", 6, "E"); },
         Call("EmitMPI_Send", 3, std::string("buf"), std::string("n"), std::string("d"), 6, std::string("E"))},
        {"MPIRecv", [](CodeGenerator& g) { g.AddMPI_Recv(kTypeCodeInteger, "b", "n", "src", 7, "ST", "E"); },
         Call("EmitMPI_Recv", 2, std::string("b"), std::string("n"), std::string("src"), 7, std::string("ST"),
              std::string("E"))},
        {"MPICommRank", [](CodeGenerator& g) { g.AddMPI_Comm_rank("RANK", "E"); },
         Call("EmitMPI_Comm_rank", std::string("RANK"), std::string("E"))},
        {"MPICommSize", [](CodeGenerator& g) { g.AddMPI_Comm_size("NPROC", "E", 4); },
         Call("EmitMPI_Comm_size", std::string("NPROC"), std::string("E"), 4)},
        {"MPIIsend", [](CodeGenerator& g) { g.AddMPI_Isend(kTypeCodeReal, "b", "n", "d", 8, "REQ", "E"); },
         Call("EmitMPI_Isend", 1, std::string("b"), std::string("n"), std::string("d"), 8, std::string("REQ"),
              std::string("E"))},
        {"MPIWait", [](CodeGenerator& g) { g.AddMPI_Wait("REQ", "ST", "E"); },
         Call("EmitMPI_Wait", std::string("REQ"), std::string("ST"), std::string("E"))},
        {"MPICommSplit", [](CodeGenerator& g) { g.AddMPI_Comm_split("c", "k", "COMM", "E"); },
         Call("EmitMPI_Comm_split", std::string("c"), std::string("k"), std::string("COMM"), std::string("E"))},
        {"MPICommFree", [](CodeGenerator& g) { g.AddMPI_Comm_free("COMM", "E"); },
         Call("EmitMPI_Comm_free", std::string("COMM"), std::string("E"))},
        {"MPIReduce",
         [](CodeGenerator& g) { g.AddMPI_Reduce("s", "r", "1", kTypeCodeReal, kReductionMax, "0", "", "E"); },
         Call("EmitMPI_Reduce", std::string("s"), std::string("r"), std::string("1"), 1, 3, std::string("0"),
              std::string(), std::string("E"))},
        {"MPIAllreduce",
         [](CodeGenerator& g) { g.AddMPI_Allreduce("s", "r", "1", kTypeCodeDouble, kReductionSum, "COMM", "E"); },
         Call("EmitMPI_Allreduce", std::string("s"), std::string("r"), std::string("1"), 3, 0, std::string("COMM"),
              std::string("E"))},
        {"MPIBcast", [](CodeGenerator& g) { g.AddMPI_Bcast(kTypeCodeLogical, "b", "n", "0", "", "E"); },
         Call("EmitMPI_Bcast", 4, std::string("b"), std::string("n"), std::string("0"), std::string(),
              std::string("E"))},
    };
    return cases;
}

// Adds nothing to the GoogleTest base; it exists to tie the table to the test below, so that each
// row runs and is reported as a test of its own.
class FactoryReachesEmitter : public ::testing::TestWithParam<FactoryCase> {};

// Adding and emitting are separate steps: the factory just stores a command, and ReplayCommands
// then calls the emitter, which the recording generator writes to its log as text. The expected
// text comes from the same Call helper, so both sides share one format.
TEST_P(FactoryReachesEmitter, WithTheFactoryArgumentsInOrder) {
    RecordingGenerator generator;
    GetParam().add(generator);
    generator.ReplayCommands();
    // Compares the whole log with a list of one entry, so a command that emits nothing, emits
    // twice or reaches another emitter fails just like a wrong argument.
    EXPECT_EQ(generator.log, std::vector<std::string>{GetParam().emitted});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryCommand, FactoryReachesEmitter, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FactoryCase>& info) { return info.param.name; });

// The state commands and the temporary-array commands write nothing by themselves.
TEST(SilentCommands, WriteNoTextOutsideAnyRegion) {
    // No region is opened here on purpose. The three Ensure commands then have nothing to end, and
    // the private variables and the wait request have no region to attach to, so none of them may
    // cause an emitter call.
    RecordingGenerator generator;
    generator.AddOpenMP_EnsureNotParallelOrSingle();
    generator.AddOpenMP_EnsureNotParallel();
    generator.AddOpenMP_EnsureNotSingle();
    // The push comes before the pop, so that the pop has a saved state to return to.
    generator.AddOpenMP_PushState();
    generator.AddOpenMP_PopState();
    generator.AddOpenMP_AddPrivateVar("i");
    generator.AddOpenMP_AddLocalPrivateVar("j");
    generator.AddOpenMP_SetWait();
    // Allocation and release go by the same name and in this order; what they leave behind is
    // looked at after the replay.
    generator.AddAllocateTempArray(kTypeCodeReal, "T", kTwoDims);
    generator.AddDeallocateTempArray("T");
    generator.ReplayCommands();
    EXPECT_TRUE(generator.log.empty());
    // Must be an ASSERT: the lines below index the first element, which would be out of range if
    // the list were empty.
    ASSERT_EQ(generator.GetTempArrays().size(), 1u);
    // Releasing marks the entry as not in use but does not remove it: it is still listed and still
    // knows the array T.
    EXPECT_FALSE(generator.GetTempArrays()[0].inUse);
    EXPECT_EQ(generator.GetTempArrays()[0].arrays[0].name, "T");
}
// clang-format on

// A command keeps copies: changing the caller's objects afterwards changes nothing.
TEST(CommandFields, AreCopiesOfTheArguments) {
    RecordingGenerator generator;
    // Local copies, because the test changes them; the shared constant stays intact and serves as
    // the expected value.
    BoundsList bounds = kTwoDims;
    std::string name = "X";
    generator.AddVariable(kTypeCodeReal, name, kStorageChosen, "", false, bounds);
    // The change falls between adding and replaying, the one moment at which a kept reference
    // would show. A command that referred to these objects would log the name "Y" with no bounds
    // instead of "X" with two.
    bounds.clear();
    name = "Y";
    generator.ReplayCommands();
    EXPECT_EQ(generator.log,
              std::vector<std::string>{Call("EmitVariable", 1, std::string("X"), 0, std::string(), false, kTwoDims)});
}

// The region factories return the command they inserted, so that callers can still add to it until
// the replay. The test edits through these pointers and looks for the edits in the log; a returned
// copy would leave the log without them. It does not delete the commands.
TEST(ReturnedRegionCommands, AreTheInsertedOnes) {
    RecordingGenerator generator;
    CommandOpenMP_Parallel* parallel = generator.AddOpenMP_Parallel();
    // An empty reduction variable means no reduction: the operator is given all the same, yet the
    // expected reduction list is empty.
    CommandOpenMP_Do* loop = generator.AddOpenMP_Do({}, "", kReductionSum);
    CommandOpenMP_Single* single = generator.AddOpenMP_Single();
    // Added twice on purpose: the expected list holds "p" once, so a repeated private variable is
    // dropped.
    parallel->AddPrivate("p");
    parallel->AddPrivate("p");
    loop->AddPrivate("i");
    // Turns the last flag of the loop's log entry to true; in the OpenMPDo row of the table,
    // without this call, it is false. The single region gets no such call and keeps false.
    loop->SetWait();
    single->AddPrivate("t");
    generator.ReplayCommands();
    // The entries follow the order of insertion, not that of the edits. The parentheses around the
    // expected list are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas between the braces.
    EXPECT_EQ(generator.log,
              (std::vector<std::string>{Call("EmitOpenMP_Parallel", TextList{"p"}),
                                        Call("EmitOpenMP_Do", TextList{"i"}, OpenMPReductions{}, false, true),
                                        Call("EmitOpenMP_Single", TextList{"t"}, false)}));
}

}  // namespace
