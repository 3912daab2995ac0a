// The declaration checks: which object each name denotes, repeated and
// undefined names, distribution indexes and the run-time size revision.
#include "DomainTestSupport.h"
#include "basic/SourceFile.h"
#include "model/ConstantObject.h"
#include "model/ExternalPart.h"
#include "model/OperatorObject.h"
#include "model/VariableObject.h"

namespace {

// Builds small programs in memory, runs the declaration checks on them, and compares the resulting
// messages, places, identifier maps and run-time size flags with the expected ones. Each test
// first declares its scopes and objects through program_ and the helpers, then calls
// CheckDeclarations once, and reads the results only after that. Objects whose place matters go
// through At, which ties them to file_; Places and DeclarationOf then tell which of several
// objects with the same name was reported or chosen.
class DeclarationCheckTest : public DomainModelTest {
public:
    // Forty dummy lines, so that the line numbers the tests hand to At exist in the file.
    DeclarationCheckTest() : file_("d.hop") { file_.SetLines(std::vector<std::string>(40, "line")); }

    // Places the object on its own line, so that messages show which is which.
    template <typename Object>
    Object* At(Object* object, int line) {
        // The line is 0-based here, while Places reports it 1-based: an object put at 4 shows up
        // as 5.
        object->SetStart(&file_, line, 0, {});
        return object;
    }
    CPartObject* NewPart(const std::string& name, int line) {
        CPartObject* part = At(program_.NewPart(kKindPart), line);
        part->SetName(name);
        return part;
    }
    static CVariableObject* NewVariable(CScopeObject* scope, const std::string& name,
                                        ParameterKind parameterKind = kParamLocal) {
        CVariableObject* variable = scope->NewVariable(nullptr);
        variable->SetName(name);
        variable->SetType(kTypeInteger);
        variable->SetParameterKind(parameterKind);
        return variable;
    }
    // The lines of each message's places, 1-based; 0 for a missing second place.
    std::vector<std::pair<int, int>> Places() {
        // Keeps the order in which the messages are stored, so the pairs line up with those of
        // Messages(). A real line is at least 1 here, which leaves 0 free to mean no second place.
        std::vector<std::pair<int, int>> places;
        for (const CompilerMessage& message : testModel_.Context().GetMessages())
            places.emplace_back(message.First().line + 1, message.HasSecondPlace() ? message.Second().line + 1 : 0);
        return places;
    }
    static CVelixObject* DeclarationOf(CScopeObject* scope, const std::string& name) {
        // Looks in the map of this one scope only; a name without an entry gives null.
        IdentifierEntry* entry = scope->GetIdentifierMap().Find(name);
        return entry ? entry->declaration : nullptr;
    }

    SourceFile file_;
};

TEST_F(DeclarationCheckTest, RepeatedNamesInOneScopeAndAcrossScopes) {
    At(program_.NewConstant("x"), 1)->SetFormula(Num(1));
    At(program_.NewConstant("x"), 2)->SetFormula(Num(2));
    CPartObject* part = NewPart("p", 3);
    // This x clashes with the constants of the enclosing program, not with anything in the part.
    // Its message names the first constant, at 1, and not the repeated one at 2, hence the pair
    // {2, 5}.
    At(NewVariable(part, "x"), 4);
    At(NewVariable(part, "y"), 5);
    At(NewVariable(part, "y"), 6);
    EXPECT_FALSE(program_.CheckDeclarations());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Repeated declaration of identifier 'x'",
                                                    "Repeated declaration of identifier 'y'",
                                                    "Repeated declaration of identifier 'x'"}));
    // The earlier declaration first; the outer one before the local one.
    EXPECT_EQ(Places(), (std::vector<std::pair<int, int>>{{2, 3}, {6, 7}, {2, 5}}));
}

TEST_F(DeclarationCheckTest, InnerIndexWinsOverOuterIndex) {
    CIndexObject* outer = Index("i", 1, 10);
    CPartObject* part = NewPart("p", 1);
    CIndexObject* inner = Index(part, "i", Num(1), Num(5));
    // A second index i in the same part is no error, unlike a repeated variable: the first one
    // declared keeps the name.
    CIndexObject* second = Index(part, "i", Num(1), Num(3));
    EXPECT_TRUE(program_.CheckDeclarations());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(DeclarationOf(part, "i"), inner);
    EXPECT_EQ(DeclarationOf(&program_, "i"), outer);
    EXPECT_NE(DeclarationOf(part, "i"), second);
}

