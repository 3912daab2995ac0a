// The bounds record that commands carry, and the zero-based index offset of C.
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "CaseNames.h"
#include "TestModel.h"
#include "codegen/CodeGeneratorC.h"
#include "codegen/CodeGeneratorF.h"
#include "model/Formula.h"
#include "model/IndexObject.h"

namespace {

// Checks how a bounds record holds each end as a number or a text, and how an index with a lower
// bound and a shift becomes a zero-based subscript. The first tests set fields on one record and
// read back its texts and counts. The offset rule is then tested twice: on plain values from a
// table through the static AppendLowerBoundOffset, and through AppendZeroBasedOffset on index
// objects whose lower bound formula returns a prepared result.
TEST(IndexBounds, NewBoundsAreEmptyAndNumeric) {
    const IndexBounds b;
    EXPECT_FALSE(b.openUpper);
    EXPECT_EQ(b.GetLowerText(), "0");
    EXPECT_EQ(b.GetUpperText(), "0");
    EXPECT_EQ(b.GetCount(), 1);
    EXPECT_EQ(b.GetConstantCount(), 1);
}

TEST(IndexBounds, SymbolicBoundsSetTheirNumberToOneAndHaveNoConstantCount) {
    IndexBounds b;
    b.SetLower(5);
    b.SetUpper(9);
    // Both ends count: 9 - 5 + 1 = 5.
    EXPECT_EQ(b.GetConstantCount(), 5);
    b.SetUpperText("N-2");
    EXPECT_EQ(b.upper, 1);
    EXPECT_EQ(b.GetUpperText(), "N-2");
    // One symbolic end is enough for a constant count of 0, although the lower bound is still the
    // number 5 here.
    EXPECT_EQ(b.GetConstantCount(), 0);
    b.SetLowerText("L");
    EXPECT_EQ(b.lower, 1);
    EXPECT_EQ(b.GetLowerText(), "L");
}

TEST(IndexBounds, BaseTextsAddTheShiftBackToTheNumbers) {
    IndexBounds b;
    b.SetLower(-1);
    b.SetUpper(8);
    b.SetShift(2);
    // The shift is added to the stored numbers: -1 + 2 = 1 and 8 + 2 = 10.
    EXPECT_EQ(b.GetLowerBaseText(), "1");
    EXPECT_EQ(b.GetUpperBaseText(), "10");
    b.SetLowerBaseText("L");
    b.SetUpperBaseText("N");
    EXPECT_EQ(b.GetLowerBaseText() + ".." + b.GetUpperBaseText(), "L..N");
    // A copy keeps every field.
    const IndexBounds copy = b;
    // Three pieces run together: base text "L", lower text "-1" and shift "2". The base text set
    // above has left the numeric lower bound alone.
    EXPECT_EQ(copy.GetLowerBaseText() + copy.GetLowerText() + std::to_string(copy.shift), "L-12");
}

struct OffsetCase {
    // Empty for a bound known only at run time; lowerText then stands for it.
    std::optional<int32_t> lowerValue;
    const char* lowerText;
    int32_t shift;
    const char* appended;
};

void PrintTo(const OffsetCase& c, std::ostream* out) {
    *out << (c.lowerValue ? std::to_string(*c.lowerValue) : c.lowerText) << " shift " << c.shift;
}

class IndexOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(IndexOffset, TurnsTheIndexIntoAZeroBasedSubscript) {
    const OffsetCase& c = GetParam();
    std::string text = "i";
    // A known bound is folded with the shift: shift 2 and lower 1 give "+1", shift 0 and lower -3
    // give "+3", and a sum of 0 appends nothing and returns false. A text bound is subtracted in
    // parentheses, followed by the signed shift unless that is 0.
    const bool appended = CodeGenerator::AppendLowerBoundOffset(c.lowerValue, c.lowerText, c.shift, text);
    EXPECT_EQ(text, std::string("i") + c.appended);
    EXPECT_EQ(appended, *c.appended != '\0');
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Offsets, IndexOffset,
                         ::testing::Values(
                             // Without an index the lower value is 0.
                             OffsetCase{0, "", 0, ""}, OffsetCase{0, "", 3, "+3"}, OffsetCase{0, "", -2, "-2"},
                             // A lower bound known at compile time.
                             OffsetCase{1, "", 2, "+1"}, OffsetCase{1, "", 0, "-1"}, OffsetCase{2, "", 2, ""},
                             OffsetCase{-3, "", 0, "+3"},
                             // A run-time lower bound.
                             OffsetCase{std::nullopt, "N", 0, "-(N)"}, OffsetCase{std::nullopt, "N", 1, "-(N)+1"},
                             OffsetCase{std::nullopt, "N", -4, "-(N)-4"}), NumberedCaseName());

// A lower bound whose evaluation for C is fixed by the test.
class FixedBound : public CFormula {
public:
    explicit FixedBound(EvaluatedFormula result) : CFormula(kKindFormulaValue), result_(std::move(result)) {}
    EvaluatedFormula Evaluate(const FormulaTextContext& text) override {
        // Fails the test if a generator evaluates the bound for another language than C.
        EXPECT_EQ(text.GetLanguage(), kLanguageC);
        return result_;
    }

private:
    EvaluatedFormula result_;
};
// clang-format on

std::string ZeroBased(CodeGenerator& generator, const CIndexObject* index, int32_t shift) {
    std::string text = "i";
    generator.AppendZeroBasedOffset(index, shift, text);
    return text;
}

TEST(IndexOffset, CIndexesUseTheEvaluatedLowerBoundFortranNone) {
    EvaluatedFormula one;
    // This result has a value, so the offset is folded to a number; the run-time one below has a
    // text and no value set.
    one.value = TypedValue(int32_t{1});
    one.text = "1";
    EvaluatedFormula runTime;
    runTime.text = "N";
    runTime.level = 0;
    TestModel model;
    CIndexObject& constant = *model.Program().NewIndex("constant");
    constant.SetLowerBound(new (model.Model()) FixedBound(one));
    CIndexObject& symbolic = *model.Program().NewIndex("symbolic");
    symbolic.SetLowerBound(new (model.Model()) FixedBound(runTime));

    CodeGeneratorC c;
    EXPECT_EQ(ZeroBased(c, &constant, 2), "i+1");
    EXPECT_EQ(ZeroBased(c, &constant, 1), "i");
    EXPECT_EQ(ZeroBased(c, &symbolic, 0), "i-(N)");
    // No index counts as lower bound 0, so the shift stands alone.
    EXPECT_EQ(ZeroBased(c, nullptr, 3), "i+3");
    CodeGeneratorF f;
    // The same index and shift gave "i+1" in C; the Fortran generator leaves the subscript as it
    // is.
    EXPECT_EQ(ZeroBased(f, &constant, 2), "i");
}

}  // namespace
