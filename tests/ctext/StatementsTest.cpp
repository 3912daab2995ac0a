// Statements: loops, conditions, labels, calls, allocations, data files and
// the input and output of scalars and arrays.
#include <string>

#include <gtest/gtest.h>

#include "CTextSupport.h"
#include "model/Formula.h"

namespace {

// A statement longer than a line breaks where its pieces, given to the line
// one by one, would break it.
TEST(Statements, LongStatementsBreakAsTheirPieces) {
    // The names are 65, 64 and 65 characters long, so no two of them fit on one line of 120
    // columns (65+64 is already 129) and the breaks have to fall between them.
    const std::string a = "alpha" + std::string(60, 'a');
    const std::string b = "beta" + std::string(60, 'b');
    const std::string c = "gamma" + std::string(60, 'c');
    const Lines lines = BodyLines([&](CodeGenerator& g) {
        g.AddCall("f", {a, b, c});
        g.AddExpression(a + "+" + b + "+" + c);
        g.AddIfThenCompare(a + "+" + b, kOpGreater, c, true);
        g.AddEndIf();
        g.AddForEx(a, b, c, kOpLess, a + "++");
        g.AddEndFor();
    });
    Lines expected;
    const auto add = [&expected](const Lines& more) { expected.insert(expected.end(), more.begin(), more.end()); };
    // Compose takes the text already on the line, the pieces and the depth. Where one piece ends
    // and the next starts matters: a comma or operator moved to its neighbour moves the place
    // where a line may end.
    TestGeneratorC pieces;
    add(pieces.Compose("\t", {"f(", a, ", " + b, ", " + c, ");"}, 1));
    add(pieces.Compose("\t", {a + "+" + b + "+" + c + ";"}, 1));
    add(pieces.Compose("\t", {"if(!(", a + "+" + b, " > " + c, ")) "}, 1));
    add({"\t{", "\t}"});
    add(pieces.Compose("\t", {"for(" + a + " = " + b + "; ", a + " < " + c + "; ", a + "++)"}, 1));
    add({"\t{", "\t}"});
    // Unbroken, the four statements would give 8 lines: one each for the call, the expression, the
    // if and the for, plus two pairs of braces. More than 10 shows that lines did break; without
    // this check both sides could agree on unbroken text.
    EXPECT_GT(expected.size(), 10u) << "the statements are long enough to break";
    EXPECT_EQ(lines, expected);
}

TEST(Statements, LoopsConditionsLabelsAndCalls) {
    const Lines lines = BodyLines([](CodeGenerator& g) {
        // The upper bound has a text, N, which is printed in place of the number 1 given beside
        // it.
        g.AddFor("i", Bounds("i", 1, 1, "", "N"), "");
        g.AddFor("j", Bounds("j", 0, 10), "2");
        g.AddEndFor();
        g.AddEndFor();
        g.AddForEx("k", "n", "0", kOpGreater, "k--");
        g.AddEndFor();
        // The last argument negates: false writes if(a > b), true wraps the whole condition as in
        // if(!(x)). Both forms open a block that AddEndIf has to close.
        g.AddIfThenCompare("a", kOpGreater, "b", false);
        g.AddElse();
        g.AddEndIf();
        g.AddIfThen("x", true);
        g.AddEndIf();
        // AddIf and AddIfCompare open no block. They govern just the next statement, which is
        // indented one step deeper, and the depth falls back after it without an AddEndIf.
        g.AddIf("flag");
        g.AddCall("f", {});
        g.AddIfCompare("x", kOpGreater, "0");
        g.AddAssignment("y", "x");
        // The label is written from the first column, outside the indentation, and brings an empty
        // statement along, so it is complete whatever follows it.
        g.AddLabel(7);
        g.AddIfCompare("n", kOpLess, "3");
        g.AddGoto(7);
        g.AddCall("g", {"a", "b[i-1]"});
    });
    EXPECT_EQ(lines, (Lines{"\tfor(i = 1; i <= N; i++)",
                            "\t{",
                            "\t\tfor(j = 0; j <= 10; j += 2)",
                            "\t\t{",
                            "\t\t}",
                            "\t}",
                            "\tfor(k = n; k > 0; k--)",
                            "\t{",
                            "\t}",
                            "\tif(a > b) ",
                            "\t{",
                            "\t}",
                            "\telse",
                            "\t{",
                            "\t}",
                            "\tif(!(x)) ",
                            "\t{",
                            "\t}",
                            "\tif(flag) ",
                            "\t\tf();",
                            "\tif(x > 0) ",
                            "\t\ty = x;",
                            "MET7:;",
                            "\tif(n < 3) ",
                            "\t\tgoto MET7;",
                            "\tg(a, b[i-1]);"}));
}

TEST(Statements, AllocationsAndReleases) {
    const Lines lines = BodyLines([](CodeGenerator& g) {
        // The pointer type leaves out the first extent and keeps the second: A points to rows of
        // 20 floats, so A[i] steps over 20 of them. The count is still the product of both
        // extents, 200 elements.
        g.AddAllocate(kTypeCodeReal, "A", false, {Bounds("i", 1, 10), Bounds("j", 1, 20)});
        g.AddAllocate(kTypeCodeDouble, "V", true, {Bounds("i", 0, 1, "", "N")});
        g.AddAllocate(kTypeCodeReal, "x", false);
        g.AddDeallocate("A", false);
    });
    EXPECT_EQ(lines, (Lines{"\tA = (float(*)[20])calloc((10)*(20), sizeof(float));",
                            "\tV = (double(*))calloc((N+1), sizeof(double));",
                            "\tx = (float(*))calloc(1, sizeof(float));", "\tfree(A);"}));
}

TEST(Statements, DataFilesAreCheckedWhenOpened) {
    // The whole part is compared because opening a file also adds declarations: both FILE pointers
    // share one line at the top, and the file opened for writing gets a static flag.
    const Lines lines = PartLines([](CodeGenerator& g) {
        g.AddOpenFileRead(8, "my \"data\".dat");
        g.AddCloseFile(8);
        // The flag is 0 at the first open, which uses "wt" and starts the file afresh; it is then
        // set to 1, so a later open in the same run uses "at" and appends. Being static, it keeps
        // its value between calls of P.
        g.AddOpenFileWrite(9, "out\\res.txt");
        g.AddCloseFile(9);
    });
    EXPECT_EQ(lines, (Lines{"void P(void)",
                            "{",
                            "\tFILE *file8,*file9;",
                            "\tstatic int file9Written = 0;",
                            "",
                            "\tfile8=fopen(\"my \\\"data\\\".dat\",\"rt\");",
                            "\tif(file8 == NULL) ",
                            "\t{",
                            "\t\tputs(\"Error while open file 'my \\\"data\\\".dat'\");",
                            "\t\texit(1);",
                            "\t}",
                            "\tfclose(file8);",
                            "\tfile9=fopen(\"out\\\\res.txt\",file9Written ? \"at\" : \"wt\");",
                            "\tif(file9 == NULL) ",
                            "\t{",
                            "\t\tputs(\"Error while open file 'out\\\\res.txt'\");",
                            "\t\texit(1);",
                            "\t}",
                            "\tfile9Written=1;",
                            "\tfclose(file9);",
                            "}"}));
}

TEST(Statements, ScalarsAndArrayElementsInAndOut) {
    const Lines lines = BodyLines([](CodeGenerator& g) {
        // Unit 0 is stdout and unit 8 is file8. The line end is added by the output call, not by
        // the format passed in.
        g.AddOutputScalar(0, "X", "X=%10.3f");
        g.AddOutputString(8, "Title");
        // The caller writes the & for a scalar, whereas AddInputArray puts it before the element
        // itself.
        g.AddInputScalar(8, "&n", "%d");
        g.AddInputArray(8, "K", "%d", {Bounds("i", 1, 10)});
        // Lower bounds 0, negative and symbolic; one point.
        g.AddInputArray(8, "A", "%f",
                        {Bounds("i", 0, 4), Bounds("j", -2, 2), Bounds("k", 1, 1, "L", "N"), Bounds("l", 3, 3)});
        // Two symbolic bounds whose placeholder numbers agree are no single point.
        g.AddInputArray(8, "B", "%f", {Bounds("i", 1, 1, "M", "N")});
    });
    // Subscripts count from 0, so the lower bound is subtracted: 1 gives i-1, -2 gives j+2, 0
    // leaves i alone. A symbolic bound is put in parentheses so that a compound text is subtracted
    // whole, and the single point 3..3 becomes the constant 0.
    EXPECT_EQ(lines, (Lines{"\tfprintf(stdout,\"X=%10.3f\\n\",X);", "\tfprintf(file8,\"Title\\n\");",
                            "\tfscanf(file8, \"%d\", &n);", "\tfscanf(file8, \"%d\", &K[i-1]);",
                            "\tfscanf(file8, \"%f\", &A[i][j+2][k-(L)][0]);", "\tfscanf(file8, \"%f\", &B[i-(M)]);"}));
}

// An array output with its header, its element and its line ends.
class ArrayOutput : public ::testing::Test {
protected:
    // The same bounds serve as both orders of the output call. The width decides how many values
    // share a line, and all asks for the header.
    Lines Output(const BoundsList& order, bool all, int width = 8) {
        COperatorOutput* op = model_.Output("X", kTypeReal, true);
        op->NewFormatAttribute(kFormatF, width, 2);
        if (all)
            op->SetAll();
        return BodyLines([&](CodeGenerator& g) { g.AddOutputArray(1, "X", op, order, order); });
    }

