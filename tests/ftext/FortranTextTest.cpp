// The Fortran generator's text rules: line breaking at column 72, constants,
// operators, extents, declarations, formats and their labels.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FortranTestSupport.h"
#include "model/Formula.h"
#include "model/TypedValue.h"

namespace {

using ftext::Bounds;
using ftext::SymbolicUpper;
using Lines = std::vector<std::string>;

// The lines that emitters called directly write, outside any unit.
Lines Emitted(const std::function<void(CodeGeneratorF&)>& emit) {
    // A fresh generator for each call means no label, open line or held declaration carries over
    // from one case to the next.
    CodeGeneratorF generator;
    emit(generator);
    return generator.GetLines();
}

// ---- Line breaking ----

struct BreakCase {
    // Also becomes the last part of the test's name through the name generator, where googletest
    // takes letters, digits and underscores and wants no duplicates.
    const char* name;
    std::function<void(CodeGeneratorF&)> emit;
    // Whole lines with their first six columns: six blanks on an initial line, five blanks and a >
    // in column 6 on a continuation.
    Lines expected;
};

// googletest finds this by argument-dependent lookup when it describes a parameter; without it, it
// would dump the bytes of the struct, which say nothing about the case.
void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

class FortranLineBreaking : public ::testing::TestWithParam<BreakCase> {};

TEST_P(FortranLineBreaking, BreaksAfterCommasWithinColumn72) {
    const Lines lines = Emitted(GetParam().emit);
    // A mismatch does not stop the test, so the loop below still runs. It checks the limit on its
    // own, so an expected list that was itself written too long would not pass unnoticed.
    EXPECT_EQ(lines, GetParam().expected);
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 72u) << line;
}

