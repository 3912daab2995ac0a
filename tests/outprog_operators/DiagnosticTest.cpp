// The one diagnostic of operator generation: a local array on a domain sized
// at run time has no size to declare, so the file fails without output.
#include <string>

#include <gtest/gtest.h>

#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

TEST(OperatorDiagnostic, ALocalArrayOnARunTimeDomainCannotBeCalculated) {
    TempDir dir;
    dir.Write("rt.hop",
              "PART Fill. n RESULT x\n"
              "BEGIN\n"
              "  VARIABLE n INTEGER.\n"
              "  D : (i = 1 .. n).\n"
              "  VARIABLE x, y DEFINED ON D.\n"
              "  FOR D ASSUME y = i.\n"
              "  FOR D ASSUME x = y * 2.\n"
              "END PART.\n"
              "MAIN PART M.\n"
              "BEGIN\n"
              "  E : (i = 1 .. 5).\n"
              "  VARIABLE a DEFINED ON E.\n"
              "  COMPUTE Fill(5 RESULT a ON E).\n"
              "  OUTPUT a ON E.\n"
              "END PART.\n");
    for (const char* target : {"CSEQ", "FSEQ"}) {
        const ProcessResult result = RunVelixplus({"-t", target, "rt.hop"}, dir.Path());
        EXPECT_EQ(result.exitCode, 9) << target;
        EXPECT_NE(result.err.find("Error: file rt.hop, line 5, col 15: Variable 'y' can't be calculated on 'D' domain"),
                  std::string::npos)
            << result.both;
        EXPECT_NE(result.out.find("FAIL"), std::string::npos) << result.both;
        EXPECT_FALSE(dir.Exists("rt.cc") || dir.Exists("rt.for")) << target;
    }
}

}  // namespace
