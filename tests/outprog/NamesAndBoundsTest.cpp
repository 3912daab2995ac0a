// Output names and index bounds of the output-program model.
#include <gtest/gtest.h>

#include "UnitHarness.h"
#include "basic/TargetLanguage.h"
#include "model/IndexObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"

namespace {

// The first child of the scope of that kind and name.
template <typename Object>
Object* Child(const CVelixObject* scope, int kind, const std::string& name) {
    for (CVelixObject* child : scope->GetChildren()) {
        if (child->GetKind() == kind && child->GetName() && name == child->GetName())
            return static_cast<Object*>(child);
    }
    return nullptr;
}

const char* const kTwoParts =
    "PART P.\nBEGIN\n  VARIABLE v, total, Total.\nEND PART.\n"
    "MAIN PART M.\nBEGIN\n  VARIABLE v.\nEND PART.\n";

TEST(NamesTest, LocalNamesPerFunctionProgramNamesPerFile) {
    UnitHarness harness(kTwoParts, kTargetCSEQ);
    ASSERT_TRUE(harness.ok()) << harness.Messages();
    OutPrgFunction* p = harness.Function("P");
    OutPrgFunction* m = harness.Function("M");
    EXPECT_EQ(p->LocalName(Child<CVariableObject>(p->GetPart(), kKindVariable, "v")), "v");
    EXPECT_EQ(m->LocalName(Child<CVariableObject>(m->GetPart(), kKindVariable, "v")), "v");
    // Asked again, the same name.
    EXPECT_EQ(p->LocalName(Child<CVariableObject>(p->GetPart(), kKindVariable, "v")), "v");
    // Units are named when the program is built, before any local, so a
    // program-wide name asked for later passes by them.
    EXPECT_EQ(harness.Model().MakeUniqueName("P"), "P1");
    EXPECT_EQ(p->OutputName(p->GetPart()), "P");
    EXPECT_EQ(harness.Model().MakeUniqueName("P"), "P2");
}

// Temporary names of the program scope pass by its declarations and by the
// names taken before; taking one ends, although the name it reserves counts
// as declared in the program scope afterwards.
TEST(NamesTest, FreeProgramNamesPassByDeclarationsAndEarlierNames) {
    UnitHarness harness(std::string("DOMAIN PARAMETERS Tmp = 2.\n") + kTwoParts, kTargetCSEQ);
    ASSERT_TRUE(harness.ok()) << harness.Messages();
    EXPECT_EQ(harness.Model().MakeFreeName("Tmp"), "Tmp1");
    EXPECT_EQ(harness.Model().MakeFreeName("Tmp"), "Tmp2");
    EXPECT_EQ(harness.Model().MakeUniqueTempName("Scratch"), "Scratch");
    // One counter serves every base of the program.
    EXPECT_EQ(harness.Model().MakeFreeName("Scratch"), "Scratch3");
}

// Fortran does not tell names apart by case; C does.
TEST(NamesTest, FortranNamesUniqueWithoutRegardToCase) {
    for (TargetLanguage target : {kTargetCSEQ, kTargetFSEQ}) {
        UnitHarness harness(kTwoParts, target);
        ASSERT_TRUE(harness.ok()) << harness.Messages();
        OutPrgFunction* p = harness.Function("P");
        const CPartObject* part = p->GetPart();
        EXPECT_EQ(p->LocalName(Child<CVariableObject>(part, kKindVariable, "total")), "total");
        EXPECT_EQ(p->LocalName(Child<CVariableObject>(part, kKindVariable, "Total")),
                  target == kTargetFSEQ ? "Total1" : "Total");
    }
}

// Names the model makes for its own locals never meet the names of source
// objects, whichever is made first.
TEST(NamesTest, GeneratedLocalsAndSourceNamesNeverClash) {
    {
        UnitHarness harness(kTwoParts, kTargetFSEQ);
        OutPrgFunction* p = harness.Function("P");
        EXPECT_EQ(p->LocalName(Child<CVariableObject>(p->GetPart(), kKindVariable, "v")), "v");
        // "V" is declared nowhere in the source, but is "v" to Fortran.
        EXPECT_EQ(p->MakeUniqueSourceName("V"), "V1");
    }
    {
        UnitHarness harness(kTwoParts, kTargetFSEQ);
        OutPrgFunction* p = harness.Function("P");
        EXPECT_EQ(p->MakeUniqueSourceName("V"), "V");
        EXPECT_EQ(p->LocalName(Child<CVariableObject>(p->GetPart(), kKindVariable, "v")), "v1");
    }
    {
        UnitHarness harness(kTwoParts, kTargetCSEQ);
        OutPrgFunction* p = harness.Function("P");
        EXPECT_EQ(p->MakeUniqueSourceName("v"), "v1");
        EXPECT_EQ(p->MakeUniqueSourceName("v"), "v2");
    }
}

// The number of a bound given by a text is not checked.
constexpr int32_t kAnyNumber = -12345;

struct BoundsCase {
    const char* index;
    int32_t shift;
    int32_t lower;
    const char* lowerText;
    const char* lowerBaseText;
    int32_t upper;
    const char* upperText;
    bool openUpper;
};

TEST(IndexBoundsTest, BoundsWithShift) {
    UnitHarness harness(
        "PART P. m, n\nBEGIN\n"
        "  VARIABLE m, n INTEGER.\n"
        "  D : (i = 1 .. 10; j = m .. n; k = 1 .. n; p = m).\n"
        "END PART.\n",
        kTargetCSEQ);
    ASSERT_TRUE(harness.ok()) << harness.Messages();
    OutPrgFunction* p = harness.Function("P");
    const UnitAtWork unit(harness.Model().GetContext(), p);
    const BoundsCase cases[] = {
        {"i", 0, 1, "", "", 10, "", false},
        {"i", 2, -1, "", "", 8, "", false},
        {"i", -3, 4, "", "", 13, "", false},
        {"j", 2, kAnyNumber, "m - 2", "m", 99999, "n - 2", true},
        {"j", -1, kAnyNumber, "m + 1", "m", 99999, "n + 1", true},
        {"k", 0, 1, "", "", 99999, "n", true},
        // A single point: the lower text stands for both bounds.
        {"p", 0, kAnyNumber, "m", "m", kAnyNumber, "m", false},
    };
    for (const BoundsCase& c : cases) {
        const CIndexObject* index = Child<CIndexObject>(p->GetPart(), kKindIndex, c.index);
        ASSERT_NE(index, nullptr) << c.index;
        IndexBounds bounds;
        p->GetIndexBounds(index, bounds, c.shift);
        const std::string where = std::string(c.index) + " shift " + std::to_string(c.shift);
        if (c.lower != kAnyNumber) {
            EXPECT_EQ(bounds.lower, c.lower) << where;
        }
        EXPECT_EQ(bounds.lowerText, c.lowerText) << where;
        EXPECT_EQ(bounds.lowerBaseText, c.lowerBaseText) << where;
        EXPECT_EQ(bounds.upperText, c.upperText) << where;
        EXPECT_EQ(bounds.openUpper, c.openUpper) << where;
        if (c.upper != kAnyNumber) {
            EXPECT_EQ(bounds.upper, c.upper) << where;
        }
        EXPECT_EQ(bounds.indexName, c.index);
        EXPECT_EQ(bounds.shift, c.shift);
    }
}

}  // namespace

