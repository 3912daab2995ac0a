#pragma once
// Golden-file tests: generated text is compared with a file kept under
// tests/ beside the test that produces it. Run the tests with
// VELIX_UPDATE_GOLDEN=1 in the environment to rewrite the golden files from
// what is generated now (then review the difference before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ReadFile.h"

namespace golden {

// The golden file's full path from its path below tests/.
inline std::string GoldenPath(const std::string& relativePath) {
    return std::string(VELIX_SOURCE_DIR) + "/tests/" + relativePath;
}

// The content of a file below tests/.
inline std::string ReadGolden(const std::string& relativePath) { return ReadFile(GoldenPath(relativePath)); }

inline bool UpdateRequested() {
    const char* update = std::getenv("VELIX_UPDATE_GOLDEN");
    return update && *update && std::string(update) != "0";
}

// Succeeds when `actual` equals the golden file; names the first line that
// differs otherwise. With VELIX_UPDATE_GOLDEN set it writes the file instead.
inline ::testing::AssertionResult MatchesGolden(const std::string& actual, const std::string& relativePath) {
    const std::string path = GoldenPath(relativePath);
    if (UpdateRequested()) {
        std::ofstream out(path, std::ios::binary);
        out << actual;
        if (!out.flush())
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    if (!std::filesystem::exists(path))
        return ::testing::AssertionFailure() << "missing " << path << " (run with VELIX_UPDATE_GOLDEN=1)";
    const std::string expected = ReadFile(path);
    if (expected == actual)
        return ::testing::AssertionSuccess();
    std::istringstream expectedLines(expected);
    std::istringstream actualLines(actual);
    std::string want;
    std::string got;
    int line = 1;
    for (;; ++line) {
        const bool haveWant = static_cast<bool>(std::getline(expectedLines, want));
        const bool haveGot = static_cast<bool>(std::getline(actualLines, got));
        if (!haveWant)
            want = "<end of file>";
        if (!haveGot)
            got = "<end of file>";
        if (want != got || (!haveWant && !haveGot))
            break;
    }
    return ::testing::AssertionFailure() << path << " differs at line " << line << "\n  expected: " << want
                                         << "\n  actual:   " << got
                                         << "\n(run with VELIX_UPDATE_GOLDEN=1 to accept the new text)";
}

}  // namespace golden
