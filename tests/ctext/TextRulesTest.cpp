// The C text rules: line breaking at 120 columns between tokens only,
// escapes of source texts, and the answers of the text operations.
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CTextSupport.h"
#include "CaseNames.h"
#include "TestModel.h"
#include "codegen/CLexical.h"
#include "codegen/GeneratedText.h"
#include "model/Formula.h"
#include "model/TypedValue.h"

namespace {

std::string Repeat(char c, size_t count) { return std::string(count, c); }

// ---- Line breaking ----

struct BreakCase {
    // Names the case in a failure message; it has no part in the comparison.
    const char* what;
    // Text already on the open line before the first piece arrives; it counts towards the columns.
    std::string start;
    // Given to the line one by one. The end of a piece is a possible break, unless a literal or a
    // name runs on into the next piece.
    std::vector<std::string> pieces;
    // Continuation lines are indented by one tab more than this: depth 0 gives one tab, depth 1
    // gives two.
    int depth;
    Lines expected;  // the completed lines, the open line last
};

// GoogleTest finds this overload by the argument's type and prints the case by its description.
void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.what; }

class LineBreaking : public ::testing::TestWithParam<BreakCase> {};

// A break keeps the operator on the old line and the blank after it on the new one: 4+50+3+63+1 is
// 121 columns, so the first line ends in " +" and the next begins with a tab and a blank. When no
// break is possible the line runs over, as with 115 a's followed by "bbbbbbbb+c;", where the name
// crosses from one piece into the next.
TEST_P(LineBreaking, BreaksAtTheLastBreakCharacterBetweenTokens) {
    TestGeneratorC g;
    EXPECT_EQ(g.Compose(GetParam().start, GetParam().pieces, GetParam().depth), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreaking,
    ::testing::Values(
        BreakCase{"120 columns stay on one line", "", {"x = " + Repeat('a', 111) + " + b;"}, 0,
                  {"x = " + Repeat('a', 111) + " + b;"}},
        BreakCase{"121 columns break after the last break character within 120",
                  "",
                  {"x = " + Repeat('a', 50) + " + " + Repeat('b', 63) + ";"},
                  0,
                  {"x = " + Repeat('a', 50) + " +", "\t " + Repeat('b', 63) + ";"}},
        BreakCase{"a piece after 110 columns starts a continuation line", Repeat('a', 109) + ",", {"bb,cc,dd,ee,ff"}, 0,
                  {Repeat('a', 109) + ",", "\tbb,cc,dd,ee,ff"}},
        BreakCase{"a piece without break characters stands alone",
                  "\t",
                  {Repeat('a', 200), ";"},
                  1,
                  {"\t", "\t\t" + Repeat('a', 200), "\t\t;"}},
        BreakCase{"pieces go on in the continuation line",
                  "",
                  {"x = " + Repeat('a', 50) + " + " + Repeat('b', 64), " + c", " + d;"},
                  0,
                  {"x = " + Repeat('a', 50) + " +", "\t " + Repeat('b', 64) + " + c + d;"}},
        BreakCase{"no break inside a string literal",
                  "f(",
                  {"\"" + Repeat('x', 60) + ", " + Repeat('y', 60) + "\"", ", z);"},
                  0,
                  {"f(", "\t\"" + Repeat('x', 60) + ", " + Repeat('y', 60) + "\"", "\t, z);"}},
        BreakCase{"a literal that goes on in the next piece keeps its line",
                  "\tf(\"",
                  {Repeat('a', 100), ", " + Repeat('b', 30) + "\");"},
                  1,
                  {"\tf(\"" + Repeat('a', 100) + ", " + Repeat('b', 30) + "\");"}},
        BreakCase{"no break inside +=", "", {"x(" + Repeat('a', 112) + " += b);"}, 0,
                  {"x(", "\t" + Repeat('a', 112) + " += b);"}},
        BreakCase{"no break inside -=", "", {"x(" + Repeat('a', 112) + " -= b);"}, 0,
                  {"x(", "\t" + Repeat('a', 112) + " -= b);"}},
        BreakCase{"no break inside /=", "", {"x(" + Repeat('a', 112) + " /= b);"}, 0,
                  {"x(", "\t" + Repeat('a', 112) + " /= b);"}},
        BreakCase{"no break inside a number's exponent", "", {"y(" + Repeat('a', 112) + "+1.5E-3);"}, 0,
                  {"y(" + Repeat('a', 112) + "+", "\t1.5E-3);"}},
        BreakCase{"no break inside ->", "", {"p(" + Repeat('a', 113) + "+q->r);"}, 0,
                  {"p(" + Repeat('a', 113) + "+", "\tq->r);"}},
        BreakCase{"no break between pieces inside a name", Repeat('a', 115), {"bbbbbbbb+c;"}, 0,
                  {Repeat('a', 115) + "bbbbbbbb+c;"}},
        BreakCase{"a preprocessor line is never broken",
                  "",
                  {"#define N (" + Repeat('a', 100) + "+" + Repeat('b', 30) + ")"},
                  0,
                  {"#define N (" + Repeat('a', 100) + "+" + Repeat('b', 30) + ")"}}), NumberedCaseName());

TEST(LineBreaking, ANamedConstantStaysOnOneLine) {
    TestGeneratorC g;
    g.AddStartPart("P", 0);
    // At 145 characters the value alone is wider than a line, and its " + " would be a place to
    // break. A line end there would finish the #define early and leave half the value as stray
    // code.
    const std::string value = "(" + Repeat('a', 70) + " + " + Repeat('b', 70) + ")";
    g.AddConstant("LONG", value, kTypeCodeInteger);
    g.AddEndPart();
    // Replayed after the part is closed. The constant was added inside the part, yet its #define
    // is the first line of the result.
    const Lines lines = g.Replay();
    EXPECT_EQ(lines.front(), "#define LONG " + value);
}
// clang-format on

// ---- Escapes of source texts ----

struct EscapeCase {
    const char* text;
    // What EscapeCString gives, for use between the quotes of a plain C literal.
    const char* literal;
    // What EscapeCFormat gives: the same escapes, with % doubled as well so that printf writes it
    // as a character.
    const char* format;
};

void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.text; }

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, KeepTheTextInLiteralsAndFormats) {
    EXPECT_EQ(EscapeCString(GetParam().text), GetParam().literal);
    EXPECT_EQ(EscapeCFormat(GetParam().text), GetParam().format);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Escapes,
                         ::testing::Values(EscapeCase{"plain.dat", "plain.dat", "plain.dat"},
                                           EscapeCase{"say \"hi\"", "say \\\"hi\\\"", "say \\\"hi\\\""},
                                           EscapeCase{"C:\\dir\\f", "C:\\\\dir\\\\f", "C:\\\\dir\\\\f"},
                                           EscapeCase{"100%d", "100%d", "100%%d"},
                                           EscapeCase{"what?" "?=", "what?\\?=", "what?\\?="},
                                           EscapeCase{"a\tb\n1", "a\\011b\\0121", "a\\011b\\0121"}), NumberedCaseName());

