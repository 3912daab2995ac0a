#pragma once
// Golden-file tests, one layout for all: a source NAME.hop in a folder below
// tests/ lies beside the texts it must give, each named after it with a
// suffix that says what it holds (NAME.out, NAME.log, NAME.c, NAME.f,
// NAME.cseq.cfg...). Tests find the sources by scanning the folder and
// compare what they get with the texts beside them. A text that a test
// builds in code rather than from a source is named after its case instead.
// Run the tests with VELIX_UPDATE_GOLDEN=1 in the environment to rewrite the
// golden files from what is generated now (then review the difference before
// committing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ReadFile.h"

namespace golden {

// The golden file's full path from its path below tests/.
inline std::string GoldenPath(const std::string& relativePath) {
    return std::string(VELIX_SOURCE_DIR) + "/tests/" + relativePath;
}

// The content of a file below tests/.
inline std::string ReadGolden(const std::string& relativePath) { return ReadFile(GoldenPath(relativePath)); }

inline bool GoldenExists(const std::string& relativePath) { return std::filesystem::exists(GoldenPath(relativePath)); }

// The names of the sources of a folder below tests/, without extension, sorted.
inline std::vector<std::string> Sources(const std::string& folder, const std::string& extension = ".hop") {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(GoldenPath(folder)))
        if (entry.path().extension() == extension)
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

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