TEST_F(DeclarationCheckTest, PartBodiesReplaceExternalsAndComputes) {
    CPartObject* caller = NewPart("caller", 1);
    // This compute names a part that has a body, so p in the caller must lead to that body;
    // "lonely" has none, and its name stays with the compute operator itself.
    caller->NewCompute("p");
    caller->NewCompute("lonely");
    program_.NewExternalPart("p");
    CPartObject* body = NewPart("p", 2);
    CPartObject* body2 = NewPart("q", 3);
    // For q the external comes after the body, for p before it: the body must win in either order.
    program_.NewExternalPart("q");
    CFunctionObject* function = program_.NewFunction(kTypeReal);
    program_.NewExternalFunction("f");
    function->SetName("f");
    EXPECT_TRUE(program_.CheckDeclarations()) << ::testing::PrintToString(Messages());
    EXPECT_EQ(DeclarationOf(&program_, "p"), body);
    EXPECT_EQ(DeclarationOf(&program_, "q"), body2);
    EXPECT_EQ(DeclarationOf(&program_, "f"), function);
    EXPECT_EQ(DeclarationOf(caller, "p"), body);
    // Stops the test on a null declaration, which the next line would dereference.
    ASSERT_NE(DeclarationOf(caller, "lonely"), nullptr);
    EXPECT_EQ(DeclarationOf(caller, "lonely")->GetKind(), kKindOperatorCompute);
}

TEST_F(DeclarationCheckTest, MainPartSharesItsNameWithNothing) {
    CPartObject* main = At(program_.NewPart(kKindMainPart), 1);
    main->SetName("m");
    At(program_.NewConstant("m"), 2)->SetFormula(Num(1));
    EXPECT_FALSE(program_.CheckDeclarations());
    // The clash is reported once, although the two objects are of different kinds.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Repeated declaration of identifier 'm'"});
}

TEST_F(DeclarationCheckTest, UndefinedNamesTakeTheKindOfTheirFirstUser) {
    CPartObject* part = NewPart("p", 1);
    CFormula* use = At(Name(part, "y"), 7);
    Index(part, "i", Num(1), use);
    // Created after the use of y, yet its message is expected first, so the order of messages is
    // not that of creation.
    part->NewDomainRef("Nowhere");
    EXPECT_FALSE(program_.CheckDeclarations());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Undefined DOMAIN 'Nowhere'", "Undefined VARIABLE 'y'"}));
}

TEST_F(DeclarationCheckTest, DistributionIndexesOncePerScopeAndLevel) {
    At(program_.NewDistributionIndex("g"), 1);
    CPartObject* part = NewPart("p", 2);
    At(part->AddDistributionIndex("k"), 3);
    At(part->AddDistributionIndex("k"), 4);
    EXPECT_FALSE(program_.CheckDeclarations());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Repeated declaration of identifier 'k'",
                                                    "Repeated declaration of distribution indexes"}));
    // The second k repeats the first, giving {4, 5}. The first k also clashes with g of the
    // program despite its different name, giving {2, 4}, because both levels declare distribution
    // indexes.
    EXPECT_EQ(Places(), (std::vector<std::pair<int, int>>{{4, 5}, {2, 4}}));
    // Two indexes were added to the part, but the repeated one must not remain in its list.
    EXPECT_EQ(part->GetDistributionIndexes().size(), 1u);
    EXPECT_EQ(program_.GetDistributionIndexes().size(), 1u);
}

TEST_F(DeclarationCheckTest, RunTimeSizesStayOnlyForInParameters) {
    CPartObject* part = NewPart("p", 1);
    part->NewFormalParameter("n", kParamIn);
    // The variable carries the same name as the formal parameter and is marked as an in parameter;
    // the pair must not count as a repeated declaration.
    NewVariable(part, "n", kParamIn);
    NewVariable(part, "m");
    struct Case {
        const char* name;
        CFormula* upper;
        bool domainKeeps;
        bool indexKeeps;
    };
    // An upper bound that uses n keeps both flags, also inside a sum, and one that uses the local
    // m loses both. With the constant 7 the two differ: the domain loses its flag and the index
    // keeps it.
    const Case cases[] = {
        {"DN", Name(part, "n"), true, true},
        {"DM", Name(part, "m"), false, false},
        {"DNPlus", Op(kOpAdd, Name(part, "n"), Num(1)), true, true},
        {"DMPlus", Op(kOpAdd, Num(1), Name(part, "m")), false, false},
        {"DValue", Num(7), false, true},
    };
    std::vector<std::pair<CDomainObject*, CIndexObject*>> made;
    for (const Case& c : cases) {
        CIndexObject* index = Index(part, std::string("i") + c.name, Num(1), c.upper);
        // Both flags start out set, so a false afterwards shows that the check cleared it.
        index->SetRunTimeSize(true);
        CDomainObject* domain = Domain(part, c.name, {index});
        domain->SetRunTimeSize(true);
        made.emplace_back(domain, index);
    }
    // Clearing a flag is a silent correction: the check still succeeds.
    EXPECT_TRUE(program_.CheckDeclarations()) << ::testing::PrintToString(Messages());
    for (size_t k = 0; k < made.size(); ++k) {
        EXPECT_EQ(made[k].first->IsRunTimeSize(), cases[k].domainKeeps) << cases[k].name;
        EXPECT_EQ(made[k].second->IsRunTimeSize(), cases[k].indexKeeps) << cases[k].name;
    }
}

}  // namespace
