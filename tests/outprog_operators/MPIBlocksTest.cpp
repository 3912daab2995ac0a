// A DISTRIBUTION part that holds blocks refuses the references whose
// neighbours it cannot reach (messages 87, 88 and 89: errors, FAIL, no
// output), makes no transfer where a range stays inside one block, combines
// reductions over the processes (those reading neighbour points after the
// transfers), and holds its variables whole where blocks would need what it
// does not generate (reductions per point over the operator's own index or
// reaching past the next block, input or output over conditions that read
// other blocks, calls of parts that hold other blocks or of CUDA PARTs). The
// CUDA targets of MPI hold blocks as the plain ones do. The sequential
// targets take every source.
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

struct RefusedCase {
    const char* name;
    const char* source;
    std::string message;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

int Occurrences(const std::string& text, const std::string& piece) {
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

const std::string kNotSupported = "This constuction is not supported for current output language";

const RefusedCase kRefused[] = {
    {"OffsetBeyondTheNextBlock",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 3.\n"
     "  L : (i = 1 .. 6).\n"
     "  F : (i = 1 .. 3).\n"
     "  VARIABLE a DEFINED ON L.\n"
     "  VARIABLE c DEFINED ON F.\n"
     "  FOR L ASSUME a = i * 0.5.\n"
     "  FOR F ASSUME c = a[i + 3].\n"
     "  OUTPUT c ON F.\n"
     "END PART.\n",
     "Error: file b.hop, line 9, col 22: " + kNotSupported},
    {"ScaledIndex",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 8).\n"
     "  F : (i = 1 .. 4).\n"
     "  VARIABLE a DEFINED ON L.\n"
     "  VARIABLE c DEFINED ON F.\n"
     "  FOR L ASSUME a = i * 0.5.\n"
     "  FOR F ASSUME c = a[i * 2].\n"
     "  OUTPUT c ON F.\n"
     "END PART.\n",
     "Error: file b.hop, line 9, col 22: " + kNotSupported},
    {"ReplacedByAnIndexNotDistributed",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  D : (i = 1 .. 4; k = 1 .. 4).\n"
     "  VARIABLE a, c DEFINED ON D.\n"
     "  FOR D ASSUME a = i + k * 0.5.\n"
     "  FOR D ASSUME c = a[i = k].\n"
     "  OUTPUT c ON D.\n"
     "END PART.\n",
     "Error: file b.hop, line 7, col 22: Replacing distributed index 'i' with not distributed 'k' is not allowed"},
    {"ReplacedByAnIndexDistributedDifferently",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2, j = 2.\n"
     "  D : (i = 1 .. 4; j = 1 .. 8).\n"
     "  E : (i = 1 .. 4; j = 1 .. 4).\n"
     "  VARIABLE a DEFINED ON D.\n"
     "  VARIABLE c DEFINED ON E.\n"
     "  FOR D ASSUME a = i + j * 0.5.\n"
     "  FOR E ASSUME c = a[i = j].\n"
     "  OUTPUT c ON E.\n"
     "END PART.\n",
     "Error: file b.hop, line 9, col 22: Replacing distributed index 'i' with 'j' is not allowed, because they are "
     "distributed differently"},
    // Blocks of equal size along another dimension still differ by process.
    {"ReplacedByAnIndexOfAnotherDimension",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2, j = 2.\n"
     "  D : (i = 1 .. 4; j = 1 .. 4).\n"
     "  VARIABLE a, c DEFINED ON D.\n"
     "  FOR D ASSUME a = i + j * 0.5.\n"
     "  FOR D ASSUME c = a[i = j].\n"
     "  OUTPUT c ON D.\n"
     "END PART.\n",
     "Error: file b.hop, line 7, col 22: Replacing distributed index 'i' with 'j' is not allowed, because they are "
     "distributed differently"},
};

class MPIBlocksRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(MPIBlocksRefused, ErrorFailAndNoOutput) {
    const RefusedCase& c = GetParam();
    TempDir dir;
    dir.Write("b.hop", c.source);
    for (const auto& [target, output] : {std::pair{"CMPI", "b.cc"}, std::pair{"FMPI", "b.fmp"}}) {
        const ProcessResult result = RunOptimisedVelixplus({"-t", target, "b.hop"}, dir.Path());
        EXPECT_EQ(result.exitCode, 9) << target << "\n" << result.both;
        EXPECT_NE(result.out.find("FAIL"), std::string::npos) << target << "\n" << result.both;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << target << "\n" << result.both;
        EXPECT_FALSE(dir.Exists(output)) << target;
    }
    const ProcessResult sequential = RunOptimisedVelixplus({"-t", "CSEQ", "b.hop"}, dir.Path());
    EXPECT_EQ(sequential.exitCode, 0) << sequential.both;
}

INSTANTIATE_TEST_SUITE_P(References, MPIBlocksRefused, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

struct TextCase {
    const char* name;
    const char* source;
    // Texts the C and Fortran programs hold, and texts they lack.
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

const TextCase kTexts[] = {
    // The neighbours of 2 .. 4 lie in the first block of 1 .. 10: the only
    // message is the gathering of the output.
    {"RangeInsideOneBlock",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  F : (i = 2 .. 4).\n"
     "  VARIABLE a DEFINED ON L.\n"
     "  VARIABLE b DEFINED ON F.\n"
     "  FOR L ASSUME a = i * 1.5.\n"
     "  FOR F ASSUME b = a[i - 1] + a[i + 1].\n"
     "  OUTPUT b ON F.\n"
     "END PART.\n",
     {"IMATR_i", "Gathering of b"},
     {"Transfer", "MPI_Recv(a", "MPI_Isend(a"}},
    // A sum that later operators read reaches every process; one that is
    // only written is combined on the root.
    {"SumReadLaterReachesEveryProcess",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  VARIABLE a, b DEFINED ON L.\n"
     "  VARIABLE s, m.\n"
     "  FOR L ASSUME a = i * 1.5.\n"
     "  s = SUM((L) a).\n"
     "  m = MAX((L) a).\n"
     "  FOR L ASSUME b = a - s.\n"
     "  OUTPUT m.\n"
     "  OUTPUT b ON L.\n"
     "END PART.\n",
     {"IMATR_i", "MPI_Allreduce", "MPI_SUM", "MPI_Reduce", "MPI_MAX"},
     {"Comm_split"}},
    // Along the other dimension the processes hold the same block: the sum
    // runs in the group of each row.
    {"SumOverReplicatedBlocksInGroups",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2, j = 2.\n"
     "  E : (i = 1 .. 6).\n"
     "  F : (j = 1 .. 4).\n"
     "  VARIABLE v DEFINED ON E.\n"
     "  VARIABLE w DEFINED ON F.\n"
     "  VARIABLE s.\n"
     "  FOR E ASSUME v = i * 1.5.\n"
     "  s = SUM((E) v).\n"
     "  FOR F ASSUME w = s * j.\n"
     "  OUTPUT w ON F.\n"
     "END PART.\n",
     {"Comm_split", "Comm_free", "MPI_Reduce", "MPI_Bcast"},
     {"MPI_Allreduce"}},
    // A reduction per point over distributed points that the operator does
    // not run over: the process's partial results for all points, combined
    // at once.
    {"SumPerPointCombinesArraysOfPartialResults",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  K : (k = 1 .. 3).\n"
     "  VARIABLE a DEFINED ON L.\n"
     "  VARIABLE r DEFINED ON K.\n"
     "  FOR L ASSUME a = i * 1.5.\n"
     "  FOR K ASSUME r = SUM((L) a * k).\n"
     "  OUTPUT r ON K.\n"
     "END PART.\n",
     {"IMATR_i", "MPI_Allreduce(Part"},
     {"MPI_Reduce", "Comm_split"}},
    // One per point over an index that the operator runs over too is not
    // generated for blocks: such a part holds its variables whole.
    {"SumPerPointOverTheOperatorsIndexKeepsVariablesWhole",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  VARIABLE a, b DEFINED ON L.\n"
     "  FOR L ASSUME a = i * 1.5.\n"
     "  FOR L ASSUME b = a - SUM((L) a).\n"
     "  OUTPUT b ON L.\n"
     "END PART.\n",
     {},
     {"IMATR_i", "Gathering", "MPI_Reduce"}},
    // A reduction reading its neighbour points, in an assignment and in the
    // exit test, receives the slab of the next block before its loops; each
    // process holds its block of five points alone.
    {"SumOfNeighboursHoldsBlocks",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  F : (i = 1 .. 9).\n"
     "  VARIABLE a DEFINED ON L.\n"
     "  VARIABLE s.\n"
     "  FOR L ASSUME a = i * 1.5.\n"
     "  s = SUM((F) a[i + 1]).\n"
     "  OUTPUT s.\n"
     "END PART.\n",
     {"IMATR_i", "Transfer between processors for index i", "MPI_Reduce"},
     {"a[10]", "a(10)", "MPI_Allreduce"}},
    {"ResidualOfNeighboursInTheExitTestHoldsBlocks",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  F : (i = 2 .. 9).\n"
     "  VARIABLE u DEFINED ON L.\n"
     "  VARIABLE n INTEGER.\n"
     "  ITERATION u (w), n (m) ON t.\n"
     "    INITIAL n = 0 :\n"
     "      FOR L ASSUME u = i * 1.5.\n"
     "    END INITIAL\n"
     "    n = m + 1.\n"
     "    FOR F ASSUME u = (w[i - 1] + w[i + 1]) * 0.5.\n"
     "    FOR L / i = 1 ASSUME u = 1.0.\n"
     "    FOR L / i = 10 ASSUME u = 0.0.\n"
     "    EXIT WHEN MAX((F) abs(u[i - 1] - u * 2.0 + u[i + 1])) < 0.01.\n"
     "  END ITERATION t.\n"
     "  OUTPUT u ON L.\n"
     "END PART.\n",
     {"IMATR_i", "Transfer between processors for index i", "MPI_Allreduce", "MPI_MAX"},
     {"u[10]", "u(10)"}},
    // A read farther than the next block would need the slabs of several
    // processes: the part holds its variables whole.
    {"SumReachingPastTheNextBlockKeepsVariablesWhole",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  F : (i = 1 .. 4).\n"
     "  VARIABLE a DEFINED ON L.\n"
     "  VARIABLE s.\n"
     "  FOR L ASSUME a = i * 1.5.\n"
     "  s = SUM((F) a[i + 6]).\n"
     "  OUTPUT s.\n"
     "END PART.\n",
     {},
     {"IMATR_i", "MPI_Reduce", "Transfer"}},
    // Input of a whole distributed array is read on the root and sent to
    // the blocks.
    {"InputOfWholeBlocksIsScattered",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  VARIABLE a, b DEFINED ON L.\n"
     "  INPUT a ON L.\n"
     "  FOR L ASSUME b = a * 2.0.\n"
     "  OUTPUT b ON L.\n"
     "END PART.\n",
     {"IMATR_i", "Scattering of a", "Gathering of b"},
     {}},
    // Input of part of the range: the root gathers the blocks first, so
    // that the points that the input leaves alone go back unchanged.
    {"InputOfPartOfTheRangeGathersBeforeItScatters",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  F : (i = 2 .. 9).\n"
     "  VARIABLE a, b DEFINED ON L.\n"
     "  FOR L / i = 1 ASSUME a = 1.0.\n"
     "  FOR L / i = 10 ASSUME a = 2.0.\n"
     "  INPUT a ON F.\n"
     "  FOR L ASSUME b = a * 2.0.\n"
     "  OUTPUT b ON L.\n"
     "END PART.\n",
     {"IMATR_i", "Gathering of a", "Scattering of a", "Gathering of b"},
     {}},
    // So does input over a conditional domain, whose ranges are the
    // variable's, and input of part of a RESULT parameter of a DISTRIBUTED
    // part, which holds the caller's blocks.
    {"InputOverAConditionalDomainGathersBeforeItScatters",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2, j = 2.\n"
     "  D : (i = 1 .. 4; j = 1 .. 6).\n"
     "  Lo, Hi : D / i > j.\n"
     "  VARIABLE a DEFINED ON D.\n"
     "  FOR Lo ASSUME a = i * 0.5.\n"
     "  INPUT a ON Hi.\n"
     "  OUTPUT a ON D.\n"
     "END PART.\n",
     {"IMATR_i", "IMATR_j", "Gathering of a", "Scattering of a"},
     {}},
    {"InputOfPartOfAParameterHoldsBlocks",
     "PART P. RESULT y\n"
     "BEGIN\n"
     "  DISTRIBUTED INDEX i = 2.\n"
     "  D : (i = 1 .. 8).\n"
     "  E : D / i = 2 .. 8.\n"
     "  VARIABLE y DEFINED ON D.\n"
     "  FOR D / i = 1 ASSUME y = 0.5.\n"
     "  INPUT y ON E.\n"
     "END PART.\n"
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  D : (i = 1 .. 8).\n"
     "  VARIABLE b DEFINED ON D.\n"
     "  COMPUTE P(RESULT b ON D).\n"
     "  OUTPUT b ON D.\n"
     "END PART.\n",
     {"IMATR_i", "Gathering of y", "Scattering of y", "Gathering of b"},
     {}},
    // The root runs over the statement's points on whole copies: a
    // condition that reads another distributed variable would read its
    // blocks at the whole range's positions.
    {"InputOverAConditionOnAnotherArrayKeepsVariablesWhole",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  Pos, Neg : L / c > 0.0.\n"
     "  VARIABLE a, c DEFINED ON L.\n"
     "  FOR L ASSUME c = i - 4.5.\n"
     "  FOR Neg ASSUME a = 1.0.\n"
     "  INPUT a ON Pos.\n"
     "  OUTPUT a ON L.\n"
     "END PART.\n",
     {},
     {"IMATR_i", "Scattering", "Gathering"}},
    {"OutputOverAConditionOnAnotherArrayKeepsVariablesWhole",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2, j = 2.\n"
     "  D : (i = 1 .. 6; j = 1 .. 5).\n"
     "  Pos, Neg : D / a > 0.0.\n"
     "  VARIABLE a, b DEFINED ON D.\n"
     "  FOR D ASSUME a = i - j * 0.75.\n"
     "  FOR D ASSUME b = i * 10.0 + j.\n"
     "  OUTPUT b ON Pos.\n"
     "  OUTPUT a ON Neg.\n"
     "END PART.\n",
     {},
     {"IMATR_i", "Gathering"}},
    // A DISTRIBUTED part that numbers the processes otherwise than its
    // caller cannot take the caller's blocks: both hold their variables
    // whole.
    {"CallOfAPartOnAnotherGridKeepsVariablesWhole",
     "PART P. x RESULT y\n"
     "BEGIN\n"
     "  DISTRIBUTED INDEX i = 2.\n"
     "  D : (i = 1 .. 4; j = 1 .. 4).\n"
     "  VARIABLE x, y DEFINED ON D.\n"
     "  FOR D ASSUME y = x * 2.0.\n"
     "END PART.\n"
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2, j = 2.\n"
     "  D : (i = 1 .. 4; j = 1 .. 4).\n"
     "  VARIABLE a, b DEFINED ON D.\n"
     "  FOR D ASSUME a = i + j * 0.5.\n"
     "  COMPUTE P(a ON D RESULT b ON D).\n"
     "  OUTPUT b ON D.\n"
     "END PART.\n",
     {},
     {"IMATR_i", "Gathering", "Transfer"}},
    // Nor one whose ranges, and so its blocks, differ from the caller's.
    {"CallOfAPartWithOtherBlocksKeepsVariablesWhole",
     "PART P. x RESULT y\n"
     "BEGIN\n"
     "  DISTRIBUTED INDEX i = 2.\n"
     "  D : (i = 1 .. 8).\n"
     "  E : (i = 0 .. 8).\n"
     "  VARIABLE x, y DEFINED ON D.\n"
     "  VARIABLE t DEFINED ON E.\n"
     "  FOR E ASSUME t = i * 0.5.\n"
     "  FOR D ASSUME y = x * 2.0 + t.\n"
     "END PART.\n"
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  D : (i = 1 .. 8).\n"
     "  VARIABLE a, b DEFINED ON D.\n"
     "  FOR D ASSUME a = i * 0.5.\n"
     "  COMPUTE P(a ON D RESULT b ON D).\n"
     "  OUTPUT b ON D.\n"
     "END PART.\n",
     {},
     {"IMATR_i", "Gathering", "Transfer"}},
    // A CUDA PART computes the whole array, on the CUDA targets too.
    {"CallOfACUDAPartKeepsVariablesWhole",
     "CUDA PART P. x RESULT y\n"
     "BEGIN\n"
     "  D : (i = 1 .. 8).\n"
     "  VARIABLE x, y DEFINED ON D.\n"
     "  FOR D ASSUME y = x * 2.0 + i.\n"
     "END PART.\n"
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  D : (i = 1 .. 8).\n"
     "  Inner : D / i = 2 .. 7.\n"
     "  VARIABLE a, b DEFINED ON D.\n"
     "  VARIABLE c DEFINED ON Inner.\n"
     "  FOR D ASSUME a = i * 0.5.\n"
     "  COMPUTE P(a ON D RESULT b ON D).\n"
     "  FOR Inner ASSUME c = b[i - 1] + b[i + 1].\n"
     "  OUTPUT c ON Inner.\n"
     "END PART.\n",
     {},
     {"IMATR_i", "Gathering", "Transfer"}},
    // A part whose range is sized by its IN parameter takes the caller's
    // blocks: its block size follows the caller's rule from n where the
    // program runs, and bounds the declarations of its parameters.
    {"PartSizedAtRunTimeHoldsBlocks",
     "PART P. n, x RESULT y\n"
     "BEGIN\n"
     "  DISTRIBUTED INDEX i = 2.\n"
     "  VARIABLE n INTEGER.\n"
     "  D : (i = 1 .. n).\n"
     "  VARIABLE x, y DEFINED ON D.\n"
     "  FOR D ASSUME y = x * 2.0.\n"
     "END PART.\n"
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  D : (i = 1 .. 7).\n"
     "  VARIABLE a, b DEFINED ON D.\n"
     "  FOR D ASSUME a = i * 0.5.\n"
     "  COMPUTE P(7, a ON D RESULT b ON D).\n"
     "  OUTPUT b ON D.\n"
     "END PART.\n",
     {"IMATR_i", "(((n)+1)/2)", "Gathering"},
     {"Transfer"}},
    // A neighbour's point along a range sized at run time: the neighbour
    // sends its slab, and the program stops where the blocks turn out
    // smaller than the reach.
    {"PartSizedAtRunTimeReadingANeighbourHoldsBlocks",
     "PART P. n, x RESULT y\n"
     "BEGIN\n"
     "  DISTRIBUTED INDEX i = 2.\n"
     "  VARIABLE n INTEGER.\n"
     "  D : (i = 1 .. n).\n"
     "  Inner : D / i = 3 .. n.\n"
     "  First : D / i = 1 .. 2.\n"
     "  VARIABLE x, y DEFINED ON D.\n"
     "  FOR Inner ASSUME y = x[i - 2] * 2.0.\n"
     "  FOR First ASSUME y = x.\n"
     "END PART.\n"
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  D : (i = 1 .. 7).\n"
     "  VARIABLE a, b DEFINED ON D.\n"
     "  FOR D ASSUME a = i * 0.5.\n"
     "  COMPUTE P(7, a ON D RESULT b ON D).\n"
     "  OUTPUT b ON D.\n"
     "END PART.\n",
     {"IMATR_i", "Transfer", "Too few points per process along i for the neighbour reads of x"},
     {}},
    // Where the rows are sized at run time too, the neighbour's slab is no
    // block of whole rows; an operator over one point of a range sized at
    // run time has no owner known before the run; a size passed that is not
    // the caller's range gives other blocks: the variables stay whole.
    {"PartSizedAtRunTimeReadingANeighbourOfRowsSizedAtRunTimeKeepsVariablesWhole",
     "PART P. n, m, x RESULT y\n"
     "BEGIN\n"
     "  DISTRIBUTED INDEX i = 2.\n"
     "  VARIABLE n, m INTEGER.\n"
     "  D : (i = 1 .. n; j = 1 .. m).\n"
     "  Inner : D / i = 3 .. n.\n"
     "  First : D / i = 1 .. 2.\n"
     "  VARIABLE x, y DEFINED ON D.\n"
     "  FOR Inner ASSUME y = x[i - 1] * 2.0.\n"
     "  FOR First ASSUME y = x.\n"
     "END PART.\n"
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  D : (i = 1 .. 7; j = 1 .. 3).\n"
     "  VARIABLE a, b DEFINED ON D.\n"
     "  FOR D ASSUME a = i * 0.5.\n"
     "  COMPUTE P(7, 3, a ON D RESULT b ON D).\n"
     "  OUTPUT b ON D.\n"
     "END PART.\n",
     {},
     {"IMATR_i", "Gathering", "Transfer"}},
    {"PartSizedAtRunTimeReadingANeighbourBesideASinglePointKeepsVariablesWhole",
     "PART P. n, x RESULT y\n"
     "BEGIN\n"
     "  DISTRIBUTED INDEX i = 2.\n"
     "  VARIABLE n INTEGER.\n"
     "  D : (i = 1 .. n).\n"
     "  Inner : D / i = 2 .. n.\n"
     "  First : D / i = 1.\n"
     "  VARIABLE x, y DEFINED ON D.\n"
     "  FOR Inner ASSUME y = x[i - 1] * 2.0.\n"
     "  FOR First ASSUME y = x.\n"
     "END PART.\n"
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  D : (i = 1 .. 7).\n"
     "  VARIABLE a, b DEFINED ON D.\n"
     "  FOR D ASSUME a = i * 0.5.\n"
     "  COMPUTE P(7, a ON D RESULT b ON D).\n"
     "  OUTPUT b ON D.\n"
     "END PART.\n",
     {},
     {"IMATR_i", "Gathering", "Transfer"}},
    {"PartSizedOtherwiseThanTheCallersRangeKeepsVariablesWhole",
     "PART P. n, x RESULT y\n"
     "BEGIN\n"
     "  DISTRIBUTED INDEX i = 2.\n"
     "  VARIABLE n INTEGER.\n"
     "  D : (i = 1 .. n).\n"
     "  VARIABLE x, y DEFINED ON D.\n"
     "  FOR D ASSUME y = x * 2.0.\n"
     "END PART.\n"
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  D : (i = 1 .. 7).\n"
     "  VARIABLE a, b DEFINED ON D.\n"
     "  FOR D ASSUME a = i * 0.5.\n"
     "  COMPUTE P(5, a ON D RESULT b ON D).\n"
     "  OUTPUT b ON D.\n"
     "END PART.\n",
     {},
     {"IMATR_i", "Gathering", "Transfer"}},
    // A count and a sum over a couple whose condition reads another
    // variable at the reduction's own points: blocks, one combining call each.
    {"ReductionsOverACoupleHoldBlocks",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  VARIABLE x DEFINED ON L.\n"
     "  VARIABLE k DEFINED ON L INTEGER.\n"
     "  Up, Down : L / x > 3.0.\n"
     "  VARIABLE n, m INTEGER.\n"
     "  FOR L ASSUME x = i * 0.5.\n"
     "  FOR L ASSUME k = i.\n"
     "  n = SUM((Up) 1).\n"
     "  m = SUM((Down) k).\n"
     "  OUTPUT n.\n"
     "  OUTPUT m.\n"
     "END PART.\n",
     {"IMATR_i", "MPI_Reduce"},
     {"Gathering", "Transfer"}},
    // A condition read at a neighbour's point would need its value there.
    {"ReductionOverAConditionOnANeighbourKeepsVariablesWhole",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  VARIABLE x DEFINED ON L.\n"
     "  Low : L / i = 1 .. 9.\n"
     "  Up, Down : Low / x[i + 1] > 3.0.\n"
     "  VARIABLE n INTEGER.\n"
     "  FOR L ASSUME x = i * 0.5.\n"
     "  n = SUM((Up) 1).\n"
     "  OUTPUT n.\n"
     "END PART.\n",
     {},
     {"IMATR_i", "Gathering"}},
    // A FUNCTION called with values at each point runs on the process's own
    // points.
    {"CallOfAFunctionAtEachPointHoldsBlocks",
     "FUNCTION Twice. v\n"
     "BEGIN\n"
     "  VARIABLE v.\n"
     "  Twice = v * 2.0.\n"
     "END PART.\n"
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  VARIABLE a, b DEFINED ON L.\n"
     "  VARIABLE s.\n"
     "  FOR L ASSUME a = i * 1.5.\n"
     "  FOR L ASSUME b = Twice(a) + Twice(i * 1.0).\n"
     "  s = SUM((L) Twice(b)).\n"
     "  OUTPUT s.\n"
     "END PART.\n",
     {"IMATR_i", "MPI_Reduce"},
     {"Gathering", "Transfer"}},
    // A scalar taken from one point of a distributed array: the owner
    // (rank 1) sends its value to every process.
    {"ScalarFromOnePointIsBroadcastByItsOwner",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  VARIABLE a DEFINED ON L.\n"
     "  VARIABLE s.\n"
     "  FOR L ASSUME a = i * 1.5.\n"
     "  s = a[i = 7].\n"
     "  OUTPUT s.\n"
     "END PART.\n",
     {"IMATR_i", "MPI_Bcast"},
     {"Gathering", "Transfer"}},
    // The previous step's values passed to a DISTRIBUTED part on the same
    // grid: the part takes the blocks of the shadow.
    {"PreviousStepPassedToADistributedPartHoldsBlocks",
     "PART Apply. x RESULT y\n"
     "BEGIN\n"
     "  DISTRIBUTED INDEX i = 2.\n"
     "  G : (i = 1 .. 10).\n"
     "  VARIABLE x, y DEFINED ON G.\n"
     "  FOR G ASSUME y = x * 0.5.\n"
     "END PART.\n"
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  G : (i = 1 .. 10).\n"
     "  VARIABLE p, ap DEFINED ON G.\n"
     "  VARIABLE steps INTEGER.\n"
     "  ITERATION p (pOld), steps (stepsOld) ON t.\n"
     "    INITIAL steps = 0 :\n"
     "      FOR G ASSUME p = i * 1.0.\n"
     "    END INITIAL\n"
     "    COMPUTE Apply(p[t - 1] ON G RESULT ap ON G).\n"
     "    FOR G ASSUME p = ap + 1.0.\n"
     "    steps = stepsOld + 1.\n"
     "    EXIT WHEN steps >= 3.\n"
     "  END ITERATION t.\n"
     "  OUTPUT p ON G.\n"
     "END PART.\n",
     {"IMATR_i", "Gathering of p"},
     {"Transfer"}},
    // Read at each point of a variable held whole, the point would be
    // needed on every process at every point.
    {"OnePointReadInTheLoopsOfAWholeVariableKeepsVariablesWhole",
     "MAIN PART M.\n"
     "BEGIN\n"
     "  DISTRIBUTION INDEX i = 2.\n"
     "  L : (i = 1 .. 10).\n"
     "  H : (j = 1 .. 3).\n"
     "  VARIABLE a DEFINED ON L.\n"
     "  VARIABLE v DEFINED ON H.\n"
     "  FOR L ASSUME a = i * 1.5.\n"
     "  FOR H ASSUME v = a[i = 7] * j.\n"
     "  OUTPUT v ON H.\n"
     "END PART.\n",
     {},
     {"IMATR_i", "Gathering", "Transfer"}},
};

class MPIBlocksText : public ::testing::TestWithParam<TextCase> {};

TEST_P(MPIBlocksText, HoldsAndLacks) {
    const TextCase& c = GetParam();
    TempDir dir;
    dir.Write("b.hop", c.source);
    // The CUDA targets hold blocks as the plain ones do.
    for (const auto& [target, output] : {std::pair{"CMPI", "b.cc"}, std::pair{"FMPI", "b.fmp"},
                                         std::pair{"CMPI+CUDA", "b.cu"}, std::pair{"CMPI+OPENMP+CUDA", "b.cc"}}) {
        const ProcessResult result = RunOptimisedVelixplus({"-t", target, "b.hop"}, dir.Path());
        ASSERT_EQ(result.exitCode, 0) << target << "\n" << result.both;
        const std::string text = dir.Read(output);
        for (const std::string& piece : c.present)
            EXPECT_NE(text.find(piece), std::string::npos) << target << ": " << piece << "\n" << text;
        for (const std::string& piece : c.absent)
            EXPECT_EQ(text.find(piece), std::string::npos) << target << ": " << piece << "\n" << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, MPIBlocksText, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// The largest change of a Jacobi sweep, assigned in the step and read by the
// exit test or reduced in the exit test itself, is found in the sweep's own
// loops: each comparison follows the statement that writes the point, in
// every segment of the block and both steps of the alternation, and no loop
// of its own passes over the block; with OpenMP each nest's shared loop
// combines the threads' values in a clause of its own. In C the distributed
// index is the outermost loop and each segment has a nest; in Fortran it is
// the innermost, and its segments follow one another in one nest.
TEST(MPIBlocksResidual, TheStepsLargestChangeIsFoundInTheSweep) {
    const std::string head =
        "CONSTANT Tol = 1.0D-9, MaxSteps = 20.\n"
        "MAIN PART M.\n"
        "BEGIN\n"
        "  DISTRIBUTION INDEX i = 3.\n"
        "  Grid : (i = 1 .. 12; j = 1 .. 12).\n"
        "  Inner : Grid / i = 2 .. 11, j = 2 .. 11.\n"
        "  Edge : Grid / i = 1.\n"
        "  VARIABLE u DEFINED ON Grid DOUBLE.\n"
        "  VARIABLE steps INTEGER.\n"
        "  VARIABLE change DOUBLE.\n"
        "  ITERATION u (uOld), steps (stepsOld) ON t.\n"
        "    BOUNDARY\n"
        "      FOR Edge ASSUME u = 1.0D0.\n"
        "    END BOUNDARY\n"
        "    INITIAL steps = 0 :\n"
        "      FOR Inner ASSUME u = 0.0D0.\n"
        "    END INITIAL\n"
        "    FOR Inner ASSUME u = (uOld[i - 1] + uOld[i + 1] + uOld[j - 1] + uOld[j + 1]) * 0.25D0.\n"
        "    steps = stepsOld + 1.\n";
    const std::pair<const char*, std::string> sources[] = {
        {"AssignedInTheStep", head + "    change = MAX((Inner) dabs(u - uOld)).\n"
                                     "    EXIT WHEN steps >= MaxSteps OR change < Tol.\n"
                                     "  END ITERATION t.\n"
                                     "  OUTPUT change (E16.8).\n"
                                     "END PART.\n"},
        {"InTheExitTest", head + "    EXIT WHEN steps >= MaxSteps OR MAX((Inner) dabs(u - uOld)) < Tol.\n"
                                 "  END ITERATION t.\n"
                                 "  OUTPUT steps (I6).\n"
                                 "END PART.\n"},
    };
    struct Target {
        const char* name;
        const char* output;
        const char* sweepEnd;  // the end of the sweep's statement
        const char* compared;  // the start of the comparison
        // A read of the previous point, and the test of the block border
        // before it.
        const char* read;
        const char* borderTest;
        // The reduction clause of each loop that compares, with OpenMP.
        const char* clause;
        // The segments in each nest.
        int segmentsPerNest;
    };
    const char* const c = "= uOld[i - 1]";
    const char* const cTest = "if((i - 1)<0)";
    const char* const f = "= uOld(i - 1, j)";
    const char* const fTest = "IF ((i - 1).LT.1)";
    for (const auto& [label, source] : sources) {
        TempDir dir;
        dir.Write("b.hop", source);
        for (const Target& target :
             {Target{"CMPI", "b.cc", ") * 0.25;\n\t\t\t", "Tmp = fabs(", c, cTest, nullptr, 1},
              Target{"FMPI", "b.fmp", " * 0.25D0\n      ", "Tmp = ABS(", f, fTest, nullptr, 3},
              Target{"CMPI+OPENMP", "b.cc", ") * 0.25;\n\t\t\t\t", "Tmp = fabs(", c, cTest, "reduction(max: Total)", 1},
              Target{"FMPI+OPENMP", "b.fmp", " * 0.25D0\n      ", "Tmp = ABS(", f, fTest, "REDUCTION(MAX: Total)", 3},
              Target{"CMPI+CUDA", "b.cu", ") * 0.25;\n\t\t\t", "Tmp = fabs(", c, cTest, nullptr, 1},
              Target{"CMPI+OPENMP+CUDA", "b.cc", ") * 0.25;\n\t\t\t", "Tmp = fabs(", c, cTest, nullptr, 1}}) {
            const ProcessResult result = RunOptimisedVelixplus({"-t", target.name, "b.hop"}, dir.Path());
            ASSERT_EQ(result.exitCode, 0) << label << " " << target.name << "\n" << result.both;
            const std::string text = dir.Read(target.output);
            const std::string sweepEnd = target.sweepEnd;
            int comparisons = 0;
            for (size_t at = text.find(target.compared); at != std::string::npos;
                 at = text.find(target.compared, at + 1), ++comparisons)
                EXPECT_EQ(text.substr(at - sweepEnd.size(), sweepEnd.size()), sweepEnd)
                    << label << " " << target.name << "\n"
                    << text;
            // The block's loops split at both borders: three segments at least.
            EXPECT_GE(comparisons, 3) << label << " " << target.name << "\n" << text;
            if (target.clause) {
                EXPECT_EQ(Occurrences(text, target.clause) * target.segmentsPerNest, comparisons)
                    << label << " " << target.name << "\n"
                    << text;
            }
            EXPECT_NE(text.find("MPI_MAX"), std::string::npos) << label << " " << target.name << "\n" << text;
            // The interior of the block reads its neighbours with no test.
            EXPECT_GT(Occurrences(text, target.read), Occurrences(text, target.borderTest))
                << label << " " << target.name << "\n"
                << text;
        }
    }
}

}  // namespace

namespace {

// Processes along a dimension that a variable has no index for hold the same
// copy of it: only the one at coordinate 0 sends it for an OUTPUT, and the
// root receives from those alone.
TEST(MPIBlocksOutput, OneHolderOfEachCopySendsIt) {
    TempDir dir;
    dir.Write("b.hop",
              "MAIN PART M.\n"
              "BEGIN\n"
              "  DISTRIBUTION INDEX i = 2, j = 2.\n"
              "  D : (i = 1 .. 6; j = 1 .. 4).\n"
              "  L : (i = 1 .. 6).\n"
              "  VARIABLE a DEFINED ON D.\n"
              "  VARIABLE v DEFINED ON L.\n"
              "  FOR D ASSUME a = i * 1.5 + j.\n"
              "  FOR L ASSUME v = i * 2.0.\n"
              "  OUTPUT a ON D.\n"
              "  OUTPUT v ON L.\n"
              "END PART.\n");
    struct Target {
        const char* name;
        const char* output;
        const char* sent;      // the send under the holder's test
        const char* received;  // the root's test of each process
    };
    for (const Target& target :
         {Target{"CMPI", "b.cc", "if(IMATR_j==0) \n\t{\n\t\tMPI_Isend(v,", "if(((IPROC/2)%2)==0)"},
          Target{"FMPI", "b.fmp", "IF (IMATR_j.EQ.0) THEN\n      CALL MPI_Isend(v,", "IF ((MOD(IPROC/2, 2)).EQ.0)"}}) {
        const ProcessResult result = RunOptimisedVelixplus({"-t", target.name, "b.hop"}, dir.Path());
        ASSERT_EQ(result.exitCode, 0) << target.name << "\n" << result.both;
        const std::string text = dir.Read(target.output);
        EXPECT_NE(text.find(target.sent), std::string::npos) << target.name << "\n" << text;
        EXPECT_NE(text.find(target.received), std::string::npos) << target.name << "\n" << text;
    }
}

// OUTPUT statements of a variable at the unit's top level gather it once,
// an iterated one too, after its last step.
TEST(MPIBlocksOutput, AnUnchangedVariableIsGatheredOnce) {
    TempDir dir;
    dir.Write("b.hop",
              "MAIN PART M.\n"
              "BEGIN\n"
              "  DISTRIBUTION INDEX i = 2.\n"
              "  L : (i = 1 .. 10).\n"
              "  H : L / i = 2 .. 5.\n"
              "  VARIABLE a, u DEFINED ON L.\n"
              "  VARIABLE steps INTEGER.\n"
              "  FOR L ASSUME a = i * 1.5.\n"
              "  OUTPUT a ON L.\n"
              "  OUTPUT a (FILE = 'a.txt') ON H.\n"
              "  OUTPUT a (FILE = 'b.txt') ON L.\n"
              "  ITERATION u (uOld), steps (stepsOld) ON t.\n"
              "    INITIAL steps = 0 :\n"
              "      FOR L ASSUME u = a.\n"
              "    END INITIAL\n"
              "    FOR L ASSUME u = uOld * 0.5.\n"
              "    steps = stepsOld + 1.\n"
              "    EXIT WHEN steps >= 3.\n"
              "  END ITERATION t.\n"
              "  OUTPUT u ON L.\n"
              "  OUTPUT u (FILE = 'u.txt') ON H.\n"
              "END PART.\n");
    for (const auto& [target, output] : {std::pair{"CMPI", "b.cc"}, std::pair{"FMPI", "b.fmp"}}) {
        for (const char* dyn : {"", "-dyn-alloc"}) {
            std::vector<std::string> arguments = {"-t", target, "b.hop"};
            if (*dyn)
                arguments.insert(arguments.begin(), dyn);
            const ProcessResult result = RunOptimisedVelixplus(arguments, dir.Path());
            ASSERT_EQ(result.exitCode, 0) << target << "\n" << result.both;
            const std::string text = dir.Read(output);
            EXPECT_EQ(Occurrences(text, "Gathering of a "), 1) << target << dyn << "\n" << text;
            EXPECT_EQ(Occurrences(text, "Gathering of u "), 1) << target << dyn << "\n" << text;
        }
    }
}

}  // namespace

namespace {

// A sweep split at the borders of a distributed index that is Fortran's
// innermost loop runs its segments one after the other inside the loop over
// j, each along the memory; C, whose innermost loop is j, keeps a nest per
// segment, and so does a domain with a condition, which would stand between
// the loops. The interior's bounds, the same on every process, are numbers.
TEST(MPIBlocksSegments, TheInnermostIndexRunsItsSegmentsInsideTheOtherLoops) {
    TempDir dir;
    dir.Write("b.hop",
              "MAIN PART M.\n"
              "BEGIN\n"
              "  DISTRIBUTION INDEX i = 3.\n"
              "  Grid : (i = 1 .. 12; j = 1 .. 8).\n"
              "  Inner : Grid / i = 2 .. 11, j = 2 .. 7.\n"
              "  Up, Down : Inner / i + j > 8.\n"
              "  VARIABLE a, b, c DEFINED ON Grid DOUBLE.\n"
              "  FOR Grid ASSUME a = i * 1.5D0 + j.\n"
              "  FOR Inner ASSUME b = a[i - 1] + a[i + 1] + a[j - 1] + a[j + 1].\n"
              "  FOR Up ASSUME c = a[i - 1] + a[i + 1].\n"
              "  OUTPUT b ON Inner.\n"
              "  OUTPUT c ON Up.\n"
              "END PART.\n");
    struct Target {
        const char* name;
        const char* output;
        const char* nestOfB;  // the segments of b's sweep
        const char* loopOfC;  // the loop that opens each nest of c's sweep
        int nestsOfC;
    };
    for (const Target& target :
         {Target{"FMPI", "b.fmp",
                 "      DO j = 2, 7\n"
                 "      DO i = ifrom, 1\n"
                 "      a4 = a3((i - 1)+1, j)\n"
                 "      a8 = a(i + 1, j)\n"
                 "      b(i, j) = a4 + a8 + a(i, j - 1) + a(i, j + 1)\n"
                 "      ENDDO\n"
                 "      DO i = 2, 3\n"
                 "      a9 = a(i - 1, j)\n"
                 "      a10 = a(i + 1, j)\n"
                 "      b(i, j) = a9 + a10 + a(i, j - 1) + a(i, j + 1)\n"
                 "      ENDDO\n"
                 "      DO i = 4, ito\n"
                 "      a11 = a(i - 1, j)\n"
                 "      a12 = a7((i + 1)-4, j)\n"
                 "      b(i, j) = a11 + a12 + a(i, j - 1) + a(i, j + 1)\n"
                 "      ENDDO\n"
                 "      ENDDO\n",
                 "      DO j = 2, 7\n", 3},
          Target{"CMPI", "b.cc", "\tfor(i = 1; i <= 2; i++)\n\t{\n\t\tfor(j = 1; j <= 6; j++)\n", "\tfor(i = ", 3}}) {
        const ProcessResult result = RunOptimisedVelixplus({"-t", target.name, "b.hop"}, dir.Path());
        ASSERT_EQ(result.exitCode, 0) << target.name << "\n" << result.both;
        const std::string text = dir.Read(target.output);
        EXPECT_NE(text.find(target.nestOfB), std::string::npos) << target.name << "\n" << text;
        const size_t c = text.find("line: 10 col");
        ASSERT_NE(c, std::string::npos) << target.name << "\n" << text;
        EXPECT_EQ(Occurrences(text.substr(c, text.find("line: 11 col") - c), target.loopOfC), target.nestsOfC)
            << target.name << "\n"
            << text;
    }
}

// Where the interiors of the blocks differ between the processes (29 points
// over three leave the last block nine, and the range 4 .. 26 starts and
// ends inside blocks), the innermost loop runs the positions that every
// process's interior holds in a loop whose bounds are numbers, so that the
// compiler knows its length, and the positions that only some processes
// hold before and after it in loops of their own, the points in the same
// order: in Fortran along the first index, in C along the last.
TEST(MPIBlocksSegments, AnInteriorThatDiffersBetweenTheProcessesRunsItsCommonPositionsInALoopOfTheirOwn) {
    TempDir dir;
    dir.Write("b.hop",
              "MAIN PART M.\n"
              "BEGIN\n"
              "  DISTRIBUTION INDEX i = 3.\n"
              "  Grid : (i = 1 .. 29; j = 1 .. 4).\n"
              "  Deep : Grid / i = 4 .. 26, j = 2 .. 3.\n"
              "  Sheet : (j = 1 .. 4; i = 1 .. 29).\n"
              "  Middle : Sheet / i = 4 .. 26.\n"
              "  VARIABLE a, b DEFINED ON Grid DOUBLE.\n"
              "  VARIABLE c, d DEFINED ON Sheet DOUBLE.\n"
              "  FOR Grid ASSUME a = i * 1.5D0 + j.\n"
              "  FOR Deep ASSUME b = a[i - 1] + a[i + 1] + a[j - 1] + a[j + 1].\n"
              "  FOR Sheet ASSUME c = i * 0.5D0 - j.\n"
              "  FOR Middle ASSUME d = c[i - 1] + c[i + 1].\n"
              "  OUTPUT b ON Deep.\n"
              "  OUTPUT d ON Middle.\n"
              "END PART.\n");
    const char* const fortran =
        "      DO j = 2, 3\n"
        "      DO i = ifrom, 1\n"
        "      a7 = a6((i - 1)+1, j)\n"
        "      a11 = a(i + 1, j)\n"
        "      b(i, j) = a7 + a11 + a(i, j - 1) + a(i, j + 1)\n"
        "      ENDDO\n"
        "      DO i = ifrom12, 3\n"
        "      a14 = a(i - 1, j)\n"
        "      a15 = a(i + 1, j)\n"
        "      b(i, j) = a14 + a15 + a(i, j - 1) + a(i, j + 1)\n"
        "      ENDDO\n"
        "      DO i = 4, 6\n"
        "      a16 = a(i - 1, j)\n"
        "      a17 = a(i + 1, j)\n"
        "      b(i, j) = a16 + a17 + a(i, j - 1) + a(i, j + 1)\n"
        "      ENDDO\n"
        "      DO i = 7, ito13\n"
        "      a18 = a(i - 1, j)\n"
        "      a19 = a(i + 1, j)\n"
        "      b(i, j) = a18 + a19 + a(i, j - 1) + a(i, j + 1)\n"
        "      ENDDO\n"
        "      DO i = 10, ito3\n"
        "      a20 = a(i - 1, j)\n"
        "      a21 = a10((i + 1)-10, j)\n"
        "      b(i, j) = a20 + a21 + a(i, j - 1) + a(i, j + 1)\n"
        "      ENDDO\n"
        "      ENDDO\n";
    // The block's interior starts at 2 (1 in C) and ends at 9 (8): the
    // clamped bounds of the pieces before and after the common positions.
    const char* const fortranClamps = "      ifrom12 = ifrom\n      IF (ifrom12 .LT. 2) THEN\n      ifrom12 = 2\n";
    const char* const c =
        "\tfor(j = 0; j <= 3; j++)\n"
        "\t{\n"
        "\t\tfor(i = ifrom18; i <= 0; i++)\n";
    const char* const cPieces[] = {"\t\tfor(i = ifrom28; i <= 2; i++)\n", "\t\tfor(i = 3; i <= 5; i++)\n",
                                   "\t\tfor(i = 6; i <= ito29; i++)\n", "\t\tfor(i = 9; i <= ito19; i++)\n"};
    ASSERT_EQ(RunOptimisedVelixplus({"-t", "FMPI", "b.hop"}, dir.Path()).exitCode, 0);
    const std::string ftext = dir.Read("b.fmp");
    EXPECT_NE(ftext.find(fortran), std::string::npos) << ftext;
    EXPECT_NE(ftext.find(fortranClamps), std::string::npos) << ftext;
    ASSERT_EQ(RunOptimisedVelixplus({"-t", "CMPI", "b.hop"}, dir.Path()).exitCode, 0);
    const std::string ctext = dir.Read("b.cc");
    size_t at = ctext.find(c);
    ASSERT_NE(at, std::string::npos) << ctext;
    for (const char* piece : cPieces) {
        at = ctext.find(piece, at);
        ASSERT_NE(at, std::string::npos) << piece << "\n" << ctext;
    }
}

// A process's partial sums of each row over its block of columns run down
// the columns in Fortran, each element still taking its terms in the order
// of the columns; C runs along its rows, and with threads each row keeps its
// own loop.
TEST(MPIBlocksReductions, PartialRowSumsRunDownTheColumns) {
    TempDir dir;
    dir.Write("b.hop",
              "MAIN PART M.\n"
              "BEGIN\n"
              "  DISTRIBUTION INDEX j = 2.\n"
              "  D : (i = 1 .. 6; j = 1 .. 10).\n"
              "  R : (i = 1 .. 6).\n"
              "  C : (j = 1 .. 10).\n"
              "  VARIABLE a DEFINED ON D DOUBLE.\n"
              "  VARIABLE x DEFINED ON C DOUBLE.\n"
              "  VARIABLE y DEFINED ON R DOUBLE.\n"
              "  FOR D ASSUME a = i * 1.5D0 + j.\n"
              "  FOR C ASSUME x = j * 0.5D0.\n"
              "  FOR R ASSUME y = SUM((C) a * x).\n"
              "  OUTPUT y ON R.\n"
              "END PART.\n");
    const char* const columns =
        "      DO i = 1, 6\n      Part(i) = 0.0\n      ENDDO\n      DO j = 1, 5\n      DO i = 1, 6\n"
        "      Part(i) = Part(i) + a(i, j) * x(j)\n      ENDDO\n      ENDDO\n"
        "      CALL MPI_Allreduce(Part,Global,6,";
    const char* const rows =
        "      DO j = 1, 5\n      Total = Total + a(i, j) * x(j)\n      ENDDO\n      Part(i) = Total\n";
    const char* const cRows = "\t\tfor(j = 0; j <= 4; j++)\n\t\t{\n\t\t\tTotal = Total + a[i][j] * x[j];\n";
    for (const auto& [target, output, expected] :
         {std::tuple{"FMPI", "b.fmp", columns}, std::tuple{"FMPI+OPENMP", "b.fmp", rows},
          std::tuple{"CMPI", "b.cc", cRows}}) {
        const ProcessResult result = RunOptimisedVelixplus({"-t", target, "b.hop"}, dir.Path());
        ASSERT_EQ(result.exitCode, 0) << target << "\n" << result.both;
        const std::string text = dir.Read(output);
        EXPECT_NE(text.find(expected), std::string::npos) << target << "\n" << text;
    }
}

}  // namespace
