// The whole front end from the command line: correct sources, among them an
// iteration with BOUNDARY, INITIAL and EXIT WHEN, a part called with arrays
// and a part included from another file, print OK under -check-syntax; the
// messages of iterations, the calculation check and the scheduler are
// printed with their places. Each source of accept/ lies beside what
// velixplus must print and, where given, the error-log records.
#include <gtest/gtest.h>

#include "AcceptanceTable.h"

namespace {

VELIX_ACCEPTANCE_TABLE(SchedulerAcceptanceTest, "scheduler/accept");

TEST(SchedulerAcceptanceCoverage, EveryMessageOfIterationsAndAnalysisIsShown) {
    acceptance::ExpectShown("scheduler/accept", {
                                                    "Error: file iteration_statements.hop, line 15, col 12: This "
                                                    "constuction is allowed in iteration only",  // 24
                                                    "Error: file calculation_errors.hop, line 15, col 16: Values of "
                                                    "variable 'x' are not defined",  // 65
                                                    "Warning: file calculation_warnings.hop, line 17, col 10: Values "
                                                    "of variable 'x' are not defined",  // 65
                                                    "isn't an iterated variable",       // 66
                                                    "Error: file calculation_errors.hop, line 6, col 18: Formal RESULT "
                                                    "parameter 'c'",  // 67
                                                    "Warning: file calculation_warnings.hop, line 7, col 12: Formal "
                                                    "RESULT parameter 'b'",                                     // 67
                                                    "Exit condition 'EXIT WHEN' is missed for this iteration",  // 68
                                                    "Strong connected component not supported",                 // 78
                                                    "Recursive call of 'P'",                                    // 100
                                                });
    for (const char* correct : {"jacobi", "compute_arrays", "included_part"})
        EXPECT_EQ(golden::ReadGolden(std::string("scheduler/accept/") + correct + ".out"), "OK\n") << correct;
}

}  // namespace
