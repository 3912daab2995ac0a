/*
 * Describes three complete programs through the generator's Add calls and turns one of them into C
 * text. A builder adds a file head and then its units, each from its start call through
 * declarations and statements to its end call, with loops and block conditions closed in between.
 * Operands are passed as ready C text, so subscripts in them are already zero-based.
 * GoldenPrograms pairs each builder with a name, and GenerateText runs one builder on a new model
 * and generator; only the input and output program makes use of the model.
 */
#include "GoldenPrograms.h"

#include "model/Formula.h"
#include "model/TypedValue.h"

namespace {

void FileHead(CodeGenerator& g, const std::string& source) {
    g.AddComment("Generated from " + source);
    g.AddComment("Target type: CSEQ");
}

void ConfigBlock(CodeGenerator& g, const std::string& source, const std::string& part, bool mainPart) {
    g.AddSpecComment("CONFIG INFORMATION");
    if (mainPart)
        g.AddSpecComment("MAIN PART");
    g.AddSpecComment("PART " + part);
    g.AddSpecComment("OPTIONS: cseq nodebug ");
    g.AddSpecComment("{\"" + source + "\", 12, 2, R X(i=1:10, j=1:20), I n, R R, and a descriptor long enough to be " +
                     "cut into two comment lines of the block}");
    g.AddSpecComment("END OF CONFIG INFORMATION");
}

// Without bounds the descriptor stands for a scalar, as for the integer argument of Smooth.
ArrayDescriptor Argument(TypeCode type, BoundsList bounds = {}, bool isResult = false) {
    ArrayDescriptor descriptor;
    descriptor.type = type;
    descriptor.bounds = std::move(bounds);
    descriptor.isResult = isResult;
    return descriptor;
}

void Declare(CodeGenerator& g, TypeCode type, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        g.AddVariable(type, name, kStorageChosen, "", false);
}

// Opens one loop per bounds, in order.
void OpenLoops(CodeGenerator& g, const BoundsList& loops) {
    for (const IndexBounds& bounds : loops)
        g.AddFor(bounds.indexName, bounds, "");
}

// Only the length of the list matters, as AddEndFor takes no index. Pass the list given to
// OpenLoops, or loops and ends no longer balance.
void CloseLoops(CodeGenerator& g, const BoundsList& loops) {
    for (size_t i = 0; i < loops.size(); ++i)
        g.AddEndFor();
}

// The number and the text of an upper bound must agree: a unit that uses these bounds also adds
// the constant N as 10 or M as 20, as main, Smooth and Norm do for the ones they use.
const IndexBounds kRowsN = Bounds("i", 1, 10, "", "N");
const IndexBounds kColumnsM = Bounds("j", 1, 20, "", "M");

// Units with their heads, parameters, declarations, constants, index macros,
// external declarations, pooled temporary arrays and a long statement.
void BuildUnits(CodeGenerator& g, OperatorModel&) {
    FileHead(g, "units.hop");

    ConfigBlock(g, "units.hop", "main", true);
    g.AddStartMainPart("main");
    g.AddConstant("N", "10", kTypeCodeInteger);
    g.AddConstant("M", "20", kTypeCodeInteger);
    // Must match the unit Smooth further down: a 10 by 20 real array, an integer and a real
    // result. The result is the parameter R, which the call fills through &x and the body reaches
    // as *R.
    g.AddExternalPart(
        "Smooth",
        {Argument(kTypeCodeReal, {kRowsN, kColumnsM}), Argument(kTypeCodeInteger), Argument(kTypeCodeReal, {}, true)},
        0);
    g.AddExternalFunction("Norm", {Argument(kTypeCodeReal, {kRowsN})}, kTypeCodeDouble, 0);
    g.AddVariable(kTypeCodeReal, "A", kStorageChosen, "", false, {kRowsN, kColumnsM});
    g.AddVariable(kTypeCodeReal, "x", kStorageChosen, g.ConstantText(TypedValue(2.5f)), false);
    g.AddVariable(kTypeCodeDouble, "s", kStorageChosen, g.ConstantText(TypedValue(0.0)), false);
    g.AddVariable(kTypeCodeReal, "B", kStorageChosen, "", false, {Bounds("k", 0, 9), Bounds("l", -2, 2)});
    Declare(g, kTypeCodeInteger, {"i", "j"});
    g.AddVariable(kTypeCodeLogical, "done", kStorageChosen, g.ConstantText(TypedValue::Logical(false)), false);
    g.AddVariablePtr(kTypeCodeReal, "row", kStorageChosen, "", false, {kColumnsM});
    // T1 is released before T3 is requested, while T2 is still held. T3 needs 50 * 20 = 1000
    // elements, which fit into the 100 * 100 = 10000 of T1 but not into the 10 of T2, so the pool
    // has a choice to make.
    g.AddAllocateTempArray(kTypeCodeReal, "T1", {Bounds("i", 1, 100), Bounds("j", 1, 100)});
    g.AddAllocateTempArray(kTypeCodeReal, "T2", {Bounds("i", 1, 10)});
    g.AddAssignment("T1[0][0]", "1.0f");
    g.AddAssignment("T2[0]", "2.0f");
    g.AddDeallocateTempArray("T1");
    g.AddAllocateTempArray(kTypeCodeReal, "T3", {Bounds("i", 1, 50), Bounds("j", 1, 20)});
    g.AddAssignment("T3[0][0]", "T2[0]");
    g.AddDeallocateTempArray("T3");
    g.AddDeallocateTempArray("T2");
    OpenLoops(g, {kRowsN, kColumnsM});
    g.AddAssignment("A[i-1][j-1]", "i * j * x");
    CloseLoops(g, {kRowsN, kColumnsM});
    g.AddCall("Smooth", {"A", "N", "&x"});
    g.AddAssignment("s", "Norm(A[0])");
    g.AddAssignment("row", "A[1]");
    g.AddAssignment("s",
                    "s + (A[0][0] + A[0][1] + A[0][2]) * (A[1][0] - A[1][1] - row[2]) / (B[0][0] + B[1][1] + "
                    "B[2][2] + B[3][3]) - T1[0][0] * T2[0] * T3[0][0] + 1.5E-3 * s");
    g.AddIfThen("!done", false);
    g.AddAssignment("done", "1");
    g.AddEndIf();
    g.AddEndMainPart();

    ConfigBlock(g, "units.hop", "Smooth", false);
    g.AddStartPart("Smooth", 0);
    g.AddFormalVariable(kTypeCodeReal, "X", {kRowsN, kColumnsM}, 1);
    g.AddFormalVariable(kTypeCodeInteger, "n", {}, 1);
    g.AddFormalVariable(kTypeCodeReal, "R", {}, 2);
    g.AddConstant("N", "10", kTypeCodeInteger);
    g.AddConstant("M", "20", kTypeCodeInteger);
    g.AddConstant("K", g.ConstantText(TypedValue(3.0f)), kTypeCodeReal);
    Declare(g, kTypeCodeInteger, {"i"});
    // The upper end is given as the text n because its value is known only when the generated code
    // runs. Called from main with n = 10 and x = 2.5, the loop adds 3 * 2.5 * (1 + ... + 10) =
    // 412.5, so x ends as 415.
    g.AddFor("i", Bounds("i", 1, 1, "", "n"), "");
    g.AddAssignment("*R", "*R + X[i-1][0] * K");
    g.AddEndFor();
    g.AddEndPart();

    ConfigBlock(g, "units.hop", "Norm", false);
    g.AddStartFunction("Norm", kTypeCodeDouble, 0);
    // Added before the parameter V, so the generator must still place V in the function head after
    // it has met a local variable. AddEndFunction names Result as the returned value.
    g.AddVariable(kTypeCodeDouble, "Result", kStorageChosen, "0.0", false);
    g.AddFormalVariable(kTypeCodeReal, "V", {kRowsN}, 1);
    g.AddConstant("N", "10", kTypeCodeInteger);
    Declare(g, kTypeCodeInteger, {"i"});
    OpenLoops(g, {kRowsN});
    g.AddAssignment("Result", "Result + V[i-1] * V[i-1]");
    CloseLoops(g, {kRowsN});
    g.AddAssignment("Result", "sqrt(Result)");
    g.AddEndFunction("Result");

    // An extent open at compile time: a flat pointer reached through an index macro.
    ConfigBlock(g, "units.hop", "Scale", false);
    g.AddStartPart("Scale", 0);
    IndexBounds open = Bounds("j", 1, 99999);
    open.openUpper = true;
    g.AddFormalVariable(kTypeCodeReal, "Y", {Bounds("i", 1, 4), open}, 1);
    // Rows are stored one after another, so only the second extent n2 enters the sum. With m = 5,
    // i = 2 and j = 3 the use below reaches Y[(1)*(5) + 2], element 7.
    g.AddConstant("INDEX(arr, i1,i2, n1,n2) ", "arr[(i1)*(n2) + i2]", kTypeCodeCharacter);
    g.AddFormalVariable(kTypeCodeInteger, "m", {}, 1);
    g.AddFormalVariablePtr(kTypeCodeReal, "Q", {Bounds("i", 1, 4), Bounds("j", 1, 5)});
    Declare(g, kTypeCodeInteger, {"i", "j"});
    const BoundsList loops = {Bounds("i", 1, 4), Bounds("j", 1, 1, "", "m")};
    OpenLoops(g, loops);
    // Q points to a whole array, and subscripts bind tighter than *, so the brackets around *Q are
    // needed. Q has 5 columns, which limits m to 5.
    g.AddAssignment("INDEX(Y, i-1,j-1, 4,m)", "(*Q)[i-1][j-1] * 2.0f");
    CloseLoops(g, loops);
    g.AddEndPart();
}

// Loops, conditions, labels and jumps, calls, allocations and long lines.
void BuildStatements(CodeGenerator& g, OperatorModel&) {
    FileHead(g, "statements.hop");
    ConfigBlock(g, "statements.hop", "main", true);
    g.AddStartMainPart("main");
    g.AddConstant("N", "8", kTypeCodeInteger);
    g.AddExternalPart("Work", {}, 0);
    Declare(g, kTypeCodeInteger, {"i", "j", "n"});
    Declare(g, kTypeCodeReal, {"x", "y"});
    g.AddVariablePtr(kTypeCodeReal, "V", kStorageChosen, "", false, {Bounds("i", 1, 100)});
    g.AddVariablePtr(kTypeCodeReal, "W", kStorageChosen, "", false, {Bounds("i", 1, 1, "", "N"), Bounds("j", 1, 8)});
    g.AddVariablePtr(kTypeCodeReal, "p", kStorageChosen, "", false);
    g.AddAllocate(kTypeCodeReal, "V", false, {Bounds("i", 1, 100)});
    g.AddAllocate(kTypeCodeReal, "W", false, {Bounds("i", 1, 1, "", "N"), Bounds("j", 1, 8)});
    g.AddAllocate(kTypeCodeReal, "p", false);
    g.AddAssignment("n", "0");
    g.AddAssignment("x", "0.5f");
    g.AddAssignment("y", "0.0f");
    g.AddFor("i", Bounds("i", 1, 100), "2");
    g.AddAssignment("V[i-1]", "x * i");
    g.AddEndFor();
    // A downward loop needs its condition and step spelled out: with N = 8, j runs from 7 to 0,
    // and the comparison with >= includes row 0.
    g.AddForEx("j", "N - 1", "0", kOpGreaterEqual, "j--");
    g.AddAssignment("W[j][0]", "V[j]");
    g.AddEndFor();
    g.AddIfThenCompare("x", kOpGreater, "y", false);
    g.AddAssignment("y", "x");
    g.AddElse();
    g.AddAssignment("x", "y");
    g.AddEndIf();
    g.AddIfThenCompare("x", kOpLess, "y", true);
    g.AddAssignment("*p", "x");
    g.AddEndIf();
    // Unlike the IfThen forms, this one takes no AddEndIf: it governs just the next statement, so
    // nothing may be added between the two. The jumps below rely on the same rule.
    g.AddIfCompare("x", kOpGreater, "0");
    g.AddAssignment("y", "x");
    // Both numbers are drawn before use because the jump to done is added before its label.
    const int32_t again = g.NewLabel();
    const int32_t done = g.NewLabel();
    g.AddLabel(again);
    // Both operands are compound, so the remainder must group them as (n + 3) and (N * 2). From n
    // = 0 the loop gives 3, 6 and 9 modulo 16; 9 is not below 8, so it ends after three passes.
    g.AddAssignment("n", g.ModText("n + 3", "N * 2"));
    g.AddIf("n == 0");
    g.AddGoto(done);
    g.AddIfCompare("n", kOpLess, "N");
    g.AddGoto(again);
    g.AddLabel(done);
    g.AddCall("Work", {});
    // A C string literal cannot contain a raw line end, so the commas, brackets and signs inside
    // the quotes must not serve as places to break the line.
    g.AddCall("printf", {"\"a literal that is long enough to pass the end of the line, with commas, (brackets) and "
                         "pluses + minuses - to be kept whole: %d %f\\n\"",
                         "n", "x"});
    g.AddAssignment("x",
                    "V[0] * V[1] + V[2] * V[3] - V[4] / V[5] + W[0][0] * W[1][1] - W[2][2] / W[3][3] + x * y "
                    "+ 1.5E-3f * p[0] + V[6] * V[7] * V[8] * V[9] - x / y");
    // Here and in the next statement the line can be broken around a factor, but += and -= must
    // stay in one piece to remain valid C.
    g.AddExpression(
        "x += V[10] * V[11] * V[12] * V[13] * V[14] * V[15] * V[16] * V[17] * V[18] * V[19] * V[20] * "
        "V[21]");
    g.AddExpression("p[0] -= V[10] * V[11] * V[12] * V[13] * V[14] * V[15] * V[16] * V[17] * V[18] * V[19] * V[20]");
    g.AddDeallocate("V", false);
    g.AddDeallocate("W", false);
    g.AddDeallocate("p", false);
    g.AddEndMainPart();

    ConfigBlock(g, "statements.hop", "Work", false);
    g.AddStartPart("Work", 0);
    g.AddEndPart();
}

// Returns its operator so that the call can be nested in FormatText. The result has the input type
// even for an output operator, so code that needs output attributes keeps its own pointer, as for
// x and d below.
COperatorInput* Formatted(COperatorInput* op, int code, int width, int decimals) {
    op->NewFormatAttribute(code, width, decimals);
    return op;
}

// Writes one array through its title, its loops in output order and the
// element statement, then an empty line, as the output-program model does.
void OutputArray(CodeGenerator& g, int32_t unit, COperatorOutput* op, const std::string& name,
                 const BoundsList& domainOrder, const BoundsList& outputOrder) {
    g.AddOutputString(unit, g.FormatText(op));
    OpenLoops(g, outputOrder);
    g.AddOutputArray(unit, name, op, domainOrder, outputOrder);
    CloseLoops(g, outputOrder);
    g.AddOutputString(unit, "");
}

}  // namespace

