#pragma once
// Names of the cases of parameterised tests, so that test lists, CTest and
// failure reports say which case ran rather than showing its bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

// A case's printed form (its PrintTo) as a test name: letters and digits as
// they are, every other run of characters one '_', at most 60 characters.
inline std::string CaseNameFromText(const std::string& text) {
    std::string name;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
        if (name.size() == 60)
            break;
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "empty" : name;
}

// The name generator (the fourth argument of INSTANTIATE_TEST_SUITE_P) for
// cases without a name of their own.
struct PrintedCaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return CaseNameFromText(::testing::PrintToString(info.param));
    }
};

// The same after the case's number, for cases whose printed forms differ only
// in characters that a name cannot hold.
struct NumberedCaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return std::to_string(info.index) + "_" + CaseNameFromText(::testing::PrintToString(info.param));
    }
};
