// The formula visitor's order of descent and stop flag, and its two index
// checkers.
#include "FormulaTestSupport.h"
#include "model/FormulaVisitor.h"

namespace {

// IK and KM share the index k, so a reduction nested in another can name the same index twice. A
// is declared over IJ, which makes its first subscript a condition on i and its second one on j.
class FormulaVisitorTest : public FormulaTest {
public:
    FormulaVisitorTest() {
        i_ = Index("i", 1, 10);
        j_ = Index("j", 1, 4);
        k_ = Index("k", 1, 5);
        m_ = Index("m", 1, 3);
        Domain("IJ", {i_, j_});
        Domain("IK", {i_, k_});
        Domain("KM", {k_, m_});
        Variable("A", kTypeReal, "IJ");
        DomainParameter("N", 7);
    }

    // Builds a reduction that is not yet determined. The tests hang it in a formula, call
    // Determine on the root before any visitor runs, and delete only the root.
    CFormulaReductionFunction* Sum(const std::string& domain, CFormula* argument) {
        auto* node = new (part_->Model()) CFormulaReductionFunction(part_, kReductionSum);
        node->SetDomainRef(part_->NewDomainRef(domain));
        node->AddArgument(argument, kParamIn, nullptr);
        return node;
    }

    CIndexObject* i_;
    CIndexObject* j_;
    CIndexObject* k_;
    CIndexObject* m_;
};

// Writes down every operation it passes, by name.
class RecordingVisitor : public CFormulaVisitor {
public:
    std::vector<std::string> trail;

    void VisitOperator(CFormulaOperator* node) override {
        trail.push_back("operator");
        // The name is noted before the base method descends, so the trail lists a parent ahead of
        // its children. Without the base call everything below the operator would be absent from
        // the trail.
        CFormulaVisitor::VisitOperator(node);
    }
    void VisitVariableDeclaration(CVariableObject* variable) override {
        trail.push_back("variable declaration");
        CFormulaVisitor::VisitVariableDeclaration(variable);
    }
    // Recorded as a leaf: there is no base call here, nor in VisitIdentifier.
    void VisitValue(CFormulaValue* node) override { trail.push_back("value"); }
    void VisitReductionFunction(CFormulaReductionFunction* node) override {
        trail.push_back("reduction");
        CFormulaVisitor::VisitReductionFunction(node);
    }
    void VisitIndex(CIndexObject* index) override {
        trail.push_back("index");
        CFormulaVisitor::VisitIndex(index);
    }
    void VisitDomainParameter(CDomainParameter* parameter) override {
        trail.push_back("domain parameter");
        CFormulaVisitor::VisitDomainParameter(parameter);
    }
    void VisitIdentifier(const IdentifierRef& identifier) override {
        trail.push_back("identifier " + identifier.GetNameOrEmpty());
    }
    void VisitActualParameter(CActualParameter* argument) override {
        trail.push_back("argument");
        CFormulaVisitor::VisitActualParameter(argument);
    }
    void VisitDomainRef(CDomainRef* reference) override {
        trail.push_back("domain reference");
        CFormulaVisitor::VisitDomainRef(reference);
    }
    void VisitIndexCondition(CIndexCondition* condition) override {
        trail.push_back("condition");
        CFormulaVisitor::VisitIndexCondition(condition);
    }
};

// For A[i + 1] the condition first yields the index i it constrains, then the operator, i and 1 of
// its expression. A reduction shows its argument before its domain reference, so IK comes last.
TEST_F(FormulaVisitorTest, WalksInTheOrderOfDescent) {
    // A[i + 1] * N + SUM((IK) 2)
    CFormula* formula =
        Op(kOpAdd, Op(kOpMultiply, Var("A", {Op(kOpAdd, Var("i"), Int(1))}), Var("N")), Sum("IK", Int(2)));
    ASSERT_TRUE(formula->Determine());
    RecordingVisitor visitor;
    visitor.Visit(formula);
    const std::vector<std::string> expected = {"operator",     "operator",  "variable declaration",
                                               "identifier A", "condition", "index",
                                               "identifier i", "operator",  "index",
                                               "identifier i", "value",     "domain parameter",
                                               "identifier N", "reduction",
                                               "identifier ",  // a built-in has no identifier of its own
                                               "argument",     "value",     "domain reference",
                                               "identifier IK"};
    EXPECT_EQ(visitor.trail, expected);
    delete formula;
}

TEST_F(FormulaVisitorTest, StoppedVisitorVisitsNothingFurther) {
    CFormula* formula = Op(kOpAdd, Var("N"), Var("i"));
    ASSERT_TRUE(formula->Determine());
    RecordingVisitor visitor;
    // The flag is raised before the walk starts, so not even the root operator reaches the trail,
    // and Visit leaves the flag set.
    visitor.Stop();
    visitor.Visit(formula);
    EXPECT_TRUE(visitor.trail.empty());
    EXPECT_TRUE(visitor.IsStopped());
    delete formula;
}

TEST_F(FormulaVisitorTest, UsageCheckerFindsTheIndexesAFormulaNames) {
    const std::vector<CIndexObject*> loop = {i_};
    // The table holds raw pointers, and the loop below deletes each formula after checking it.
    const std::vector<std::pair<CFormula*, bool>> cases = {
        {Var("A", {Op(kOpAdd, Var("i"), Int(1)), Var("j")}), true},
        {Var("A", {Int(3), Var("j")}), true},  // the positional condition constrains i
        {Op(kOpMultiply, Var("j"), Var("N")), false},
        {Op(kOpAdd, Int(2), Int(3)), false},
        {Sum("IK", Var("i")), true},
    };
    for (const auto& [formula, named] : cases) {
        ASSERT_TRUE(formula->Determine());
        // The stop flag doubles as the answer: it is set once an index of the loop is found. It
        // must start clear, so each formula gets a new checker.
        IndexesUsageChecker checker(&loop);
        checker.Visit(formula);
        EXPECT_EQ(checker.IsStopped(), named);
        delete formula;
    }
}

// The inner sum adds k and m first. The outer one then adds i and skips k, which is already in the
// list, giving k, m, i.
TEST_F(FormulaVisitorTest, ReductionIndexesComeInnerFirstEachNameOnce) {
    // SUM over (i; k) of an argument holding SUM over (k; m).
    CFormula* formula = Sum("IK", Op(kOpMultiply, Var("i"), Sum("KM", Op(kOpAdd, Var("k"), Var("m")))));
    ASSERT_TRUE(formula->Determine());
    std::vector<CIndexObject*> indexes;
    // The adder writes into the caller's vector, which therefore has to outlive it.
    RedFuncIndexAdder adder(&indexes);
    adder.Visit(formula);
    EXPECT_EQ(indexes, (std::vector<CIndexObject*>{k_, m_, i_}));
    delete formula;
}

}  // namespace
