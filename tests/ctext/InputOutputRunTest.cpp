// The input/output program compiled as C and as C++ and run on a data file:
// it reads and writes the values its formats say, and a data file that
// cannot be opened stops it with the file's name and exit code 1.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GoldenPrograms.h"
#include "ProcessRunner.h"
#include "TempDir.h"

namespace {

// One value as printf right-aligns it in a field of the width, after the
// blank that leads every array value.
std::string Value(const std::string& text, size_t width) {
    return " " + std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

const char* const kExpectedStandardOutput =
    "N=    7\n"
    "\nX=     2.750\n"
    "Dee \"q\" 100%  1.2500e+03\t\n"
    "L=       1\n"
    "X=     3\n";

std::string ExpectedOutputFile() {
    std::string text = "A=\nA(i=1..2,j=1..3)=\n";
    for (const char* a : {"1.00", "2.00", "3.00", "4.00", "5.00", "6.00"})
        text += Value(a, 8);
    text += "\nK=\n" + Value("10", 30) + Value("20", 30) + "\n" + Value("30", 30) + Value("40", 30) + "\n\n";
    text += "B=\n";
    for (int k = 1; k <= 2; ++k) {
        text += "B(k=" + std::to_string(k) + ",i=1..2,j=1..3)=\n";
        for (int i = 1; i <= 2; ++i) {
            const auto b = [&](int j) { return Value(std::to_string(k * 100 + i * 10 + j) + ".0", 40); };
            text += b(1) + b(2) + "\n" + b(3) + "\n";
        }
    }
    text += "\nA=\n";
    for (const char* a : {"1.0", "4.0", "2.0", "5.0", "3.0", "6.0"})
        text += Value(a, 6);
    return text + "\n";
}

struct Language {
    const char* compiler;
    const char* name;
};

void PrintTo(const Language& c, std::ostream* out) { *out << c.name; }

class InputOutputRun : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        const std::string source = dir_.Write("inout.src", GenerateText(InputOutputProgram()));
        const ProcessResult build = RunProcess(
            GetParam().compiler, {"-x", GetParam().name, source, "-x", "none", "-o", dir_.File("inout"), "-lm"});
        ASSERT_EQ(build.exitCode, 0) << build.both;
    }

    TempDir dir_;
};

TEST_P(InputOutputRun, ReadsAndWritesTheValuesTheFormatsSay) {
    dir_.Write(kInputFileName, kInputData);
    const ProcessResult run = RunProcess(dir_.File("inout"), {}, dir_.Path());
    EXPECT_EQ(run.exitCode, 0) << run.both;
    EXPECT_EQ(run.out, kExpectedStandardOutput);
    EXPECT_EQ(dir_.Read(kOutputFileName), ExpectedOutputFile());
}

TEST_P(InputOutputRun, AMissingDataFileStopsTheProgramWithItsName) {
    const ProcessResult run = RunProcess(dir_.File("inout"), {}, dir_.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "Error while open file '" + std::string(kInputFileName) + "'\n");
    EXPECT_FALSE(dir_.Exists(kOutputFileName));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Languages, InputOutputRun,
                         ::testing::Values(Language{"gcc", "c"}, Language{"g++", "c++"}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name == std::string("c") ? "C" : "Cxx");
                         });

}  // namespace
// clang-format on
