// velixplus -check-syntax on the sources of accept/: each NAME.hop lies
// beside the NAME.out it must give, the OK or FAIL line followed by the
// diagnostics exactly as printed (severity, file, line, column, text).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Sources() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(DOMAINS_ACCEPT_DIR))
        if (entry.path().extension() == ".hop")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Expected(const std::string& name) { return ReadFile(std::string(DOMAINS_ACCEPT_DIR) + "/" + name + ".out"); }

class AcceptanceTest : public ::testing::TestWithParam<std::string> {};

TEST_P(AcceptanceTest, PrintsExactlyTheExpectedDiagnostics) {
    const std::string name = GetParam();
    TempDir dir;
    dir.Write(name + ".hop", ReadFile(std::string(DOMAINS_ACCEPT_DIR) + "/" + name + ".hop"));
    const ProcessResult r = RunVelixplus({"-check-syntax", name + ".hop"}, dir.Path());

    const std::string expected = Expected(name);
    const size_t lineEnd = expected.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << "the .out file starts with OK or FAIL";
    const std::string status = expected.substr(0, lineEnd);
    const std::string diagnostics = expected.substr(lineEnd + 1);

    EXPECT_EQ(r.exitCode, status == "OK" ? 0 : 9);
    ASSERT_GE(r.out.size(), status.size() + 1);
    EXPECT_EQ(r.out.substr(r.out.size() - status.size() - 1), status + "\n") << r.out;
    EXPECT_EQ(r.err, diagnostics);
}

INSTANTIATE_TEST_SUITE_P(Sources, AcceptanceTest, ::testing::ValuesIn(Sources()),
                         [](const auto& info) { return info.param; });

// Every message that domains, indexes and the declaration checks raise is
// shown by some source of the table.
TEST(AcceptanceCoverage, EveryMessageOfDomainsIndexesAndChecksIsShown) {
    std::string all;
    for (const std::string& name : Sources())
        all += Expected(name);
    const char* const messages[] = {
        "Boundary of index '",                                    // 26
        "Lower boundary of range for index '",                    // 27
        "Undefined DOMAIN '",                                     // 28
        "Undefined VARIABLE '",                                   // 28
        "Undefined DISTRIBUTION INDEX '",                         // 28
        "Interdependence founded while determine '",              // 29
        "' is not domain",                                        // 30
        "' is not index",                                         // 32
        "Divide by zero",                                         // 37
        "Repeated declaration of identifier '",                   // 38
        "Repeated index '",                                       // 39
        "' has no index '",                                       // 42
        "Illegal operation for domain's modificator",             // 51
        "Illegal item for domain's modificator",                  // 52
        "Illegal condition for domain",                           // 54
        "Conditional domain must has an opposite couple",         // 55
        "defined twice. First here",                              // 58
        "and then here",                                          // 59
        "doesn't exists in variable domain",                      // 60
        "Illegal type for Index condition",                       // 61
        "Wrong distribution index '",                             // 63
        "Repeated declaration of distribution indexes",           // 64
        "Redefinition type (DISTRIBUTION or DISTRIBUTED) of part",  // 86
    };
    for (const char* message : messages)
        EXPECT_NE(all.find(message), std::string::npos) << message;
    EXPECT_NE(all.find("OK\n"), std::string::npos);
}

}  // namespace