namespace {

// The items of an iteration's BOUNDARY and INITIAL scopes are built into the
// iteration's own groups, and three indexes mark where each part starts.
TEST(BuildItemsTest, BoundaryAndInitialFlattenedIntoTheIteration) {
    UnitHarness harness(
        "DOMAIN PARAMETERS N = 8.\n"
        "MAIN PART M.\nBEGIN\n"
        "  Line : (i = 1 .. N).\n"
        "  Inside : Line / i = 2 .. N - 1.\n"
        "  First : Line / i = 1.\n"
        "  Last : Line / i = N.\n"
        "  VARIABLE f, v DEFINED ON Line.\n"
        "  VARIABLE s INTEGER.\n"
        "  FOR Line ASSUME f = i.\n"
        "  ITERATION v (vOld), s ON t.\n"
        "    BOUNDARY\n"
        "      FOR First ASSUME v = f.\n"
        "      FOR Last ASSUME v = f.\n"
        "    END BOUNDARY\n"
        "    INITIAL s = 0 :\n"
        "      FOR Inside ASSUME v = f.\n"
        "    END INITIAL\n"
        "    FOR Inside ASSUME v = 0.5 * (vOld[i - 1] + vOld[i + 1]).\n"
        "    s = t.\n"
        "    EXIT WHEN t >= 5.\n"
        "  END ITERATION t.\n"
        "  OUTPUT v ON Line.\n"
        "END PART.\n",
        kTargetCSEQ);
    ASSERT_TRUE(harness.ok()) << harness.Messages();
    OutPrgFunction* main = harness.Function("M");
    const OutPrgExecScope* iteration = nullptr;
    for (const OutPrgExecScope::Group& group : main->GetGroups()) {
        for (const std::unique_ptr<OutPrgExecItem>& item : group) {
            if (item->AsObject()->GetKind() == kOutPrgIteration)
                iteration = static_cast<const OutPrgExecScope*>(item->AsObject());
        }
    }
    ASSERT_NE(iteration, nullptr);
    // No group but the last is empty, and the parts come in order.
    const int count = iteration->GetGroupCount();
    for (int g = 0; g + 1 < count; ++g)
        EXPECT_FALSE(iteration->GetGroups()[g].empty()) << g;
    EXPECT_LE(iteration->GetBoundaryGroup(), iteration->GetInitialGroup());
    EXPECT_LT(iteration->GetInitialGroup(), iteration->GetBodyGroup());
    EXPECT_LE(iteration->GetBodyGroup(), count);
    // Every planned operator of the three parts is there once: two boundary
    // ASSUMEs, the counter's start and the initial ASSUME, the body's two
    // (the exit condition is no item).
    int items = 0;
    for (const OutPrgExecScope::Group& group : iteration->GetGroups())
        items += static_cast<int>(group.size());
    EXPECT_EQ(items, 6);
    // The boundary values come first; the initial values stand before the
    // body starts.
    EXPECT_EQ(iteration->GetBoundaryGroup(), 0);
    for (int g = iteration->GetInitialGroup(); g < iteration->GetBodyGroup(); ++g) {
        for (const std::unique_ptr<OutPrgExecItem>& item : iteration->GetGroups()[g]) {
            const CVelixObject* source = item->AsObject()->GetSource();
            EXPECT_NE(OwnerOf(source)->GetKind(), kKindIteration) << "body item in the initial groups";
        }
    }
}

}  // namespace