// Comments of either language: nothing from a file name may end the comment
// or join the next line to it.
struct CommentCase {
    // Raw text as it may stand in a file name, control characters included.
    std::string text;
    std::string comment;
};

void PrintTo(const CommentCase& c, std::ostream* out) { *out << c.text; }

class CommentTexts : public ::testing::TestWithParam<CommentCase> {};

TEST_P(CommentTexts, CannotEndTheComment) { EXPECT_EQ(generated_text::CommentText(GetParam().text), GetParam().comment); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CommentTexts,
                         ::testing::Values(CommentCase{"dir/p.hop", "dir/p.hop"},
                                           CommentCase{"a\n#include \"evil.h\"", "a\\n#include \"evil.h\""},
                                           CommentCase{"a\r\tb\001", "a\\r\\tb\\001"},
                                           CommentCase{"x*/y/*z", "x*\\/y/*z"},
                                           CommentCase{"why?" "?/", "why?\\?/"},
                                           CommentCase{"C:\\dir\\", "C:\\dir\\134"}), NumberedCaseName());
// clang-format on

TEST(CommentTexts, DirectiveLinesAreCutAfterTheTextIsMadeSafe) {
    const std::vector<std::string> lines = generated_text::SpecCommentLines("{\"a*/\n\", 1}");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "C $DIR {\"a*\\/\\n\", 1}");
}

