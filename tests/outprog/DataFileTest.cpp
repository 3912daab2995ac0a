// The data files INPUT and OUTPUT share in a unit: opened at first use,
// shared while the name and the direction stay, closed right after the last
// statement that used them; unit numbers unique in the whole program.
#include <gtest/gtest.h>

#include "UnitHarness.h"
#include "basic/TargetLanguage.h"
#include "model/ScopeObjects.h"

namespace {

const char* const kTwoUnits =
    "PART Other.\nBEGIN\nEND PART.\n"
    "MAIN PART M.\nBEGIN\nEND PART.\n";

// Drives one unit by hand: the unit start, then the steps a test adds in
// between, then the unit end, as the operators of the unit would.
class DataFileTest : public ::testing::Test {
protected:
    void StartUnit(const std::string& name) {
        function_ = harness_.Function(name);
        ASSERT_NE(function_, nullptr);
        harness_.Model().GetContext().SetUnit(function_);
        harness_.Generator().AddStartPart(name, 0);
    }
    // An output statement on the current file, as an OUTPUT operator writes it.
    void Write(const std::string& file, const std::string& text) {
        function_->OpenDataFile(file, OutPrgFunction::kDataFileWrite);
        harness_.Generator().AddOutputString(function_->GetDataFileUnit(), text);
        function_->MarkDataFileEnd();
    }
    void Comment(const std::string& text) { harness_.Generator().AddComment(text); }
    std::string EndUnit() {
        function_->GenerateEnd();
        harness_.Model().GetContext().SetUnit(nullptr);
        return Body(harness_.Text());
    }
    // The file statements and comments of the text, one per line, with
    // the check after each open left out.
    static std::string Body(const std::string& text) {
        std::string body;
        for (const std::string& line : Lines(text)) {
            const std::string statement = line.substr(
                line.find_first_not_of('\t') == std::string::npos ? line.size() : line.find_first_not_of('\t'));
            for (const char* kind : {"fopen(", "fprintf(", "fscanf(", "fclose(", "// "}) {
                if (statement.find(kind) != std::string::npos && statement.find("Velix+") == std::string::npos) {
                    body += statement + "\n";
                    break;
                }
            }
        }
        return body;
    }

    UnitHarness harness_{kTwoUnits, kTargetCSEQ};
    OutPrgFunction* function_ = nullptr;
};

TEST_F(DataFileTest, OneFileSharedByConsecutiveOutputs) {
    StartUnit("M");
    Write("a.txt", "one");
    Write("a.txt", "two");
    Comment("later");
    EXPECT_EQ(EndUnit(),
              "file8=fopen(\"a.txt\",file8Written ? \"at\" : \"wt\");\n"
              "fprintf(file8,\"one\\n\");\n"
              "fprintf(file8,\"two\\n\");\n"
              "fclose(file8);\n"
              "// later\n");
}

TEST_F(DataFileTest, AnotherFileKeepsTheFirstOpen) {
    StartUnit("M");
    Write("a.txt", "one");
    Write("b.txt", "two");
    Write("", "screen");
    Write("a.txt", "three");
    const std::string body = EndUnit();
    // a.txt is opened once and keeps its output; b.txt gets the next number;
    // the standard output closes nothing.
    EXPECT_EQ(body.find("fopen(\"a.txt\""), body.rfind("fopen(\"a.txt\"")) << body;
    EXPECT_NE(body.find("file9=fopen(\"b.txt\",file9Written ? \"at\" : \"wt\");"), std::string::npos) << body;
    EXPECT_NE(body.find("fprintf(stdout,\"screen\\n\");"), std::string::npos) << body;
    EXPECT_LT(body.find("fprintf(file8,\"three\\n\");"), body.find("fclose(file8);")) << body;
    EXPECT_LT(body.find("fprintf(file9,\"two\\n\");"), body.find("fclose(file9);")) << body;
    EXPECT_LT(body.find("fclose(file9);"), body.find("fprintf(stdout,\"screen\\n\");")) << body;
}

TEST_F(DataFileTest, ReadThenWrittenIsClosedAndOpenedAgain) {
    StartUnit("M");
    function_->OpenDataFile("a.dat", OutPrgFunction::kDataFileRead);
    harness_.Generator().AddInputScalar(function_->GetDataFileUnit(), "&x", "%f");
    function_->MarkDataFileEnd();
    Comment("between");
    Write("a.dat", "out");
    const std::string body = EndUnit();
    EXPECT_LT(body.find("file8=fopen(\"a.dat\",\"rt\");"), body.find("fclose(file8);")) << body;
    EXPECT_LT(body.find("fclose(file8);"), body.find("// between")) << body;
    EXPECT_LT(body.find("// between"), body.find("file9=fopen(\"a.dat\",file9Written ? \"at\" : \"wt\");")) << body;
    EXPECT_LT(body.find("fprintf(file9,\"out\\n\");"), body.find("fclose(file9);")) << body;
}

TEST_F(DataFileTest, UnitNumbersAreUniqueInTheProgram) {
    StartUnit("Other");
    Write("a.txt", "one");
    function_->GenerateEnd();
    StartUnit("M");
    Write("a.txt", "two");
    const std::string body = EndUnit();
    EXPECT_NE(body.find("file8=fopen(\"a.txt\",file8Written ? \"at\" : \"wt\");"), std::string::npos) << body;
    EXPECT_NE(body.find("file9=fopen(\"a.txt\",file9Written ? \"at\" : \"wt\");"), std::string::npos) << body;
    EXPECT_FALSE(function_->CloseDataFile());
    EXPECT_EQ(function_->GetDataFileUnit(), 0);
}

}  // namespace