    // Lends Output() its operators as plain pointers, which the fixture does not delete.
    OperatorModel model_;
};

// Rows of 3 values stay below the 10 that fit on a line at width 8, so no test for a line end is
// written.
TEST_F(ArrayOutput, ARowShorterThanALineHasNoLineEnds) {
    EXPECT_EQ(Output({Bounds("i", 1, 4), Bounds("j", 1, 3)}, false),
              (Lines{"\tfprintf(file1, \" %8.2f\", X[i-1][j-1]);"}));
}

TEST_F(ArrayOutput, LinesEndAfterSoManyValuesAndAtTheRowEnd) {
    // With 12 values a line ends after j=10 and again at j==12, which closes the short rest of the
    // row.
    EXPECT_EQ(
        Output({Bounds("i", 1, 4), Bounds("j", 1, 12)}, false),
        (Lines{"\tfprintf(file1, \" %8.2f\", X[i-1][j-1]);", "\tif((j)%10==0 || j==12) fprintf(file1, \"\\n\");"}));
    // The count runs from 1, hence i+1 for a lower bound of 0. The values per line agree with 80
    // divided by the width: 10 for width 8, 2 for width 40.
    EXPECT_EQ(Output({Bounds("i", 0, 1, "", "N")}, false, 40),
              (Lines{"\tfprintf(file1, \" %40.2f\", X[i]);", "\tif((i+1)%2==0 || i==N) fprintf(file1, \"\\n\");"}));
    // A width above 80 still leaves one value per line, so the modulus is 1 and not 0, which would
    // divide by zero in the written program.
    EXPECT_EQ(
        Output({Bounds("i", 1, 1, "L", "N")}, false, 100),
        (Lines{"\tfprintf(file1, \" %100.2f\", X[i-(L)]);", "\tif((i-(L)+1)%1==0 || i==N) fprintf(file1, \"\\n\");"}));
}

TEST_F(ArrayOutput, TheHeaderStandsBeforeEveryMatrix) {
    EXPECT_EQ(Output({Bounds("i", 1, 4)}, true),
              (Lines{"\tif(i == 1) fprintf(file1, \"X(i=1..4)=\\n\");", "\tfprintf(file1, \" %8.2f\", X[i-1]);"}));
    // The shift changes the printed index but not the subscript: k runs 0..11 and is shown as
    // 1..12, while the element stays X[k]. A header is due when i and j, the last two indices, are
    // both at their lower bounds, so k=0 prints X(k=01,i=2..4,j=1..3)=.
    IndexBounds shifted = Bounds("k", 0, 11);
    shifted.SetShift(1);
    EXPECT_EQ(Output({shifted, Bounds("i", 2, 4), Bounds("j", 1, 3)}, true),
              (Lines{"\tif(i==2 && j==1) fprintf(file1, \"X(k=%02d,i=2..4,j=1..3)=\\n\", k+1);",
                     "\tfprintf(file1, \" %8.2f\", X[k][i-2][j-1]);"}));
}

}  // namespace
