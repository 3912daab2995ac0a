#pragma once
// Acceptance tables: velixplus -check-syntax -err-log on every NAME.hop of a
// folder below tests/, run inside that folder so that INCLUDE finds the files
// beside the source. Beside each source lie NAME.out, the OK or FAIL line
// followed by the diagnostics exactly as printed (severity, file, line,
// column, text), and optionally NAME.log, the records of the error log. A
// source without NAME.log that prints OK and no diagnostics must leave an
// empty log. VELIX_UPDATE_GOLDEN=1 rewrites the .out files and the existing
// .log files from what is printed now (review them before committing).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "GoldenFile.h"
#include "ProcessRunner.h"
#include "TempDir.h"

namespace acceptance {

// The last line of a text, without its line end.
inline std::string LastLine(std::string text) {
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

// Compiles the source and compares what it prints and logs with the files
// beside it.
inline void Check(const std::string& folder, const std::string& name) {
    TempDir logDir;
    const std::string log = logDir.File("errors.log");
    const ProcessResult r = RunVelixplus({"-check-syntax", "-err-log", log, name + ".hop"}, golden::GoldenPath(folder));
    const std::string status = LastLine(r.out);
    ASSERT_TRUE(status == "OK" || status == "FAIL") << r.out << r.err;
    EXPECT_TRUE(golden::MatchesGolden(status + "\n" + r.err, folder + "/" + name + ".out"));
    EXPECT_EQ(r.exitCode, status == "OK" ? 0 : 9);
    const std::string logGolden = folder + "/" + name + ".log";
    if (golden::GoldenExists(logGolden)) {
        EXPECT_TRUE(golden::MatchesGolden(logDir.Read("errors.log"), logGolden));
    } else if (status == "OK" && r.err.empty()) {
        EXPECT_EQ(logDir.Read("errors.log"), "") << "a file without messages leaves an empty log";
    }
}

// Every text is shown by the .out file of some source of the folder.
inline void ExpectShown(const std::string& folder, std::initializer_list<const char*> texts) {
    std::string all;
    for (const std::string& name : golden::Sources(folder))
        all += golden::ReadGolden(folder + "/" + name + ".out");
    for (const char* text : texts)
        EXPECT_NE(all.find(text), std::string::npos) << text;
}

}  // namespace acceptance

// One test per source of the folder, named after the source.
#define VELIX_ACCEPTANCE_TABLE(Suite, folder)                                                     \
    class Suite : public ::testing::TestWithParam<std::string> {};                                \
    TEST_P(Suite, PrintsExactlyTheExpectedDiagnostics) { acceptance::Check(folder, GetParam()); } \
    INSTANTIATE_TEST_SUITE_P(Sources, Suite, ::testing::ValuesIn(golden::Sources(folder)),        \
                             [](const auto& info) { return info.param; })