// ---- Text operations ----

TEST(TextOperations, ConstantsOfEachType) {
    const CodeGeneratorC g;
    // A whole value keeps its ".0": the suffix needs a floating literal before it, and 3f is not
    // valid C.
    EXPECT_EQ(g.ConstantText(TypedValue(3.0f)), "3.0f");
    EXPECT_EQ(g.ConstantText(TypedValue(0.5f)), "0.5f");
    EXPECT_EQ(g.ConstantText(TypedValue(-2.5f)), "-2.5f");
    // An exponent already makes the literal a floating one, so no ".0" is added.
    EXPECT_EQ(g.ConstantText(TypedValue(1e20f)), "1E+20f");
    EXPECT_EQ(g.ConstantText(TypedValue(3.0)), "3.0");
    // The short form is expected, not the digits of the nearest double such as
    // 0.10000000000000001.
    EXPECT_EQ(g.ConstantText(TypedValue(0.1)), "0.1");
    EXPECT_EQ(g.ConstantText(TypedValue(1e-20)), "1E-20");
    EXPECT_EQ(g.ConstantText(TypedValue(int32_t{-7})), "-7");
    EXPECT_EQ(g.ConstantText(TypedValue::Logical(true)), "1");
    EXPECT_EQ(g.ConstantText(TypedValue::Logical(false)), "0");
    // Values without a literal of their own.
    EXPECT_EQ(g.ConstantText(TypedValue(std::numeric_limits<float>::infinity())), "HUGE_VALF");
    // The C library has macros for infinity but no literal. HUGE_VAL is the double one and
    // HUGE_VALF the float one; the parentheses hold the sign and the macro together.
    EXPECT_EQ(g.ConstantText(TypedValue(-std::numeric_limits<double>::infinity())), "(-HUGE_VAL)");
    EXPECT_EQ(g.ConstantText(TypedValue(std::nan(""))), "NAN");
}
// clang-format on

TEST(TextOperations, OperatorsTypesAndModulo) {
    const CodeGeneratorC g;
    std::string operators;
    // Relies on the codes from kOpEqual to kOpNot being consecutive and in the order of the
    // expected text; a code added between them changes the result.
    for (int code = kOpEqual; code <= kOpNot; ++code)
        operators += g.OperatorText(code) + " ";
    EXPECT_EQ(operators, "== != > < >= <= && || ! ");
    // Arithmetic operators are not served here. They get the same marker text as an unknown code
    // such as 99, and the caller receives no other signal.
    EXPECT_EQ(g.OperatorText(kOpAdd), " unsupported_type ");
    EXPECT_EQ(g.OperatorText(99), " unsupported_type ");

    std::string types;
    // These codes have to be consecutive too. Two of the ten give int, so a type cannot be told
    // from its C name.
    for (int code = kTypeCodeReal; code <= kTypeCodeMPIComm; ++code)
        types += g.TypeName(static_cast<TypeCode>(code)) + " ";
    EXPECT_EQ(types, "float int double int char void FILE MPI_Status MPI_Request MPI_Comm ");
    EXPECT_EQ(g.TypeName(static_cast<TypeCode>(11)), "?unsupported_type?");

    // The left operand is put in parentheses even when it is a single name, as the next check
    // shows; a simple right operand such as 2 is left bare. For b*c the parentheses matter,
    // because % and * bind equally from the left: with a=7, b=2, c=3, a%b*c is 3 but a%(b*c) is 1.
    EXPECT_EQ(g.ModText("IPROC_ID/4", "2"), "(IPROC_ID/4)%2");
    // A compound right operand stays whole after "%".
    EXPECT_EQ(g.ModText("a", "b*c"), "(a)%(b*c)");
}