// The quote and the backslash must be escaped when the name becomes a C literal; the percent signs
// here and in the next name must not be read as a conversion.
const char* const kInputFileName = "in\"put\\50%.dat";
const char* const kOutputFileName = "out 100%.txt";
// Must follow the order of the reads in BuildInputOutputProgram: N, X, D and L on a line each,
// then two rows of three values for A and four values for K.
const char* const kInputData = "7\n2.75\n1.25e3\n1\n1 2 3\n4 5 6\n10 20 30 40\n";

void BuildInputOutputProgram(CodeGenerator& g, OperatorModel& model) {
    FileHead(g, "inout.hop");
    g.AddStartMainPart("main");
    Declare(g, kTypeCodeInteger, {"N", "L", "i", "j", "k"});
    Declare(g, kTypeCodeReal, {"X"});
    Declare(g, kTypeCodeDouble, {"D"});
    const BoundsList rows = {Bounds("i", 1, 2), Bounds("j", 1, 3)};
    const BoundsList counts = {Bounds("i", 0, 3)};
    const BoundsList blocks = {Bounds("k", 1, 2), Bounds("i", 1, 2), Bounds("j", 1, 3)};
    g.AddVariable(kTypeCodeReal, "A", kStorageChosen, "", false, rows);
    g.AddVariable(kTypeCodeInteger, "K", kStorageChosen, "", false, counts);
    g.AddVariable(kTypeCodeReal, "B", kStorageChosen, "", false, blocks);

    // Scalars read with conversions of their own types, whatever the letter.
    g.AddOpenFileRead(8, kInputFileName);
    g.AddInputScalar(8, "&N", g.FormatText(Formatted(model.Input("N", kTypeInteger), kFormatI, 5, 0)));
    // X is a single-precision real read with a D format. In the scanf family a double conversion
    // would store past the end of a float, so the type has to decide.
    g.AddInputScalar(8, "&X", g.FormatText(Formatted(model.Input("X", kTypeReal), kFormatD, 15, 8)));
    g.AddInputScalar(8, "&D", g.FormatText(Formatted(model.Input("D", kTypeDouble), kFormatE, 15, 8)));
    g.AddInputScalar(8, "&L", g.FormatText(Formatted(model.Input("L", kTypeLogical), kFormatI, 1, 0)));
    const std::string realFormat = g.FormatText(Formatted(model.Input("A", kTypeReal, true), kFormatF, 8, 2));
    OpenLoops(g, rows);
    g.AddInputArray(8, "A", realFormat, rows);
    CloseLoops(g, rows);
    const std::string integerFormat = g.FormatText(Formatted(model.Input("K", kTypeInteger, true), kFormatI, 5, 0));
    OpenLoops(g, counts);
    g.AddInputArray(8, "K", integerFormat, counts);
    CloseLoops(g, counts);
    g.AddCloseFile(8);

    OpenLoops(g, blocks);
    // Each value spells its own indexes, for example 213 for k = 2, i = 1, j = 3, so a wrong
    // element or order shows in the output.
    g.AddAssignment("B[k-1][i-1][j-1]", "k * 100 + i * 10 + j");
    CloseLoops(g, blocks);

    // Scalars on the standard output, with texts, new lines and tabs.
    g.AddOutputScalar(0, "N", g.FormatText(Formatted(model.Output("N", kTypeInteger), kFormatI, 5, 0)));
    COperatorOutput* x = model.Output("X", kTypeReal);
    x->NewStrAttribute(1);
    g.AddOutputScalar(0, "X", g.FormatText(Formatted(x, kFormatF, 10, 3)));
    COperatorOutput* d = model.Output("D", kTypeDouble);
    d->NewStringAttribute("Dee \"q\" 100%");
    Formatted(d, kFormatE, 12, 4);
    d->NewTabAttribute(1);
    g.AddOutputScalar(0, "D", g.FormatText(d));
    // Here and in the next line the format letter does not fit the type. In printf a conversion
    // that disagrees with its argument is undefined, so the type must be taken into account.
    g.AddOutputScalar(0, "L", g.FormatText(Formatted(model.Output("L", kTypeLogical), kFormatF, 8, 2)));
    g.AddOutputScalar(0, "X", g.FormatText(Formatted(model.Output("X", kTypeReal), kFormatI, 6, 0)));

    // Arrays into a file: with their headers, rows broken after so many
    // values, and in another index order.
    g.AddOpenFileWrite(9, kOutputFileName);
    const auto array = [&model](const std::string& name, ValueType type, int code, int width, int decimals, bool all) {
        COperatorOutput* op = model.Output(name, type, true);
        if (all)
            op->SetAll();
        Formatted(op, code, width, decimals);
        return op;
    };
    OutputArray(g, 9, array("A", kTypeReal, kFormatF, 8, 2, true), "A", rows, rows);
    // Wide fields make the rows long: four values of K at width 30 take 120 columns, as do three
    // values of B at width 40.
    OutputArray(g, 9, array("K", kTypeInteger, kFormatI, 30, 0, false), "K", counts, counts);
    OutputArray(g, 9, array("B", kTypeReal, kFormatF, 40, 1, true), "B", blocks, blocks);
    // The subscripts keep the order i, j while j becomes the outer loop, so the A read from
    // kInputData comes out as 1, 4, 2, 5, 3, 6.
    OutputArray(g, 9, array("A", kTypeReal, kFormatF, 6, 1, false), "A", rows, {rows[1], rows[0]});
    g.AddCloseFile(9);
    g.AddEndMainPart();
}

// Relies on the input and output program staying the last entry of the list.
const GoldenProgram& InputOutputProgram() { return GoldenPrograms().back(); }

std::string GenerateText(const GoldenProgram& program) {
    // The model outlives the generator, which reads its operators when it writes.
    OperatorModel model;
    CodeGeneratorC generator;
    program.build(generator, model);
    return GeneratedText(generator);
}

// The list is built on the first call and lives until the program ends, so references to its
// entries stay valid.
const std::vector<GoldenProgram>& GoldenPrograms() {
    static const std::vector<GoldenProgram> programs = {
        {"units", BuildUnits},
        {"statements", BuildStatements},
        {"inout", BuildInputOutputProgram},
    };
    return programs;
}
