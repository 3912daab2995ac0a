// The messages of variables, parameters, operators, input/output attributes
// and call comparison from the command line: velixplus -check-syntax
// -err-log on the sources of accept/, each beside the diagnostics it must
// print and, where given, the error-log records it must write.
#include <gtest/gtest.h>

#include "AcceptanceTable.h"

namespace {

// Runs the sources under operators/accept as acceptance cases and then holds a fixed list of
// message texts against the same directory. The macro gets the suite name and the directory, while
// the coverage test takes nothing from that suite and passes the directory and its own list to
// ExpectShown. The two directory strings must therefore stay equal, or the list would be held
// against sources this suite does not name.
VELIX_ACCEPTANCE_TABLE(OperatorAcceptanceTest, "operators/accept");

// Guards the set of cases rather than the outcome of one: if the only source that shows a message
// is dropped, its text stays in this list with nothing to show it. A new message is guarded only
// once its text is entered here.
TEST(OperatorAcceptanceCoverage, EveryMessageOfVariablesOperatorsAndCallsIsShown) {
    acceptance::ExpectShown("operators/accept",
                            {
                                "Error: file domain_parameters.hop, line 2, col 26: Integer expected",  // 6
                                "Attribute isn't allowed for INPUT declaration",                        // 17
                                "Interdependence founded while determine '",                            // 29
                                "' is not variable",                                                    // 31
                                "Repeated index '",                                                     // 39
                                "' has no index '",                                                     // 42
                                "Parameter of part '",                                                  // 40
                                "' can't be calculated on '",                                           // 43
                                "' isn't defined on '",                                                 // 44
                                "Only variables may be passed as RESULT actual parameter",              // 46
                                "Only variables may be passed as actual parameter on domain",           // 47
                                "' is being re-assigned",                                               // 56
                                "Illegal type for Index condition",                                     // 61
                                "called with different number of arguments",                            // 69
                                "different domain ranges",                                              // 70
                                "different types",                                                      // 71
                                "different domain shape",                                               // 72
                                "different range 1 of domain",                                          // 73
                                "called with different number of IN-arguments",                         // 74
                                "different boundary of range",                                          // 75
                                "different indexes of range",                                           // 76
                                "Repeated format description",                                          // 79
                                "Attribute ORDER not allowed at scalar",                                // 80
                                "' missed at attribute ORDER",                                          // 81
                                "' has 16 dimensions, more than 15",                                    // 101
                            });
}

}  // namespace