struct ExtentCase {
    IndexBounds bounds;
    // Extent for use inside an expression, with its own parentheses.
    const char* extent;
    // The same extent as an array declaration shows it, in brackets.
    const char* declared;
};

void PrintTo(const ExtentCase& c, std::ostream* out) {
    *out << c.bounds.indexName << "=" << c.bounds.GetLowerText() << ".." << c.bounds.GetUpperText();
}

class Extents : public ::testing::TestWithParam<ExtentCase> {};

// The extent is upper - lower + 1 with the known numbers folded: 3..7 gives 5, 2..N gives N-1, and
// L..10 gives 11-(L), where 10 and 1 are already added up.
TEST_P(Extents, CountThePointsOfADimension) {
    const CodeGeneratorC g;
    EXPECT_EQ(g.ExtentText(GetParam().bounds), GetParam().extent);
    const Lines lines = PartLines(
        [&](CodeGenerator& g) { g.AddVariable(kTypeCodeReal, "A", kStorageChosen, "", false, {GetParam().bounds}); });
    EXPECT_EQ(lines[2], std::string("\tstatic float A") + GetParam().declared + ";");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Extents,
                         ::testing::Values(ExtentCase{Bounds("i", 3, 7), "(5)", "[5]"},
                                           ExtentCase{Bounds("i", 1, 1, "", "N"), "(N)", "[N]"},
                                           ExtentCase{Bounds("i", 0, 1, "", "N"), "(N+1)", "[N+1]"},
                                           ExtentCase{Bounds("i", 2, 1, "", "N"), "(N-1)", "[N-1]"},
                                           ExtentCase{Bounds("i", 1, 10, "L", ""), "(11-(L))", "[11-(L)]"},
                                           ExtentCase{Bounds("i", 1, 1, "L", "N"), "(N-(L)+1)", "[N-(L)+1]"}),
                         NumberedCaseName());

TEST(TextOperations, SizeMultipliesTheExtents) {
    const CodeGeneratorC g;
    // Without parentheses the product would read 10*N+1. For N=5 that is 51, while the array has
    // 10*6 = 60 elements.
    EXPECT_EQ(g.SizeText({Bounds("i", 1, 10), Bounds("j", 0, 1, "", "N")}), "(10)*(N+1)");
    EXPECT_EQ(g.SizeText({}), "");
}
// clang-format on

TEST(TextOperations, OnlyScalarParametersPassedByAddressAreDereferenced) {
    TestModel model;
    CProgramObject& program = model.Program();
    CPartObject* part = program.NewPart(kKindPart);
    CFunctionObject* function = program.NewFunction(kTypeReal);
    // A variable becomes an array by being given a domain reference; with a null one it is a
    // scalar.
    const auto variable = [](CScopeObject* scope, ParameterKind parameterKind, bool array) {
        CVariableObject* v = scope->NewVariable(array ? scope->NewDomainRef("D") : nullptr);
        v->SetParameterKind(parameterKind);
        return v;
    };
    CodeGeneratorC g;
    // DereferenceText both answers and edits: on true it has appended * to the text, on false it
    // must have left the text as it was. The helper checks that the two agree in each case below.
    const auto dereferenced = [&g](const CVariableObject* v) {
        std::string text = "x";
        const bool answer = g.DereferenceText(v, text);
        EXPECT_EQ(text, answer ? "x*" : "x");
        return answer;
    };
    EXPECT_TRUE(dereferenced(variable(part, kParamIn, false)));
    EXPECT_TRUE(dereferenced(variable(part, kParamResult, false)));
    // A local is reached by its own name, and an array parameter is a pointer in C already, so
    // neither takes a further dereference.
    EXPECT_FALSE(dereferenced(variable(part, kParamLocal, false)));
    EXPECT_FALSE(dereferenced(variable(part, kParamResult, true)));
    // A FUNCTION's result lives in a local.
    EXPECT_FALSE(dereferenced(function->GetResultVariable()));
}

// ---- Formats ----

