// Program units: heads, formal parameters, grouped declarations, named
// constants, external declarations and comments.
#include <string>

#include <gtest/gtest.h>

#include "CTextSupport.h"

namespace {

// One generator takes all four units, so Replay() returns them back to back in call order. Even an
// empty body keeps the blank line that separates declarations from statements.
TEST(Units, HeadsEndInVoidWithoutParameters) {
    TestGeneratorC g;
    g.AddStartPart("P", 0);
    g.AddEndPart();
    g.AddStartFunction("F", kTypeCodeReal, 0);
    g.AddEndFunction("Result");
    // The second argument picks the linkage: 0 above gives a plain head, 1 puts extern "C" before
    // it.
    g.AddStartPart("K", 1);
    g.AddEndPart();
    g.AddStartMainPart("ignored");
    g.AddEndMainPart();
    EXPECT_EQ(g.Replay(), (Lines{"void P(void)", "{", "", "}",                       //
                                 "float F(void)", "{", "", "\treturn Result;", "}",  //
                                 "extern \"C\" void K(void)", "{", "", "}",          //
                                 "int main(int argc, char **argv)", "{", "", "\targc; argv;", "\treturn 0;", "}"}));
}

TEST(Units, FormalParametersByPassingAndExtent) {
    IndexBounds open = Bounds("j", 1, 99999);
    // With openUpper set, Y is expected as a plain double * and the 99999 appears nowhere.
    open.openUpper = true;
    TestGeneratorC g;
    g.AddStartPart("P", 0);
    // The last argument sets how a scalar is passed: 1 gives int n by value, 2 gives float *R. An
    // array drops its first extent and keeps the rest, so 1..10 by 1..20 becomes float (*X)[20].
    g.AddFormalVariable(kTypeCodeReal, "X", {Bounds("i", 1, 10), Bounds("j", 1, 20)}, 1);
    g.AddFormalVariable(kTypeCodeInteger, "n", {}, 1);
    g.AddFormalVariable(kTypeCodeReal, "R", {}, 2);
    g.AddFormalVariable(kTypeCodeDouble, "Y", {Bounds("i", 1, 4), open}, 1);
    // The Ptr form adds one level of indirection: V becomes float **V instead of float *V.
    g.AddFormalVariablePtr(kTypeCodeReal, "V", {Bounds("i", 1, 4)});
    g.AddFormalVariablePtr(kTypeCodeReal, "W", {Bounds("i", 1, 4), Bounds("j", 1, 5)});
    g.AddEndPart();
    EXPECT_EQ(g.Replay().front(), "void P(float (*X)[20], int n, float *R, double *Y, float **V, float (**W)[5])");
}

// Groups stand in the order of their first member and later declarations join them: s, added last,
// ends the first line. With kStorageChosen the arrays come out static and the scalars do not, so x
// cannot share a line with A.
TEST(Units, DeclarationsAreGroupedByTypeAndStorage) {
    const Lines lines = PartLines([](CodeGenerator& g) {
        g.AddVariable(kTypeCodeReal, "A", kStorageChosen, "", false, {Bounds("i", 1, 10)});
        g.AddVariable(kTypeCodeReal, "x", kStorageChosen, "", false);
        g.AddVariable(kTypeCodeInteger, "i", kStorageChosen, "", false);
        g.AddVariable(kTypeCodeReal, "B", kStorageChosen, "", false, {Bounds("i", 1, 20)});
        g.AddVariablePtr(kTypeCodeReal, "p", kStorageChosen, "", false);
        g.AddVariable(kTypeCodeInteger, "n", kStorageChosen, "5", false);
        g.AddVariable(kTypeCodeReal, "s", kStorageStatic, "", false);
    });
    EXPECT_EQ(lines, (Lines{"void P(void)", "{", "\tstatic float A[10],B[20],s;", "\tfloat x;", "\tint i,n = 5;",
                            "\tfloat *p;", "", "}"}));
}

TEST(Units, InPlaceDeclarationsStandWhereTheyAreMade) {
    const Lines lines = PartLines([](CodeGenerator& g) {
        g.AddExpression("f()");
        g.AddVariable(kTypeCodeReal, "T", kStorageStatic, "", true, {Bounds("i", 1, 3)});
        g.AddVariablePtr(kTypeCodeDouble, "q", kStoragePointer, "0", true, {Bounds("i", 1, 3), Bounds("j", 1, 4)});
        g.AddVariable(kTypeCodeInteger, "k", kStorageChosen, "1", true);
    });
    EXPECT_EQ(lines, (Lines{"void P(void)", "{", "", "\tf();", "\tstatic float T[3];", "\tdouble (*q)[4] = 0;",
                            "\tint k = 1;", "}"}));
}

TEST(Units, ConstantsAndExternalsStandBeforeTheHeadAndAreUndefinedAfterTheUnit) {
    TestGeneratorC g;
    g.AddStartPart("P", 0);
    g.AddConstant("N", "10", kTypeCodeInteger);
    // The name's trailing space is kept, hence two spaces in the #define, while the #undef must
    // carry the bare INDEX without its parameter list.
    g.AddConstant("INDEX(arr, i1, n1) ", "arr[i1]", kTypeCodeCharacter);
    ArrayDescriptor array;
    array.type = kTypeCodeReal;
    array.bounds = {Bounds("i", 1, 10), Bounds("j", 1, 20)};
    ArrayDescriptor scalar;
    scalar.type = kTypeCodeInteger;
    ArrayDescriptor result;
    result.type = kTypeCodeReal;
    result.isResult = true;
    g.AddExternalPart("Q", {array, scalar, result}, 0);
    g.AddExternalFunction("F", {}, kTypeCodeReal, 0);
    g.AddExternalFunction("G", {}, kTypeCodeReal, 1);
    // Callable in device code as well: the same in plain C.
    g.AddExternalFunction("H", {}, kTypeCodeReal, 2);
    g.AddEndPart();
    EXPECT_EQ(g.Replay(),
              (Lines{"#define N 10", "#define INDEX(arr, i1, n1)  arr[i1]",
                     "extern void Q(float (*)[20], int , float *);", "extern float F();", "extern \"C\" float G();",
                     "extern \"C\" float H();", "void P(void)", "{", "", "}", "#undef N", "#undef INDEX"}));
}

TEST(Units, CommentsAndDirectiveComments) {
    TestGeneratorC g;
    g.AddSpecComment("CONFIG INFORMATION");
    // These 136 characters need three lines: "C $DIR " plus 65 makes 72 columns, "C " plus 70
    // makes 72 again, and the last c spills over.
    g.AddSpecComment(std::string(65, 'a') + std::string(70, 'b') + "c");
    g.AddSpecComment("");
    g.AddStartPart("P", 0);
    g.AddComment("first statement");
    g.AddEndPart();
    EXPECT_EQ(g.Replay(),
              (Lines{"/*", "C $DIR CONFIG INFORMATION", "C $DIR " + std::string(65, 'a'), "C " + std::string(70, 'b'),
                     "C c", "*/", "void P(void)", "{", "", "// first statement", "}"}));
}

// Statements reach the body even where nothing closed the head or an open
// directive comment before them.
TEST(Units, AStatementClosesTheHeadAndAnOpenDirectiveComment) {
    TestGeneratorC g;
    g.AddStartMainPart("main");
    g.AddSpecComment("CASE MPIFLG MPIFLAG");
    // The head is still pending here, which is why the directive block added after
    // AddStartMainPart is expected above it and not in the body.
    g.AddAssignment("x", "1");
    g.AddSpecComment("MPIFLG=MPIFLAG");
    g.AddEndMainPart();
    EXPECT_EQ(g.Replay(),
              (Lines{"/*", "C $DIR CASE MPIFLG MPIFLAG", "*/", "int main(int argc, char **argv)", "{", "", "\tx = 1;",
                     "/*", "C $DIR MPIFLG=MPIFLAG", "*/", "\targc; argv;", "\treturn 0;", "}"}));
}

TEST(Units, PooledTemporaryArraysShareTheLargestStorage) {
    const Lines lines = PartLines([](CodeGenerator& g) {
        g.AddAllocateTempArray(kTypeCodeReal, "T1", {Bounds("i", 1, 100), Bounds("j", 1, 100)});
        g.AddAllocateTempArray(kTypeCodeDouble, "T2", {Bounds("i", 1, 10)});
        g.AddExpression("T1[0][0] = T2[0]");
        g.AddDeallocateTempArray("T1");
        // T2 is still held, so only T1's slot is free. The 50 * 20 = 1000 floats fit into its
        // 10000, and T3 becomes a pointer set to T1 at the start of the body, ahead of the first
        // statement.
        g.AddAllocateTempArray(kTypeCodeReal, "T3", {Bounds("i", 1, 50), Bounds("j", 1, 20)});
        g.AddDeallocateTempArray("T2");
        g.AddDeallocateTempArray("T3");
    });
    // T1 and T2 overlap and take two slots; T3 comes after T1's release and shares its slot.
    EXPECT_EQ(lines, (Lines{"void P(void)", "{", "\tstatic float T1[100][100];", "\tfloat (*T3)[20];",
                            "\tstatic double T2[10];", "", "\tT3=(float(*)[20])T1;", "\tT1[0][0] = T2[0];", "}"}));
}

TEST(Units, LongDeclarationLinesBreakBeforeTheDeclarationPoint) {
    const Lines lines = PartLines([](CodeGenerator& g) {
        for (int i = 0; i < 12; ++i)
            g.AddVariable(kTypeCodeReal, "variable_" + std::to_string(i), kStorageChosen, "", false);
        // The statement shows that the blank line still follows a declaration that was broken in
        // two.
        g.AddExpression("f()");
    });
    // ASSERT ends the test on a wrong count, because the checks below index up to lines[5].
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2],
              "\tfloat variable_0,variable_1,variable_2,variable_3,variable_4,variable_5,variable_6,variable_7,"
              "variable_8,variable_9");
    EXPECT_EQ(lines[3], "\t\t,variable_10,variable_11;");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "\tf();");
}

}  // namespace
