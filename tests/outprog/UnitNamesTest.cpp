// The per-unit name table against the standard containers, through enough
// names that both of its indexes grow many times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "outprog/UnitNames.h"

namespace {

// Drives one UnitNames and three standard containers through the same 5000 rounds, first with case
// kept and then with case ignored, and compares their answers. Taken names are compared through a
// key that Lower folds when case is ignored, while declared names and owners' names are compared
// by exact spelling in both modes. The second test covers the order in which a name is declared
// first and taken afterwards.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

TEST(UnitNamesTest, AgreesWithStandardContainersWhileGrowing) {
    for (const bool ignoreCase : {false, true}) {
        SCOPED_TRACE(ignoreCase ? "case ignored" : "case kept");
        UnitNames names;
        names.SetIgnoreCase(ignoreCase);
        std::set<std::string> taken;
        std::map<const void*, std::string> owned;
        std::set<std::string> declared;
        const auto key = [ignoreCase](const std::string& name) { return ignoreCase ? Lower(name) : name; };
        // Only the addresses are used, as distinct owner keys; the contents are never read.
        static char owners[5000];
        for (int k = 0; k < 5000; ++k) {
            // Every third name differs from an earlier one only in case.
            const std::string name = (k % 3 == 2 ? "X" : "x") + std::to_string(k % 3 == 2 ? k - 1 : k);
            // k = 1 takes x1 and k = 2 takes X1, so the second Take returns false with case
            // ignored and true with case kept.
            EXPECT_EQ(names.Take(name), taken.insert(key(name)).second) << name;
            const void* owner = &owners[k];
            names.SetOwned(owner, name);
            owned[owner] = name;
            // Some owners are given another name later, taken or not.
            if (k % 7 == 0) {
                const std::string other = "r" + std::to_string(k);
                // At k = 7 owner 3 goes from x3 to r7. No r name is ever taken, so SetOwned has to
                // work without Take.
                names.SetOwned(&owners[k / 2], other);
                owned[&owners[k / 2]] = other;
            }
            if (k % 2 == 0) {
                // Compared without the key: k = 8 declares X7, which leaves x7 undeclared even
                // with case ignored. Names ending in q are declared but never taken.
                const std::string written = k % 4 == 0 ? name : Lower(name) + "q";
                EXPECT_EQ(names.MarkDeclared(written), declared.insert(written).second) << written;
            }
        }
        for (int k = 0; k < 5000; ++k) {
            const std::string name = "x" + std::to_string(k);
            EXPECT_EQ(names.IsTaken(name), taken.count(key(name)) != 0) << name;
            EXPECT_EQ(names.IsTaken("X" + std::to_string(k)), taken.count(key("X" + std::to_string(k))) != 0);
            EXPECT_EQ(names.IsDeclared(name), declared.count(name) != 0) << name;
            EXPECT_EQ(names.IsDeclared("X" + std::to_string(k)), declared.count("X" + std::to_string(k)) != 0);
            EXPECT_EQ(names.MarkDeclared(name), declared.insert(name).second) << name;
        }
        for (const auto& [owner, name] : owned) {
            std::string_view found;
            ASSERT_TRUE(names.FindOwned(owner, found));
            EXPECT_EQ(found, name);
        }
        std::string_view none;
        EXPECT_FALSE(names.FindOwned(&owners[4999] + 1, none));
    }
}

// A name declared before the unit takes it stays declared once taken.
TEST(UnitNamesTest, DeclaredBeforeTakenStaysDeclared) {
    UnitNames names;
    EXPECT_TRUE(names.MarkDeclared("i"));
    EXPECT_TRUE(names.Take("i"));
    EXPECT_TRUE(names.IsDeclared("i"));
    EXPECT_FALSE(names.MarkDeclared("i"));
}

}  // namespace