// A full line's worth of text: columns 7 to 72 hold 72 - 6 = 66 characters, on an initial line and
// on a continuation alike.
const std::string k66(66, 'A');

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FortranLineBreaking,
    ::testing::Values(
        BreakCase{"Exactly72StaysOnOneLine",
                  [](CodeGeneratorF& g) { g.EmitExpression("X = F(" + std::string(57, 'B') + ",C)"); },
                  {"      X = F(" + std::string(57, 'B') + ",C)"}},
        BreakCase{"Column73BreaksAfterTheLastCommaThatFits",
                  [](CodeGeneratorF& g) { g.EmitExpression("X = F(" + std::string(57, 'B') + ",CD)"); },
                  {"      X = F(" + std::string(57, 'B') + ",", "     >CD)"}},
        BreakCase{"NoCommaCutsHardAtColumn72",
                  [](CodeGeneratorF& g) { g.EmitExpression(std::string(150, 'A')); },
                  {"      " + k66, "     >" + k66, "     >" + std::string(18, 'A')}},
        BreakCase{"NoCommaPrefersTheEndOfAName",
                  [](CodeGeneratorF& g) { g.EmitExpression("X = " + std::string(40, 'B') + "*" + std::string(40, 'C')); },
                  {"      X = " + std::string(40, 'B') + "*", "     >" + std::string(40, 'C')}},
        BreakCase{"NoCommaKeepsANumberWhole",
                  [](CodeGeneratorF& g) { g.EmitExpression("X = " + std::string(55, 'B') + "*1.0E+20*C"); },
                  {"      X = " + std::string(55, 'B') + "*", "     >1.0E+20*C"}},
        BreakCase{"FullLineStartsTheNextPieceOnAContinuation",
                  [](CodeGeneratorF& g) { g.EmitCall(std::string(60, 'P'), {"A1", "B1"}); },
                  {"      CALL " + std::string(60, 'P'), "     >(A1,B1)"}},
        BreakCase{"CommasInsideACharacterConstantDoNotBreak",
                  [](CodeGeneratorF& g) {
                      // With its six blanks the statement takes 83 columns. The comma inside the
                      // constant is at column 51 and would fit, but a break there would split the
                      // constant, so the break comes after the comma behind A, at column 19. The
                      // constant then fills its continuation to column 70.
                      g.EmitExpression("WRITE(6,*) A,'" + std::string(30, 'x') + ", " + std::string(30, 'y') + "'");
                  },
                  {"      WRITE(6,*) A,", "     >'" + std::string(30, 'x') + ", " + std::string(30, 'y') + "'"}},
        BreakCase{"ALongConstantContinuesExactlyAtColumn72",
                  [](CodeGeneratorF& g) { g.EmitExpression("'" + std::string(70, 'q') + "'"); },
                  {"      '" + std::string(65, 'q'), "     >" + std::string(5, 'q') + "'"}}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

// ---- Text operations ----

struct TextCase {
    // Computed while the table is built, so a failure shows the two texts but not the call that
    // made them.
    std::string actual;
    std::string expected;
};
// clang-format on

TEST(FortranText, ConstantsOperatorsExtentsAndTypes) {
    // Const, because the calls below answer text and write no lines.
    const CodeGeneratorF g;
    // Runs from L to 10, so its extent is 10 - L + 1, expected with the numbers folded as
    // (11-(L)). The parentheses keep the value right when the text is itself a sum or difference:
    // A-1 must give 11-(A-1).
    IndexBounds symbolicLower = Bounds("I", 1, 10);
    symbolicLower.SetLowerText("L");
    symbolicLower.SetUpper(10);
    // Whole reals keep a decimal point, since a bare 3 would be an INTEGER in Fortran, and doubles
    // carry a D exponent, since 3.0 alone is single precision. Extents fold upper - lower + 1: 0
    // to N gives N+1 and 2 to N gives N-1. Codes with no Fortran text get a marker rather than an
    // empty string. The size of no bounds at all is empty text, not 1.
    const std::vector<TextCase> cases{
        {g.ConstantText(TypedValue(3.0f)), "3.0"},
        {g.ConstantText(TypedValue(2.5f)), "2.5"},
        {g.ConstantText(TypedValue(1e20f)), "1.0E+20"},
        {g.ConstantText(TypedValue(-4.0f)), "-4.0"},
        {g.ConstantText(TypedValue(3.0)), "3.0D0"},
        {g.ConstantText(TypedValue(0.5)), "0.5D0"},
        {g.ConstantText(TypedValue(2.5e-30)), "2.5D-30"},
        {g.ConstantText(TypedValue(1e20)), "1.0D+20"},
        {g.ConstantText(TypedValue(int32_t{-7})), "-7"},
        {g.ConstantText(TypedValue::Logical(true)), ".TRUE."},
        {g.ConstantText(TypedValue::Logical(false)), ".FALSE."},
        {g.OperatorText(kOpEqual), ".EQ."},
        {g.OperatorText(kOpLessEqual), ".LE."},
        {g.OperatorText(kOpNot), ".NOT."},
        {g.OperatorText(kOpAdd), ".unsupported_type."},
        {g.ModText("I", "2"), "MOD(I, 2)"},
        {g.TypeName(kTypeCodeDouble), "DOUBLE PRECISION"},
        {g.TypeName(kTypeCodeMPIComm), "INTEGER"},
        {g.TypeName(kTypeCodeFile), "?unsupported_type?"},
        {g.TypeName(static_cast<TypeCode>(42)), "?unsupported_type?"},
        {g.ExtentText(SymbolicUpper("I", 0, "N")), "(N+1)"},
        {g.ExtentText(SymbolicUpper("I", 2, "N")), "(N-1)"},
        {g.ExtentText(symbolicLower), "(11-(L))"},
        {g.SizeText({Bounds("I", 1, 10), Bounds("J", 0, 4)}), "(10)*(5)"},
        {g.SizeText({}), ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// ---- Units and declarations ----

TEST(FortranUnits, HeadsDeclarationsAndEnds) {
    // A numeric upper bound with a textual lower one, which a declaration has to write as L:20. A
    // lower bound of 1 is left out, as it is Fortran's default: 1 to 10 is written as 10.
    IndexBounds lowerL = Bounds("K", 1, 20);
    lowerL.SetLowerText("L");
    lowerL.SetUpper(20);
    const Lines lines = Emitted([&](CodeGeneratorF& g) {
        // Called before a unit is open, so it lands above the SUBROUTINE line; the same call after
        // EmitStartPart lands inside the unit.
        g.EmitInclude("mpif.h");
        g.EmitStartPart("NAME", 0);
        g.EmitInclude("unit.h");
        // Variables are not written where they are emitted. They are gathered by type and come out
        // after the constants and COMMON blocks, so A and B share one REAL statement although STTS
        // was emitted between them.
        g.EmitVariable(kTypeCodeInteger, "I", kStorageChosen, "", false, {});
        g.EmitVariable(kTypeCodeReal, "A", kStorageChosen, "", false, {Bounds("I", 1, 10), Bounds("J", 1, 20)});
        // No bounds are passed, yet the declaration gets the dimension MPI_STATUS_SIZE: in
        // Fortran's mpif.h interface a status is an integer array of that size.
        g.EmitVariable(kTypeCodeMPIStatus, "STTS", kStorageChosen, "", false, {});
        g.EmitVariable(kTypeCodeReal, "B", kStorageChosen, "", false,
                       {Bounds("I", 1, 10), SymbolicUpper("J", 0, "N"), lowerL});
        // Emitted after B, whose bound uses N, yet expected ahead of it: Fortran wants a named
        // constant defined before a declaration refers to it.
        g.EmitConstant("N", "100", kTypeCodeInteger);
        g.EmitCommon("BLK", {"A", "B", "C"});
        // An empty name gives blank COMMON, written without the slashes.
        g.EmitCommon("", {"D"});
        g.EmitEndPart();
    });
    const Lines expected{"      INCLUDE 'mpif.h'",
                         "      SUBROUTINE NAME",
                         "      INCLUDE 'unit.h'",
                         "",
                         "      INTEGER, PARAMETER :: N=100",
                         "      COMMON /BLK/A,B,C",
                         "      COMMON D",
                         "      INTEGER , SAVE :: I",
                         "      REAL , SAVE :: A(10, 20),B(10, 0:N, L:20)",
                         "      INTEGER , SAVE :: STTS(MPI_STATUS_SIZE)",
                         "",
                         "      RETURN",
                         "      END"};
    EXPECT_EQ(lines, expected);
}

TEST(FortranUnits, TemporaryArraysAloneInTheirSlotsShareNothing) {
    // The Add calls queue operators for a whole part instead of writing lines at once, so the text
    // has to come from a full generation run. Neither array is released before the part ends; both
    // are in use together and cannot overlay each other.
    CodeGeneratorF g;
    g.AddStartPart("T", 0);
    g.AddAllocateTempArray(kTypeCodeReal, "T1", {Bounds("I", 1, 10)});
    g.AddAllocateTempArray(kTypeCodeReal, "T2", {Bounds("I", 1, 10)});
    g.AddEndPart();
    const std::string text = ftext::GeneratedText(g);
    // The line end belongs to the search text: it shows that the two arrays stand in one statement
    // with nothing after them.
    EXPECT_NE(text.find("      REAL , SAVE :: T1(10),T2(10)\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("EQUIVALENCE"), std::string::npos) << text;
}

// ---- Statements ----

TEST(FortranStatements, ConditionsLabelsAndJumps) {
    const Lines lines = Emitted([](CodeGeneratorF& g) {
        // Leaves its line open, so the GOTO emitted next completes it as one logical IF. The last
        // argument negates the condition, and the parentheses make .NOT. cover all of it, whatever
        // expression the text holds.
        g.EmitIf("FLAG", kRelationNone, "", true);
        g.EmitGoto(7);
        g.EmitIfThen("A", kOpGreater, "B", false);
        // Labels are set flush right in columns 1 to 5, which puts the statement at column 7.
        g.EmitLabel(100);
        // Six digits do not fit Fortran's five label columns, so a marker text takes the number's
        // place. The negative label in the GOTO below gets the same marker.
        g.EmitLabel(100000);
        g.EmitGoto(-1);
        g.EmitEndIf();
        // An empty step is left out of the DO statement, which then counts by 1; the J loop shows
        // a step that is written.
        g.EmitFor("I", SymbolicUpper("I", 1, "N"), "");
        g.EmitFor("J", Bounds("J", 0, 9), "3");
        g.EmitEndFor();
        // Without arguments the parentheses are dropped too.
        g.EmitCall("Q", {});
    });
    const Lines expected{"      IF (.NOT.(FLAG)) GOTO 7",
                         "      IF (A .GT. B) THEN",
                         "  100 CONTINUE",
                         "Number_too_long CONTINUE",
                         "      GOTO Number_too_long",
                         "      END IF",
                         "      DO I = 1, N",
                         "      DO J = 0, 9, 3",
                         "      ENDDO",
                         "      CALL Q"};
    EXPECT_EQ(lines, expected);
}

// ---- Formats ----

struct FormatCase {
    // Follows the suite's name in the test's name, so it must be a unique identifier.
    const char* name;
    // Builds the operator in the model and answers it.
    std::function<COperatorInput*(ftext::OperatorModel&)> make;
    // For an output, the text that goes between the parentheses of FORMAT; for an input, the name
    // of the reading routine.
    std::string expected;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class FortranFormatText : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FortranFormatText, FollowsTheAttributesInSourceOrder) {
    ftext::OperatorModel model;
    CodeGeneratorF generator;
    // The model stays in scope while the generator reads the operator it made. Output operators
    // can be passed here as well, since a COperatorOutput pointer converts to a COperatorInput
    // pointer.
    EXPECT_EQ(generator.FormatText(GetParam().make(model)), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FortranFormatText,
    ::testing::Values(
        FormatCase{"Scalar",
                   [](ftext::OperatorModel& m) {
                       // The 1X puts a blank in the first column, which Fortran printing by
                       // tradition takes as carriage control and does not show.
                       return m.Output("X", kTypeReal, kFormatF, 10, 3);
                   },
                   "1X,'X=',F10.3"},
        FormatCase{"NewLinesBeforeTheFormat",
                   [](ftext::OperatorModel& m) {
                       COperatorOutput* op = m.Output("X", kTypeReal);
                       // Two new lines become two slashes. Each slash ends a record, so 1X is
                       // written again for the record that carries the value. The format is added
                       // afterwards, and that order is what puts the slashes in front.
                       op->NewStrAttribute(2);
                       op->NewFormatAttribute(kFormatE, 15, 8);
                       return op;
                   },
                   "1X//1X,'X=',E15.8"},
        FormatCase{"TextTabAndGapAfterTheFormat",
                   [](ftext::OperatorModel& m) {
                       // The format is given at creation and so precedes the attributes added
                       // below. Unlike in the scalar case, no 'X=' is expected here.
                       COperatorOutput* op = m.Output("X", kTypeDouble, kFormatD, 20, 12);
                       op->NewGapAttribute(4);
                       // The apostrophe is doubled in the result, because a single one would end
                       // the Fortran character constant.
                       op->NewStringAttribute("Don't");
                       op->NewTabAttribute(40);
                       return op;
                   },
                   "1X,D20.12,T4,'Don''t',T40"},
        FormatCase{"ArrayOutputHasOnlyItsName",
                   [](ftext::OperatorModel& m) {
                       // The last argument makes X an array. No edit descriptor follows the name,
                       // since how many values go on a line depends on loop bounds that this call
                       // does not have; EmitOutputArray works that out.
                       return m.Output("X", kTypeReal, kFormatF, 10, 3, true);
                   },
                   "1X,'X='"},
        // Input names the routine that reads a value of the variable's type,
        // whatever the format says.
        FormatCase{"ScalarInputNamesTheReaderOfItsType",
                   [](ftext::OperatorModel& m) {
                       return m.Input("X", kTypeReal, kFormatE, 15, 8);
                   },
                   "VXRDR"},
        FormatCase{"ArrayInputNamesTheReaderOfItsType",
                   [](ftext::OperatorModel& m) {
                       return m.Input("X", kTypeReal, kFormatE, 10, 3, true);
                   },
                   "VXRDR"},
        FormatCase{"DoubleInputNamesItsReader",
                   [](ftext::OperatorModel& m) { return m.Input("X", kTypeDouble, kFormatD, 100, 40, true); },
                   "VXRDD"},
        FormatCase{"IntegerInputNamesItsReader",
                   [](ftext::OperatorModel& m) { return m.Input("N", kTypeInteger, kFormatF, 8, 2); },
                   "VXRDI"},
        // TAB and GAP of 0 move nothing; T0 is no edit descriptor.
        FormatCase{"TabAndGapOfZeroWriteNothing",
                   [](ftext::OperatorModel& m) {
                       COperatorOutput* op = m.Output("X", kTypeReal, kFormatF, 10, 3);
                       op->NewTabAttribute(0);
                       op->NewGapAttribute(0);
                       return op;
                   },
                   "1X,'X=',F10.3"},
        FormatCase{"LogicalIsWrittenWithL",
                   [](ftext::OperatorModel& m) {
                       // Fortran's L descriptor takes a width alone, so D15.8 keeps its 15 and
                       // loses its 8.
                       return m.Output("L", kTypeLogical, kFormatD, 15, 8);
                   },
                   "1X,'L=',L15"},
        FormatCase{"IntegerIsWrittenWithI",
                   [](ftext::OperatorModel& m) {
                       // The type of the variable wins over the letter asked for: F8.2 on an
                       // integer keeps the width and becomes I8.
                       return m.Output("N", kTypeInteger, kFormatF, 8, 2);
                   },
                   "1X,'N=',I8"},
        FormatCase{"RealInAnIntegerWidth",
                   [](ftext::OperatorModel& m) {
                       // The reverse case: a real cannot be written with I, and F needs a count of
                       // decimals, so I6 becomes F6.0.
                       return m.Output("X", kTypeReal, kFormatI, 6, 0);
                   },
                   "1X,'X=',F6.0"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

struct ArrayCase {
    const char* name;
    // Loops from the outermost in; the last one varies fastest and its values fill the lines.
    BoundsList outputOrder;
    // Puts a heading with the array's name and ranges before the values.
    bool all;
    std::string statement;
    // Lines hold eight F10.3 values: 12 values give one full line and 4F10.3, 16 give two full
    // lines and no rest, and 0 to 8 is nine values, whose last needs no repeat count. Formats of
    // more dimensions are wrapped in parentheses of their own. When values remain at the end of a
    // format, Fortran goes back to the last group at the outer level, so the wrapping makes the
    // heading repeat for each I.
    std::string format;
};
// clang-format on

void PrintTo(const ArrayCase& c, std::ostream* out) { *out << c.name; }

class FortranArrayOutput : public ::testing::TestWithParam<ArrayCase> {};

TEST_P(FortranArrayOutput, WritesImpliedLoopsAndItsFormat) {
    const ArrayCase& c = GetParam();
    ftext::OperatorModel model;
    COperatorOutput* op = model.Output("X", kTypeReal, kFormatF, 10, 3, true);
    if (c.all)
        op->SetAll();
    const Lines lines = Emitted([&](CodeGeneratorF& g) {
        // Unit 0 stands for the standard output and is written as unit 6.
        g.EmitOutputArray(0, "X", op, c.outputOrder, c.outputOrder);
        // FORMAT statements are held back until the part ends, so without this call the second
        // line checked below would not be there.
        g.EmitEndMainPart();
    });
    // Stops the test here if lines are missing, as the indexing below would otherwise read past
    // the end.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "      WRITE(6,1) " + c.statement);
    EXPECT_EQ(lines[1], "    1 FORMAT (" + c.format + ")");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FortranArrayOutput,
    ::testing::Values(ArrayCase{"OneDimensionWithRemainder", {Bounds("I", 1, 12)}, false, "(X(I), I=1,12)",
                                "1(1X,8F10.3/),1X,4F10.3"},
                      ArrayCase{"WholeLinesOnly", {Bounds("I", 1, 16)}, false, "(X(I), I=1,16)", "2(1X,8F10.3/)"},
                      ArrayCase{"OneValueLeft", {Bounds("I", 0, 8)}, false, "(X(I), I=0,8)", "1(1X,8F10.3/),1X,F10.3"},
                      ArrayCase{"TwoDimensions",
                                {Bounds("I", 1, 4), Bounds("J", 1, 12)},
                                false,
                                "((X(I, J), J=1,12), I=1,4)",
                                "(4(1(1X,8F10.3/),1X,4F10.3/))"},
                      ArrayCase{"TwoDimensionsWithAll",
                                {Bounds("I", 1, 4), Bounds("J", 1, 12)},
                                true,
                                "((X(I, J), J=1,12), I=1,4)",
                                "(1X,'X(I=1..4,J=1..12)='/4(1(1X,8F10.3/),1X,4F10.3/))"},
                      ArrayCase{"ThreeDimensionsWithAll",
                                {Bounds("I", 1, 4), Bounds("J", 1, 10), Bounds("K", 1, 5)},
                                true,
                                "(I,((X(I, J, K), K=1,5), J=1,10), I=1,4)",
                                "(1X,'X(I=',I1,',J=1..10,K=1..5)='/10(1X,5F10.3/))"}),
    [](const ::testing::TestParamInfo<ArrayCase>& info) { return std::string(info.param.name); });

// Input goes through its reading routine and takes no label.
TEST(FortranFormats, LabelsAreSharedWithinAUnitAndUnitZeroWritesToSix) {
    ftext::OperatorModel model;
    COperatorOutput* conditional = model.Output("Z", kTypeReal, kFormatF, 10, 3, true);
    // A conditional output writes the single element Z(I) and no implied loop. Its format still
    // comes from the bounds, 1 to 3 giving 3F10.3.
    model.MakeConditional(conditional);
    const BoundsList dims{Bounds("I", 1, 3)};
    const Lines lines = Emitted([&](CodeGeneratorF& g) {
        g.EmitStartMainPart("M");
        // The same format text twice in one unit takes one label, 1, and one FORMAT statement.
        g.EmitOutputScalar(0, "X", "1X,'X=',F10.3");
        g.EmitOutputScalar(3, "X", "1X,'X=',F10.3");
        // The reading routine receives unit 0 unchanged; the replacement by 6 applies to WRITE.
        g.EmitInputScalar(0, "Y", "VXRDR");
        g.EmitOutputArray(0, "Z", conditional, dims, dims);
        g.EmitEndMainPart();
        g.EmitStartPart("S", 0);
        // The text equals that of label 1 in the main program, but a FORMAT is visible in its own
        // unit alone, so S needs a copy. Numbering runs on across units, which makes it 3.
        g.EmitOutputScalar(0, "X", "1X,'X=',F10.3");
        g.EmitEndPart();
    });
    // In both units the FORMAT statements follow the last executable statement and precede the
    // closing lines, in the order of their labels.
    const Lines expected{"      PROGRAM M",
                         "",
                         "",
                         "      WRITE(6,1) X",
                         "      WRITE(3,1) X",
                         "      CALL VXRDR(0,Y)",
                         "      WRITE(6,2) Z(I)",
                         "    1 FORMAT (1X,'X=',F10.3)",
                         "    2 FORMAT (1X,3F10.3)",
                         "      END",
                         "      SUBROUTINE S",
                         "",
                         "",
                         "      WRITE(6,3) X",
                         "    3 FORMAT (1X,'X=',F10.3)",
                         "      RETURN",
                         "      END"};
    EXPECT_EQ(lines, expected);
}
// clang-format on

}  // namespace
