// Whole Fortran files generated through the factories, compared with golden
// texts under golden/ (a CTest test also has gfortran check each of them).
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "FortranTestSupport.h"
#include "GoldenFile.h"
#include "model/Formula.h"
#include "model/TypedValue.h"

namespace {

using ftext::Bounds;
using ftext::SymbolicUpper;

// Units, declarations, constants, control flow and temporary arrays.
void ProgramUnits(CodeGeneratorF& g, ftext::OperatorModel&) {
    g.AddComment("Generated from units.hop");
    g.AddSpecComment("CONFIG INFORMATION: a directive comment long enough to need a second comment line");
    g.AddStartMainPart("MAINP");
    g.AddConstant("N", "20", kTypeCodeInteger);
    // The typed value carries its own type: 0.5f is a float for a REAL constant, while 1e20 below
    // is a double for a DOUBLE PRECISION one.
    g.AddConstant("EPS", g.ConstantText(TypedValue(0.5f)), kTypeCodeReal);
    g.AddConstant("BIG", g.ConstantText(TypedValue(1e20)), kTypeCodeDouble);
    g.AddConstant("ON", g.ConstantText(TypedValue::Logical(true)), kTypeCodeLogical);
    // INTEGER and REAL declarations alternate from here on, so the golden text also pins the order
    // in which mixed types are written.
    g.AddVariable(kTypeCodeInteger, "I", kStorageChosen, "", false);
    g.AddVariable(kTypeCodeReal, "A", kStorageChosen, "", false, {Bounds("I", 1, 10), Bounds("J", 1, 20)});
    g.AddVariable(kTypeCodeInteger, "J", kStorageChosen, "", false);
    // The upper bound is the constant N, set to 20 above. Fortran needs a named constant defined
    // before a declaration uses it as a bound.
    g.AddVariable(kTypeCodeReal, "B", kStorageChosen, "", false, {SymbolicUpper("I", 0, "N")});
    g.AddVariable(kTypeCodeDouble, "S", kStorageChosen, "", false);
    g.AddVariablePtr(kTypeCodeReal, "W", kStorageChosen, "", false, {Bounds("I", 1, 10), Bounds("J", 1, 20)});
    // Fortran ignores case, so both calls name one function. The type has to be declared in the
    // caller, since implicit typing would make a name starting with F a REAL.
    g.AddExternalFunction("FNORM", {}, kTypeCodeDouble, 0);
    g.AddExternalFunction("fnorm", {}, kTypeCodeDouble, 0);
    g.AddAllocate(kTypeCodeReal, "W", false, {Bounds("I", 1, 10), SymbolicUpper("J", 0, "N")});
    g.AddAssignment("S", g.ConstantText(TypedValue(0.0)));
    // An empty last argument gives no step. The inner loop passes 2, so J takes 1, 3, up to 19,
    // ten values for each I.
    g.AddFor("I", Bounds("I", 1, 10), "");
    g.AddFor("J", Bounds("J", 1, 20), "2");
    g.AddIfThenCompare("A(I, J)", kOpGreater, "EPS", false);
    g.AddAssignment("S", "S+FNORM(A(I, J))");
    g.AddElse();
    g.AddAssignment("A(I, J)", g.ModText("I", "J"));
    g.AddEndIf();
    g.AddEndFor();
    g.AddEndFor();
    // The label is reserved before its place is known: the GOTO uses it first and AddLabel sets it
    // further down. When S is negative the jump passes over both calls, the deallocation and the
    // assignment to B(0).
    const int32_t done = g.NewLabel();
    // This form has no AddEndIf: the condition governs just the statement added next, here the
    // GOTO. AddIfThen and AddIfThenCompare open a block that must be closed.
    g.AddIfCompare("S", kOpLess, g.ConstantText(TypedValue(0.0)));
    g.AddGoto(done);
    g.AddIfThen("ON", true);
    g.AddCall("SUB1", {"A", "S"});
    g.AddEndIf();
    g.AddIf("ON");
    g.AddCall("SUB2", {});
    g.AddIfCompare("I", kOpEqual, "0");
    g.AddDeallocate("W", false);
    g.AddIf("ON .AND. I .GT. 0");
    g.AddAssignment("B(0)", "1.0");
    g.AddLabel(done);
    g.AddFor("I", SymbolicUpper("I", 0, "N"), "");
    // The right side alone is 81 characters, more than the 66 that columns 7 to 72 hold, so the
    // statement has to be continued.
    g.AddAssignment("B(I)", "A(1, 1)*A(2, 2)+A(3, 3)*A(4, 4)+A(5, 5)*A(6, 6)+A(7, 7)*A(8, 8)+A(9, 9)*A(10, 10)");
    g.AddEndFor();
    g.AddEndMainPart();

    // The formal parameters match the call in MAINP: X has the type and bounds of A, and T is
    // double precision like S.
    g.AddStartPart("SUB1", 0);
    g.AddFormalVariable(kTypeCodeReal, "X", {Bounds("I", 1, 10), Bounds("J", 1, 20)}, 1);
    g.AddFormalVariable(kTypeCodeDouble, "T", {}, 2);
    // T1 takes 200 REAL elements and T3 ten INTEGER ones. Both are released before T2, T4 and T5
    // are requested, so the two groups are not in use together. The second group stays allocated
    // until the part ends.
    g.AddAllocateTempArray(kTypeCodeReal, "T1", {Bounds("I", 1, 10), Bounds("J", 1, 20)});
    g.AddAllocateTempArray(kTypeCodeInteger, "T3", {Bounds("I", 1, 10)});
    g.AddAssignment("T1(1, 1)", "X(1, 1)");
    g.AddAssignment("T3(1)", "2");
    g.AddDeallocateTempArray("T1");
    g.AddDeallocateTempArray("T3");
    g.AddAllocateTempArray(kTypeCodeReal, "T2", {Bounds("I", 1, 5)});
    g.AddAllocateTempArray(kTypeCodeDouble, "T4", {Bounds("I", 1, 30)});
    g.AddAllocateTempArray(kTypeCodeReal, "T5", {Bounds("I", 1, 3)});
    g.AddAssignment("T2(1)", "T4(1)");
    g.AddAssignment("T", "T+T5(1)");
    g.AddEndPart();

    g.AddStartFunction("FNORM", kTypeCodeDouble, 0);
    g.AddFormalVariable(kTypeCodeReal, "V", {}, 1);
    // A Fortran function returns its result by assignment to its own name. Converting V before the
    // product keeps the multiplication in double precision.
    g.AddAssignment("FNORM", "DBLE(V)*DBLE(V)");
    g.AddEndFunction("FNORM");

    g.AddStartPart("SUB2", 0);
    g.AddComment("a part without parameters");
    g.AddEndPart();
}

// Files, scalar and array input and output with their FORMAT statements.
void InputOutput(CodeGeneratorF& g, ftext::OperatorModel& model) {
    // The shapes give 12, 48 and 800 elements, so one, two and three dimensions are covered.
    const BoundsList row{Bounds("I", 1, 12)};
    const BoundsList matrix{Bounds("I", 1, 4), Bounds("J", 1, 12)};
    const BoundsList cube{Bounds("I", 1, 4), Bounds("J", 1, 10), Bounds("K", 1, 20)};

    g.AddStartMainPart("IOP");
    g.AddVariable(kTypeCodeInteger, "N", kStorageChosen, "", false);
    g.AddVariable(kTypeCodeReal, "X", kStorageChosen, "", false);
    g.AddVariable(kTypeCodeLogical, "L", kStorageChosen, "", false);
    g.AddVariable(kTypeCodeReal, "Y", kStorageChosen, "", false, row);
    g.AddVariable(kTypeCodeReal, "Z", kStorageChosen, "", false, matrix);
    g.AddVariable(kTypeCodeDouble, "W", kStorageChosen, "", false, cube);
    g.AddVariable(kTypeCodeInteger, "I", kStorageChosen, "", false);
    g.AddVariable(kTypeCodeInteger, "J", kStorageChosen, "", false);
    g.AddVariable(kTypeCodeInteger, "K", kStorageChosen, "", false);

    COperatorInput* readN = model.Input("N", kTypeInteger, kFormatI, 5, 0);
    COperatorInput* readX = model.Input("X", kTypeReal, kFormatE, 15, 8);
    COperatorInput* readZ = model.Input("Z", kTypeReal, kFormatF, 8, 2, true);
    g.AddOpenFileRead(1, "velix.dat");
    g.AddInputScalar(1, "N", g.FormatText(readN));
    g.AddInputScalar(1, "X", g.FormatText(readX));
    g.AddInputArray(1, "Z", g.FormatText(readZ), matrix);
    g.AddCloseFile(1);

    COperatorOutput* writeX = model.Output("X", kTypeReal, kFormatF, 10, 3);
    COperatorOutput* writeN = model.Output("N", kTypeInteger);
    writeN->NewStrAttribute(1);
    // An apostrophe inside a Fortran character constant must be doubled. The file name opened on
    // unit 2 below holds one as well.
    writeN->NewStringAttribute("It's N, the count");
    writeN->NewTabAttribute(30);
    writeN->NewFormatAttribute(kFormatI, 5, 0);
    COperatorOutput* writeL = model.Output("L", kTypeLogical, kFormatD, 15, 8);
    COperatorOutput* writeY = model.Output("Y", kTypeReal, kFormatF, 10, 3, true);
    COperatorOutput* writeZ = model.Output("Z", kTypeReal, kFormatF, 10, 3, true);
    // SetAll changes the layout of an array's output. W is put out once with it and once without,
    // in the same format.
    writeZ->SetAll();
    COperatorOutput* writeW = model.Output("W", kTypeDouble, kFormatE, 12, 4, true);
    writeW->SetAll();
    COperatorOutput* writeWPlain = model.Output("W", kTypeDouble, kFormatE, 12, 4, true);
    COperatorOutput* writeZPart = model.Output("Z", kTypeReal, kFormatF, 10, 3, true);
    model.MakeConditional(writeZPart);

    g.AddOpenFileWrite(2, "result's.txt");
    // Unit 0 is standard output and unit 2 the file just opened. Both statements use the same
    // format text.
    g.AddOutputScalar(0, "X", g.FormatText(writeX));
    g.AddOutputScalar(2, "X", g.FormatText(writeX));
    g.AddOutputScalar(0, "N", g.FormatText(writeN));
    g.AddOutputScalar(0, "L", g.FormatText(writeL));
    g.AddOutputString(0, "1X,'Arrays'");
    g.AddOutputArray(0, "Y", writeY, row, row);
    g.AddOutputArray(2, "Z", writeZ, matrix, matrix);
    g.AddOutputArray(0, "W", writeW, cube, cube);
    // The first list keeps the array's own order of dimensions, while the second gives the same
    // bounds reversed, as K, J, I.
    g.AddOutputArray(0, "W", writeWPlain, cube, {cube[2], cube[1], cube[0]});
    g.AddFor("I", matrix[0], "");
    g.AddFor("J", matrix[1], "");
    // The condition applies to the array output added next, so nothing may come between them. That
    // output uses the operator made conditional above and stands inside both loops.
    g.AddIfCompare("Z(I, J)", kOpGreater, "0.0");
    g.AddOutputArray(0, "Z", writeZPart, matrix, matrix);
    g.AddEndFor();
    g.AddEndFor();
    g.AddCloseFile(2);
    g.AddCall("REPORT", {"X"});
    g.AddEndMainPart();

    // The same format text in the next unit gets a FORMAT statement of its own.
    g.AddStartPart("REPORT", 0);
    g.AddFormalVariable(kTypeCodeReal, "X", {}, 1);
    // Statement labels are local to a program unit in Fortran, so REPORT cannot refer to a FORMAT
    // statement standing in IOP.
    g.AddOutputScalar(0, "X", g.FormatText(writeX));
    g.AddEndPart();
}

// Statements and declarations that need continuation lines.
void LongLines(CodeGeneratorF& g, ftext::OperatorModel& model) {
    g.AddStartPart("LONGLN", 0);
    TextList arguments;
    for (const char* name : {"ALPHA", "BETA", "GAMMA", "DELTA", "EPSILON", "ZETA", "ETA", "THETA", "IOTA", "KAPPA",
                             "LAMBDA", "MU", "NU", "XI", "OMICRON", "PI", "RHO", "SIGMA"}) {
        // One loop fills both the formal parameters and the argument list, so the heading of
        // LONGLN and the CALL below each carry the same 18 names.
        g.AddFormalVariable(kTypeCodeReal, name, {}, 1);
        arguments.push_back(name);
    }
    for (int i = 1; i <= 30; ++i)
        g.AddVariable(kTypeCodeReal, "LOCAL" + std::to_string(i), kStorageChosen, "", false,
                      {Bounds("I", 1, 100), Bounds("J", 0, 50)});
    g.AddCall("OTHER", arguments);
    // Exactly 72 columns, then one more.
    g.AddAssignment("ALPHA", "BETA+GAMMA+DELTA+EPSILON+ZETA+ETA+THETA+IOTA+KAPPA+MU+NU+X");
    // Six blank columns, ALPHA, an equals sign between two blanks and 58 characters make 72.
    // Ending in X1 makes it 73, the shortest statement that needs a second line.
    g.AddAssignment("ALPHA", "BETA+GAMMA+DELTA+EPSILON+ZETA+ETA+THETA+IOTA+KAPPA+MU+NU+X1");
    // No comma at all: cut where a name ends.
    g.AddAssignment("ALPHA",
                    "BETA*GAMMA*DELTA*EPSILON*ZETA*ETA*THETA*IOTA*KAPPA*LAMBDA*MU*NU*XI*OMICRON*PI*RHO*"
                    "SIGMA*BETA*GAMMA*DELTA*EPSILON*ZETA*ETA*THETA*IOTA*KAPPA*LAMBDA");
    // The condition has commas between its arguments, unlike the product above, which offers only
    // operators and name ends as places to break.
    g.AddIfThenCompare("MAX(ALPHA, BETA, GAMMA, DELTA, EPSILON, ZETA, ETA, THETA, IOTA, KAPPA)", kOpGreaterEqual,
                       "MIN(LAMBDA, MU, NU, XI, OMICRON, PI, RHO, SIGMA)", false);
    g.AddAssignment("ALPHA", "0.0");
    g.AddEndIf();
    // Commas inside a character constant never break a line.
    COperatorOutput* text = model.Output("ALPHA", kTypeReal);
    text->NewStringAttribute("Values, as computed, of the first coefficient, in units of one, are:");
    text->NewFormatAttribute(kFormatE, 15, 8);
    g.AddOutputScalar(0, "ALPHA", g.FormatText(text));
    COperatorOutput* longText = model.Output("BETA", kTypeReal);
    // A run of 150 equal letters offers neither a comma nor the end of a name. With 66 columns to
    // a line, the constant must spread over at least three lines.
    longText->NewStringAttribute(std::string(150, 'x'));
    longText->NewFormatAttribute(kFormatE, 15, 8);
    g.AddOutputScalar(0, "BETA", g.FormatText(longText));
    // The path is 73 characters long, so the file name alone overflows a line.
    g.AddOpenFileWrite(3, "/a/rather/long/folder/name/for/the/results/of/this/calculation/values.txt");
    g.AddCloseFile(3);
    g.AddEndPart();
}

// The name serves both as the test's suffix and as the golden file's base name: program_units is
// compared with program_units.f. Renaming a case means renaming its file.
struct GoldenCase {
    const char* name;
    std::function<void(CodeGeneratorF&, ftext::OperatorModel&)> build;
};

// GoogleTest finds this function by argument lookup and prints the case by name. Otherwise it
// would dump the bytes of the struct.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

class FortranGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(FortranGolden, MatchesGoldenTextWithinColumn72) {
    // Each case gets its own model and generator, so labels and declarations do not carry over.
    // The model stays alive while the builder uses the operators it handed out.
    ftext::OperatorModel model;
    CodeGeneratorF generator;
    GetParam().build(generator, model);
    const std::string text = ftext::GeneratedText(generator);
    EXPECT_TRUE(golden::MatchesGolden(text, std::string("ftext/golden/") + GetParam().name + ".f"));
    // Comparing with an empty list, rather than testing a flag, makes a failure print the lines
    // that are too long. The check runs even if the golden text differs.
    EXPECT_EQ(ftext::LongLines(text), std::vector<std::string>());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, FortranGolden,
                         ::testing::Values(GoldenCase{"program_units", ProgramUnits},
                                           GoldenCase{"input_output", InputOutput},
                                           GoldenCase{"long_lines", LongLines}),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
// clang-format on
