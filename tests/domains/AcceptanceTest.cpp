// velixplus -check-syntax on the sources of accept/: each NAME.hop lies
// beside the NAME.out it must give, the OK or FAIL line followed by the
// diagnostics exactly as printed (severity, file, line, column, text).
#include <gtest/gtest.h>

#include "AcceptanceTable.h"

namespace {

// Declares the acceptance suite over the directory domains/accept and, beside it, a test that
// guards how much of the checker that directory exercises. The table compares whole outputs source
// by source, while the coverage test asks only that certain pieces of text appear somewhere among
// them. Both take the same directory string, so moving the sources means changing it in both
// places. The expected texts live with the sources, so a new case for an already listed message
// needs no change to the list here.
VELIX_ACCEPTANCE_TABLE(AcceptanceTest, "domains/accept");

// Every message that domains, indexes and the declaration checks raise is
// shown by some source of the table.
TEST(AcceptanceCoverage, EveryMessageOfDomainsIndexesAndChecksIsShown) {
    // The entries are fragments, cut where a message inserts a name, so that one entry serves for
    // whatever name a source uses. "Undefined DOMAIN '" stops at the opening quote and so fits
    // "Undefined DOMAIN 'Nowhere'", while "' is not index" starts at the closing quote that
    // follows a name. Rewording a message therefore means changing its fragment here as well as
    // the expected outputs that hold it. The last entry, "OK\n", is a verdict and not a
    // diagnostic: it asks for a source that is accepted, next to those that are refused.
    acceptance::ExpectShown("domains/accept", {
                                                  "Part definition is not allowed here",                      // 14
                                                  "Boundary of index '",                                      // 26
                                                  "Lower boundary of range for index '",                      // 27
                                                  "Undefined DOMAIN '",                                       // 28
                                                  "Undefined VARIABLE '",                                     // 28
                                                  "Undefined DISTRIBUTION INDEX '",                           // 28
                                                  "Interdependence founded while determine '",                // 29
                                                  "' is not domain",                                          // 30
                                                  "' is not index",                                           // 32
                                                  "Divide by zero",                                           // 37
                                                  "Repeated declaration of identifier '",                     // 38
                                                  "Repeated index '",                                         // 39
                                                  "' has no index '",                                         // 42
                                                  "Illegal operation for domain's modificator",               // 51
                                                  "Illegal item for domain's modificator",                    // 52
                                                  "Illegal condition for domain",                             // 54
                                                  "Conditional domain must has an opposite couple",           // 55
                                                  "defined twice. First here",                                // 58
                                                  "and then here",                                            // 59
                                                  "doesn't exists in variable domain",                        // 60
                                                  "Illegal type for Index condition",                         // 61
                                                  "Wrong distribution index '",                               // 63
                                                  "Repeated declaration of distribution indexes",             // 64
                                                  "Redefinition type (DISTRIBUTION or DISTRIBUTED) of part",  // 86
                                                  "OK\n",
                                              });
}

}  // namespace
