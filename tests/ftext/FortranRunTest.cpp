// Generated input/output programs compiled with gfortran and run: they read
// the values of a data file in the formats the operators give and write them
// back as the FORMAT statements say.
#include <string>

#include <gtest/gtest.h>

#include "FortranTestSupport.h"
#include "ProcessRunner.h"
#include "model/Formula.h"

namespace {

using ftext::Bounds;

// Compiles the generator's program in `dir` and runs it there.
ProcessResult CompileAndRun(CodeGeneratorF& generator, const TempDir& dir) {
    const std::string source = dir.Write("prog.for", ftext::GeneratedText(generator));
    // The language is named explicitly instead of being taken from the file suffix. The warning
    // about truncated lines is raised to an error, because text past column 72 would otherwise be
    // dropped and the program might still compile.
    const ProcessResult compiled =
        RunProcess("gfortran", {"-x", "f77", "-Werror=line-truncation", source, "-o", dir.File("prog")}, dir.Path());
    if (compiled.exitCode != 0) {
        ProcessResult failed = compiled;
        // A failed compile comes back as if it were the run, with the compiler's exit code and its
        // messages in out. A test that expects a nonzero exit code must therefore compare the
        // output too.
        failed.out = "compile failed:\n" + compiled.both;
        return failed;
    }
    // The program runs in the directory that holds its source, so the plain file names in its OPEN
    // statements refer to files there.
    return RunProcess(dir.File("prog"), {}, dir.Path());
}

TEST(FortranRun, ReadsAndWritesTheValuesTheFormatsSay) {
    // The matrix and the cube hold 12 elements each and the row 7, so the matrix and the row both
    // need more than one line of the data file.
    const BoundsList matrix{Bounds("I", 1, 4), Bounds("J", 1, 3)};
    const BoundsList row{Bounds("I", 1, 7)};
    const BoundsList cube{Bounds("I", 1, 2), Bounds("J", 1, 2), Bounds("K", 1, 3)};
    ftext::OperatorModel model;
    CodeGeneratorF g;
    g.AddStartMainPart("RUNIO");
    for (const char* counter : {"N", "I", "J", "K"})
        g.AddVariable(kTypeCodeInteger, counter, kStorageChosen, "", false);
    g.AddVariable(kTypeCodeReal, "X", kStorageChosen, "", false);
    g.AddVariable(kTypeCodeDouble, "D", kStorageChosen, "", false);
    g.AddVariable(kTypeCodeLogical, "L", kStorageChosen, "", false);
    g.AddVariable(kTypeCodeReal, "Z", kStorageChosen, "", false, matrix);
    g.AddVariable(kTypeCodeReal, "Y", kStorageChosen, "", false, row);
    g.AddVariable(kTypeCodeDouble, "W", kStorageChosen, "", false, cube);

    COperatorInput* readN = model.Input("N", kTypeInteger, kFormatI, 5, 0);
    COperatorInput* readX = model.Input("X", kTypeReal, kFormatE, 15, 8);
    COperatorInput* readD = model.Input("D", kTypeDouble, kFormatD, 20, 12);
    COperatorInput* readZ = model.Input("Z", kTypeReal, kFormatF, 8, 2, true);
    COperatorInput* readY = model.Input("Y", kTypeReal, kFormatF, 16, 3, true);
    g.AddOpenFileRead(1, "velix.dat");
    g.AddInputScalar(1, "N", g.FormatText(readN));
    g.AddInputScalar(1, "X", g.FormatText(readX));
    g.AddInputScalar(1, "D", g.FormatText(readD));
    // Ten fields of 8 columns fill an 80-column line, so the 12 values of Z take two lines. J runs
    // fastest: 11.25, 12.25 and 13.25 become Z(1,1) to Z(1,3). Y has fields of 16, five to a line,
    // and takes two lines as well.
    g.AddInputArray(1, "Z", g.FormatText(readZ), matrix);
    g.AddInputArray(1, "Y", g.FormatText(readY), row);
    g.AddCloseFile(1);

    // N is read as 42, so L becomes true and is printed as T.
    g.AddAssignment("L", "N .GT. 40");
    g.AddFor("I", cube[0], "");
    g.AddFor("J", cube[1], "");
    g.AddFor("K", cube[2], "");
    // Each element spells out its own subscripts, so a wrong order shows at once: W(1,2,3) is 123.
    g.AddAssignment("W(I, J, K)", "I*100+J*10+K");
    g.AddEndFor();
    g.AddEndFor();
    g.AddEndFor();

    COperatorOutput* writeX = model.Output("X", kTypeReal, kFormatF, 10, 3);
    COperatorOutput* writeN = model.Output("N", kTypeInteger);
    // Attributes take effect in the order they are added: one empty line, then the text in place
    // of the usual name and equals sign, then the number.
    writeN->NewStrAttribute(1);
    writeN->NewStringAttribute("N, read:");
    writeN->NewFormatAttribute(kFormatI, 5, 0);
    // Fortran writes a D field with a leading zero before the point, so the -2.5D+03 of the data
    // file comes back as -0.250000000000D+04.
    COperatorOutput* writeD = model.Output("D", kTypeDouble, kFormatD, 20, 12);
    // For a logical value only the width of 15 shows: the T stands at the right end of the field.
    COperatorOutput* writeL = model.Output("L", kTypeLogical, kFormatD, 15, 8);
    COperatorOutput* writeZ = model.Output("Z", kTypeReal, kFormatF, 8, 2, true);
    writeZ->SetAll();
    COperatorOutput* writeY = model.Output("Y", kTypeReal, kFormatF, 16, 3, true);
    COperatorOutput* writeW = model.Output("W", kTypeDouble, kFormatF, 6, 1, true);
    // With three dimensions the heading is repeated for each I. Under it J selects the line and K
    // the column.
    writeW->SetAll();
    g.AddOpenFileWrite(2, "it's out.txt");
    g.AddOutputScalar(0, "X", g.FormatText(writeX));
    g.AddOutputScalar(2, "X", g.FormatText(writeX));
    g.AddOutputScalar(0, "N", g.FormatText(writeN));
    g.AddOutputScalar(0, "D", g.FormatText(writeD));
    g.AddOutputScalar(0, "L", g.FormatText(writeL));
    g.AddOutputArray(0, "Z", writeZ, matrix, matrix);
    g.AddOutputArray(0, "Y", writeY, row, row);
    g.AddOutputArray(0, "W", writeW, cube, cube);
    g.AddCloseFile(2);
    g.AddEndMainPart();

    TempDir dir;
    dir.Write("velix.dat",
              "   42\n"
              "           1.25\n"
              "           -2.5D+03\n"
              "   11.25   12.25   13.25   21.25   22.25   23.25   31.25   32.25   33.25   41.25\n"
              "   42.25   43.25\n"
              "           0.125           1.125           2.125           3.125           4.125\n"
              "           5.125        -600.000\n");
    const ProcessResult run = CompileAndRun(g, dir);
    ASSERT_EQ(run.exitCode, 0) << run.both;
    EXPECT_EQ(run.out,
              " X=     1.250\n"
              "\n"
              " N, read:   42\n"
              " D= -0.250000000000D+04\n"
              " L=              T\n"
              " Z(I=1..4,J=1..3)=\n"
              "    11.25   12.25   13.25\n"
              "    21.25   22.25   23.25\n"
              "    31.25   32.25   33.25\n"
              "    41.25   42.25   43.25\n"
              "\n"
              "            0.125           1.125           2.125           3.125           4.125\n"
              "            5.125        -600.000\n"
              " W(I=1,J=1..2,K=1..3)=\n"
              "  111.0 112.0 113.0\n"
              "  121.0 122.0 123.0\n"
              "\n"
              " W(I=2,J=1..2,K=1..3)=\n"
              "  211.0 212.0 213.0\n"
              "  221.0 222.0 223.0\n"
              "\n");
    // The name is looked up with a single apostrophe, so any doubling in the Fortran source must
    // not reach the file system.
    EXPECT_EQ(dir.Read("it's out.txt"), " X=     1.250\n");
}

// The values a C program reads with fscanf from the same file (checked with
// glibc): a number ends where its text ends, so fields that touch are two
// numbers; an INTEGER keeps the low 32 bits; where no number stands the
// variable keeps its value and reading stops there.
TEST(FortranRun, ReadsTheNumbersThatFscanfReads) {
    CodeGeneratorF g;
    g.AddStartMainPart("PACKED");
    g.AddVariable(kTypeCodeReal, "X", kStorageChosen, "", false, {Bounds("I", 1, 6)});
    g.AddVariable(kTypeCodeInteger, "N", kStorageChosen, "", false, {Bounds("I", 1, 4)});
    g.AddVariable(kTypeCodeInteger, "I", kStorageChosen, "", false);
    g.AddVariable(kTypeCodeLogical, "L", kStorageChosen, "", false);
    for (const char* name : {"R", "Q"})
        g.AddVariable(kTypeCodeReal, name, kStorageChosen, "", false);
    for (const char* name : {"M", "K"})
        g.AddVariable(kTypeCodeInteger, name, kStorageChosen, "", false);
    // K is preset because its read is the one that finds no number; 77 in the output shows that
    // the variable was left alone.
    g.AddAssignment("K", "77");
    g.AddOpenFileRead(1, "velix.dat");
    // The third argument is a name here, not an edit list such as 1X,I4, and it goes with the
    // variable's type: VXRDR for REAL, VXRDI for INTEGER and VXRDL for LOGICAL. The six values
    // cross a line end, and a sign alone separates 1.5 from -2.
    g.AddInputArray(1, "X", "VXRDR", {Bounds("I", 1, 6)});
    // 12-3 gives 12 and -3, the tab separates like a blank, and 0099 is read as decimal 99.
    g.AddInputArray(1, "N", "VXRDI", {Bounds("I", 1, 4)});
    // The field holds the number 2, which makes L true.
    g.AddInputScalar(1, "L", "VXRDL");
    g.AddInputScalar(1, "R", "VXRDR");
    // 9999999999 less twice 4294967296 leaves 1410065407, which is below 2147483648 and so stays
    // positive.
    g.AddInputScalar(1, "M", "VXRDI");
    // The field is 1e+x: the exponent has no digits, yet Q gets 1. The x is left for the next
    // read, which stops there and never reaches the 5.
    g.AddInputScalar(1, "Q", "VXRDR");
    g.AddInputScalar(1, "K", "VXRDI");
    g.AddCloseFile(1);
    g.AddOutputScalar(0, "X", "1X,6F9.3");
    g.AddOutputScalar(0, "N", "1X,4I4");
    g.AddOutputScalar(0, "L", "1X,L1");
    g.AddOutputScalar(0, "R", "1X,F9.3");
    g.AddOutputScalar(0, "M", "1X,I11");
    g.AddOutputScalar(0, "Q", "1X,F9.3");
    g.AddOutputScalar(0, "K", "1X,I4");
    g.AddEndMainPart();
    TempDir dir;
    dir.Write("velix.dat",
              " 1.50000000E+00-2.00000000E+00 3.25000000E+01\n"
              "-4.5e-1+.5 7.\n"
              "12-3 +4\t0099\n"
              " 2 inf 9999999999\n"
              "1e+x 5\n");
    const ProcessResult run = CompileAndRun(g, dir);
    ASSERT_EQ(run.exitCode, 0) << run.both;
    EXPECT_EQ(run.out,
              "     1.500   -2.000   32.500   -0.450    0.500    7.000\n"
              "   12  -3   4  99\n"
              " T\n"
              "  Infinity\n"
              "  1410065407\n"
              "     1.000\n"
              "   77\n");
}

TEST(FortranRun, AMissingDataFileStopsWithItsNameAndExitCode1) {
    CodeGeneratorF g;
    g.AddStartMainPart("NOFILE");
    g.AddVariable(kTypeCodeInteger, "N", kStorageChosen, "", false);
    // No data file is written to the directory, so opening fails. The message goes to standard
    // output, and since no N= line follows it, the program ends before the read and the write.
    g.AddOpenFileRead(1, "missing.dat");
    g.AddInputScalar(1, "N", "VXRDI");
    g.AddOutputScalar(0, "N", "1X,'N=',I5");
    g.AddEndMainPart();
    TempDir dir;
    const ProcessResult run = CompileAndRun(g, dir);
    EXPECT_EQ(run.exitCode, 1) << run.both;
    EXPECT_EQ(run.out, "Error while open file 'missing.dat'\n");
}

}  // namespace
