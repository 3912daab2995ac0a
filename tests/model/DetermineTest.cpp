// The determination protocol: each object once, one message 29 per cycle,
// siblings determined after a failure.
#include <map>
#include <memory>

#include "ModelTestSupport.h"
#include "model/ScopeObjects.h"

namespace {

// A constant table: name -> the constant it is defined by (empty: a value).
struct DetermineCase {
    // gtest appends this to the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // A vector and not a map, because the order decides which constant is determined first and so
    // which name the message carries: in TwoConstants "a" comes first, so the cycle is reported
    // for 'a' and not for 'b'.
    std::vector<std::pair<std::string, std::string>> definitions;  // in declaration order
    // An empty list also means that the determination of the whole program must succeed.
    std::vector<std::string> failed;                               // the constants that end failed
    std::vector<std::string> messages;                             // texts, in order
};

void PrintTo(const DetermineCase& c, std::ostream* out) { *out << c.name; }

class DetermineProtocolTest : public ModelTest, public ::testing::WithParamInterface<DetermineCase> {};

TEST_P(DetermineProtocolTest, ReportsEachCycleOnceAndGoesOn) {
    const DetermineCase& c = GetParam();
    CProgramObject& program = program_;
    std::map<std::string, CConstant*> constants;
    // The constants are created in a first pass, so that a definition can name one declared later.
    // In Chain "a" refers to "b", and at() below would throw if "b" were not in the map yet.
    for (const auto& [name, definedBy] : c.definitions)
        constants[name] = program.NewConstant(name);
    for (const auto& [name, definedBy] : c.definitions) {
        // A null target makes the formula a plain value, which determines at once and ends a
        // chain.
        CConstant* target = definedBy.empty() ? nullptr : constants.at(definedBy);
        constants[name]->SetFormula(new (Model()) ConstantRefFormula(target, 1));
    }

    const bool ok = program.Determine();
    EXPECT_EQ(ok, c.failed.empty());
    EXPECT_EQ(MessageTexts(), c.messages);
    // Constants outside the failed list must be done, not merely untouched: in SiblingsGoOn "c"
    // and "d" follow the failed pair and still have to be determined.
    for (const auto& [name, constant] : constants) {
        const bool shouldFail = std::find(c.failed.begin(), c.failed.end(), name) != c.failed.end();
        EXPECT_EQ(constant->GetDetermineState(), shouldFail ? kDetermineFailed : kDetermineDone) << name;
    }

    // A second determination repeats no work and no message.
    EXPECT_EQ(program.Determine(), ok);
    // A finished constant must answer with its stored outcome, true for a done one and false for a
    // failed one.
    for (const auto& [name, constant] : constants)
        EXPECT_EQ(constant->Determine(), constant->IsDetermined()) << name;
    EXPECT_EQ(MessageTexts().size(), c.messages.size());
}

// clang-format off
const DetermineCase kDetermineCases[] = {
    {"Chain", {{"a", "b"}, {"b", ""}}, {}, {}},
    {"SelfReference", {{"a", "a"}}, {"a"}, {"Interdependence founded while determine 'a'"}},
    {"TwoConstants", {{"a", "b"}, {"b", "a"}}, {"a", "b"}, {"Interdependence founded while determine 'a'"}},
    {"CycleBelowTheFirst",
     {{"a", "b"}, {"b", "c"}, {"c", "b"}},
     {"a", "b", "c"},
     {"Interdependence founded while determine 'b'"}},
    {"SiblingsGoOn",
     {{"a", "b"}, {"b", "a"}, {"c", ""}, {"d", "c"}},
     {"a", "b"},
     {"Interdependence founded while determine 'a'"}},
    {"TwoCycles",
     {{"a", "b"}, {"b", "a"}, {"c", "c"}},
     {"a", "b", "c"},
     {"Interdependence founded while determine 'a'", "Interdependence founded while determine 'c'"}},
};
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DetermineProtocolTest, ::testing::ValuesIn(kDetermineCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DetermineTest : public ModelTest {};

TEST_F(DetermineTest, ConstantTakesTheValueOfItsDefinition) {
    CProgramObject& program = program_;
    CConstant* a = program.NewConstant("a");
    CConstant* b = program.NewConstant("b");
    // "a" is created first and refers to "b", which has no value yet. Determining the formula of
    // "a" determines "b" on the way, so 2 is there to be read and "a" becomes 2 + 1 = 3.
    a->SetFormula(new (Model()) ConstantRefFormula(b, 1));  // a = b + 1
    b->SetFormula(new (Model()) ConstantRefFormula(nullptr, 2));  // b = 2
    ASSERT_TRUE(program.Determine());
    EXPECT_EQ(b->GetValue().ToInteger(), 2);
    EXPECT_EQ(a->GetValue().ToInteger(), 3);
    EXPECT_EQ(a->GetValue().GetTag(), kTypeInteger);
}
// clang-format on

TEST_F(DetermineTest, ConstantNeedsAConstantFormula) {
    CProgramObject& program = program_;
    CConstant* x = program.NewConstant("x");
    // The bool constructor gives a formula that determines successfully but denies being constant,
    // so the failure has to come from the constant and not from its formula.
    x->SetFormula(new (Model()) ConstantRefFormula(false));
    EXPECT_FALSE(program.Determine());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Value expected"});
    EXPECT_TRUE(x->GetValue().IsEmpty());
}

TEST_F(DetermineTest, CycleWithoutNameUsesTheKindName) {
    // An object that determines itself again while in progress, named only
    // by its kind (or not at all).
    struct SelfLoop : CVelixObject {
        explicit SelfLoop(ObjectKind kind) : CVelixObject(kind) {}
        // The inner call is evaluated before EndDetermine runs, so it meets the object still in
        // progress. BeginDetermine then returns false and leaves the outcome in result, which ends
        // the recursion after one level.
        bool Determine() override {
            bool result = false;
            if (!BeginDetermine(result))
                return result;
            return EndDetermine(Determine());
        }
    };
    // No scope takes these two objects, so the test owns them; they are destroyed before the
    // fixture's model.
    const std::unique_ptr<SelfLoop> loop(new (Model()) SelfLoop(kKindIteration));
    const std::unique_ptr<SelfLoop> block(new (Model()) SelfLoop(kKindSequentialBlock));
    EXPECT_FALSE(loop->Determine());
    EXPECT_FALSE(block->Determine());
    // The iteration shows its kind name between the quotes, while the sequential block has neither
    // name nor kind name and leaves them empty.
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Interdependence founded while determine 'ITERATION'",
                                                        "Interdependence founded while determine ''"}));
}

// The failing constant must be created before the good one: only then does a determined "good"
// show that the program went on after the failure.
TEST_F(DetermineTest, FailedChildFailsParentButLaterSiblingsAreDetermined) {
    CProgramObject& program = program_;
    CConstant* bad = program.NewConstant("bad");
    bad->SetFormula(new (Model()) ConstantRefFormula(false));
    CConstant* good = program.NewConstant("good");
    good->SetFormula(new (Model()) ConstantRefFormula(nullptr, 5));
    EXPECT_FALSE(program.Determine());
    EXPECT_EQ(program.GetDetermineState(), kDetermineFailed);
    EXPECT_TRUE(good->IsDetermined());
    EXPECT_EQ(good->GetValue().ToInteger(), 5);
}

}  // namespace