struct FormatCase {
    const char* what;
    bool input;
    // The variable's type, which together with the attribute selects the conversion.
    ValueType type;
    // True for an array, false for a scalar.
    bool onDomain;
    // Attributes in source order: 'F' a format (code, width, decimals),
    // 'S' STR, 'T' TAB, 'G' GAP, 'X' a text.
    std::string attributes;
    // The text as it stands between the quotes in the C source, so a line end is a backslash and
    // an n, not a newline character.
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.what; }

class Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formats, FollowTheAttributesAndTheVariablesType) {
    const FormatCase& c = GetParam();
    OperatorModel model;
    // An output operator is held through the input operator's pointer type, so one loop can add
    // attributes to both kinds.
    COperatorInput* op = c.input ? model.Input("X", c.type, c.onDomain) : model.Output("X", c.type, c.onDomain);
    for (size_t i = 0; i < c.attributes.size(); ++i) {
        // A letter without a case adds nothing and raises no error, so a mistyped attribute shows
        // up just as a wrong format.
        switch (c.attributes[i]) {
        case 'I': op->NewFormatAttribute(kFormatI, 6, 0); break;
        case 'F': op->NewFormatAttribute(kFormatF, 10, 3); break;
        case 'E': op->NewFormatAttribute(kFormatE, 15, 8); break;
        case 'D': op->NewFormatAttribute(kFormatD, 15, 8); break;
        // The count is the number of line ends, and the place among the attributes is kept: "SF"
        // puts two \n before the name, while in "FTG" the tab and the gap each add a \t after the
        // conversion.
        case 'S': op->NewStrAttribute(2); break;
        case 'T': op->NewTabAttribute(1); break;
        case 'G': op->NewGapAttribute(1); break;
        // The text stands in place of "X=" and is escaped as a format: the quotes and the
        // backslash for the C literal, the % doubled for printf.
        case 'X': op->NewStringAttribute("Result: \"q\" 5% \\"); break;
        }
    }
    CodeGeneratorC g;
    // An array on output gets its title alone, here "X=" without a conversion even though a format
    // is given.
    EXPECT_EQ(g.FormatText(op), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Formats,
    ::testing::Values(FormatCase{"input REAL E", true, kTypeReal, false, "E", "%f"},
                      FormatCase{"input REAL D reads a float", true, kTypeReal, false, "D", "%f"},
                      FormatCase{"input DOUBLE E reads a double", true, kTypeDouble, false, "E", "%lf"},
                      FormatCase{"input INTEGER F reads an int", true, kTypeInteger, false, "F", "%d"},
                      FormatCase{"input LOGICAL", true, kTypeLogical, false, "I", "%d"},
                      FormatCase{"input array element", true, kTypeReal, true, "F", "%f"},
                      FormatCase{"output REAL F", false, kTypeReal, false, "F", "X=%10.3f"},
                      FormatCase{"output REAL E", false, kTypeReal, false, "E", "X=%15.8e"},
                      FormatCase{"output DOUBLE D", false, kTypeDouble, false, "D", "X=%15.8f"},
                      FormatCase{"output REAL I", false, kTypeReal, false, "I", "X=%6.0f"},
                      FormatCase{"output INTEGER E", false, kTypeInteger, false, "E", "X=%15d"},
                      FormatCase{"output LOGICAL F", false, kTypeLogical, false, "F", "X=%10d"},
                      FormatCase{"new lines before the format", false, kTypeReal, false, "SF", "\\n\\nX=%10.3f"},
                      FormatCase{"tab and gap after the format", false, kTypeReal, false, "FTG", "X=%10.3f\\t\\t"},
                      FormatCase{"a text replaces the name", false, kTypeReal, false, "XF",
                                 "Result: \\\"q\\\" 5%% \\\\%10.3f"},
                      FormatCase{"a text alone", false, kTypeReal, true, "X", "Result: \\\"q\\\" 5%% \\\\"},
                      FormatCase{"an array's title has no conversion", false, kTypeReal, true, "SF", "\\n\\nX="}),
    NumberedCaseName());

}  // namespace
// clang-format on
