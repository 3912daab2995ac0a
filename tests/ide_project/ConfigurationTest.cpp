// Build configurations: defaults, comparisons and the option texts the
// compiler, the configurator and the analyzer are given.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "QtPrinters.h"

#include "ProcessRunner.h"
#include "project/PrjConfiguration.h"

namespace {

// Pins down what a build configuration starts with, which option texts and argument lists its
// fields produce and which changed fields call for a rebuild. The option tests set fields directly
// and compare the result with exact strings, so spaces and the order of options count. One test
// hands the arguments to the real compiler through RunVelixplus. The analyzer's options come from
// the nested AnalysisSettings, whose equality leaves the correctness analyzer out.
TEST(ConfigurationDefaults, FillEveryField) {
    const CPrjConfiguration debug(QStringLiteral("Debug"), QStringLiteral("my long project"));
    EXPECT_EQ(debug.name, QStringLiteral("Debug"));
    EXPECT_EQ(debug.target, kProjectTargetCOPENMP);
    // Cut to eight characters, with spaces turned into hyphens: both the space after my and the
    // one after long fall within the eight.
    EXPECT_EQ(debug.outputName, QStringLiteral("my-long-"));
    EXPECT_EQ(debug.debugExecutable, QStringLiteral("Debug/my-long-"));
    EXPECT_EQ(debug.outputPath, QStringLiteral("Debug"));
    EXPECT_EQ(debug.debugInfo, 1);
    EXPECT_EQ(debug.identifierLength, 32);
    EXPECT_EQ(debug.processors, 32);
    EXPECT_EQ(debug.bufferSize, 1000);
    EXPECT_EQ(debug.linkQuota, 2);
    EXPECT_EQ(debug.localPort, 1500);
    EXPECT_EQ(debug.threadsPerBlock, 0);
    EXPECT_EQ(debug.analysis.taskName, QStringLiteral("task"));
    EXPECT_EQ(debug.analysis.perProcessListing, 1);
    EXPECT_EQ(debug.analysis.level, 0);
    EXPECT_TRUE(debug.analysis.intervals.isEmpty());

    const CPrjConfiguration lower(QStringLiteral("debug"), QString());
    // The name is matched with its case: Debug turns debug information on, debug does not. An
    // empty project name falls back to velix, and the executable's folder is written Debug
    // although outputPath keeps debug.
    EXPECT_EQ(lower.debugInfo, 0);
    EXPECT_EQ(lower.outputName, QStringLiteral("velix"));
    EXPECT_EQ(lower.debugExecutable, QStringLiteral("Debug/velix"));
    EXPECT_EQ(lower.outputPath, QStringLiteral("debug"));
}

TEST(ConfigurationDefaults, SetDefaultsForgetsEverythingBefore) {
    CPrjConfiguration configuration(QStringLiteral("Release"), QStringLiteral("p"));
    configuration.compilerExtra = QStringLiteral("-x");
    configuration.analysis.intervals.append(CAnalyzerInterval{QStringLiteral("a.hop"), 1, 2, 0});
    configuration.analysis.correctnessTask = QStringLiteral("c");
    configuration.SetDefaults(QStringLiteral("Release"), QStringLiteral("p"));
    EXPECT_EQ(configuration, CPrjConfiguration(QStringLiteral("Release"), QStringLiteral("p")));
    // Checked on its own because equality ignores correctnessTask and would pass with the old
    // value left in.
    EXPECT_TRUE(configuration.analysis.correctnessTask.isEmpty());
}

struct CompilerCase {
    int target;
    int threads;
    int dynamicAllocation;
    int debug;
    const char* extra;
    const char* text;
};

void PrintTo(const CompilerCase& c, std::ostream* os) { *os << c.text; }

// The text starts with -t and the target's name, then come -threads, -dyn-alloc, -debug and the
// extra text, each left out when unset. 64 threads are written for target 9 but not for 8. A
// number outside the table, such as 42 or -1, is written as it is, and the double space inside the
// extra text survives.
class CompilerOptions : public testing::TestWithParam<CompilerCase> {};

TEST_P(CompilerOptions, Text) {
    CPrjConfiguration configuration(QStringLiteral("Release"), QStringLiteral("p"));
    configuration.target = GetParam().target;
    configuration.threadsPerBlock = GetParam().threads;
    configuration.dynamicAllocation = GetParam().dynamicAllocation;
    configuration.debugInfo = GetParam().debug;
    configuration.compilerExtra = QString::fromLatin1(GetParam().extra);
    EXPECT_EQ(configuration.GetCompilerOptions(), QString::fromLatin1(GetParam().text));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CompilerOptions,
    testing::Values(CompilerCase{8, 0, 0, 1, "", "-t COPENMP -debug"},
                    CompilerCase{9, 0, 0, 0, "", "-t CCUDA"},
                    CompilerCase{8, 64, 0, 0, "", "-t COPENMP"},
                    CompilerCase{9, 64, 1, 1, "", "-t CCUDA -threads 64 -dyn-alloc -debug"},
                    CompilerCase{0, 0, 0, 0, "-x  y", "-t FMPI -x  y"},
                    CompilerCase{4, 0, 1, 0, "", "-t FSEQ -dyn-alloc"},
                    CompilerCase{42, 0, 0, 0, "", "-t 42"},
                    CompilerCase{-1, 0, 0, 0, "", "-t -1"}), NumberedCaseName());

TEST(CompilerArguments, KeepEveryPieceWholeAndSplitTheExtraLikeWords) {
    CPrjConfiguration configuration(QStringLiteral("Debug"), QStringLiteral("p"));
    configuration.target = kProjectTargetCCUDA;
    configuration.threadsPerBlock = 128;
    // Quotes group words and are removed, and the semicolon is an ordinary character, so the
    // quoted piece and the semicolon become the one argument a b;. -nodebug comes from the extra
    // text and so lands after the configuration's own -debug.
    configuration.compilerExtra = QStringLiteral("-nodebug \"a b\"; rm x");
    EXPECT_EQ(configuration.GetCompilerArguments(),
              (QStringList{"-t", "CCUDA", "-threads", "128", "-debug", "-nodebug", "a b;", "rm", "x"}));
}
// clang-format on

// The compiler of this project accepts the names of seven targets and
// answers the other three as unknown languages.
TEST(CompilerArguments, TheCompilerTakesEveryOfferedTargetAndRejectsTheOthers) {
    for (int target = 0; target < kProjectTargetCount; ++target) {
        CPrjConfiguration configuration(QStringLiteral("Debug"), QStringLiteral("p"));
        configuration.target = target;
        configuration.threadsPerBlock = 256;
        configuration.dynamicAllocation = 1;
        std::vector<std::string> args{"-err-log", "OUTPUT.LOG", "-check-syntax"};
        for (const QString& arg : configuration.GetCompilerArguments())
            args.push_back(arg.toStdString());
        // The source does not exist, so the compiler exits with 1 for offered targets too. What
        // tells the two groups apart is the message about the output language.
        args.push_back("no-such-source.hop");
        const ProcessResult result = RunVelixplus(args);
        const std::string illegal = "Illegal output language: " + configuration.GetTargetName().toStdString();
        EXPECT_EQ(result.exitCode, 1) << target;
        EXPECT_EQ(result.err.find(illegal) != std::string::npos, !GetProjectTargetInfo(target).offered)
            << target << ": " << result.err;
    }
}

TEST(TargetTable, FortranAndMpiTargets) {
    CPrjConfiguration configuration;
    const int fortran[] = {0, 1, 2, 3, 4, 7};
    const int mpi[] = {0, 6};
    // Runs one step past both ends of the table, where the target must count as neither Fortran
    // nor MPI.
    for (int target = -1; target <= kProjectTargetCount; ++target) {
        configuration.target = target;
        EXPECT_EQ(configuration.IsFortranTarget(), std::count(std::begin(fortran), std::end(fortran), target) == 1);
        EXPECT_EQ(configuration.IsMPITarget(), std::count(std::begin(mpi), std::end(mpi), target) == 1);
    }
    configuration.target = kProjectTargetFMPI;
    EXPECT_EQ(configuration.GetOutputExtension(), QStringLiteral("fmp"));
    configuration.target = kProjectTargetCCUDA;
    EXPECT_EQ(configuration.GetOutputExtension(), QStringLiteral("cu"));
    configuration.target = 10;
    EXPECT_TRUE(configuration.GetOutputExtension().isEmpty());
}

TEST(ConfiguratorOptions, DefaultsNameTheOutputOnly) {
    const CPrjConfiguration configuration(QStringLiteral("Release"), QStringLiteral("proj"));
    EXPECT_EQ(configuration.GetConfiguratorOptions(QStringLiteral("proj")), QStringLiteral(" /eng /p=proj"));
    // The name passed in decides, not the configuration's own outputName: an empty one gives velix
    // although the project is proj.
    EXPECT_EQ(configuration.GetConfiguratorOptions(QString()), QStringLiteral(" /eng /p=velix"));
}

// section, linkQuota and fullHardNet are set from the start but show up only after the target
// becomes kProjectTargetFQTS, as /s, /lq and /full. The switches keep a fixed order, whatever the
// order of assignment.
TEST(ConfiguratorOptions, EverySwitchInItsPlace) {
    CPrjConfiguration configuration(QStringLiteral("Debug"), QStringLiteral("proj"));
    configuration.messagesLanguage = 1;
    configuration.printDetails = 1;
    configuration.errorsAsWarnings = 1;
    configuration.noIncludeFiles = 1;
    configuration.noConfiguratorDebug = 1;
    configuration.section = QStringLiteral("sec");
    configuration.linkQuota = 3;
    configuration.fullHardNet = 1;
    configuration.identifierLength = 8;
    configuration.warningsMask = 5;
    // The space matters here: the text form has /d=MY ID without quotes, while the argument list
    // keeps it as one element.
    configuration.identifier = QStringLiteral("MY ID");
    configuration.configuratorExtra = QStringLiteral("/x \"y z\"");
    EXPECT_EQ(configuration.GetConfiguratorOptions(QStringLiteral("out")),
              QStringLiteral(" /rus /dtl /err /incl /nodebug /l=8 /dwr=5 /d=MY ID /p=out /x \"y z\""));
    EXPECT_EQ(configuration.GetConfiguratorArguments(QStringLiteral("out")),
              (QStringList{"/rus", "/dtl", "/err", "/incl", "/nodebug", "/l=8", "/dwr=5", "/d=MY ID", "/p=out", "/x",
                           "y z"}));

    configuration.target = kProjectTargetFQTS;
    configuration.debugInfo = 0;
    EXPECT_EQ(configuration.GetConfiguratorOptions(QStringLiteral("out")),
              QStringLiteral(" /rus /dtl /err /incl /s=sec /lq=3 /full /l=8 /dwr=5 /d=MY ID /p=out /x \"y z\""));
    // A quota of 0 drops /lq, and a language number such as 7 gives /eng, like the default.
    configuration.linkQuota = 0;
    configuration.messagesLanguage = 7;
    EXPECT_EQ(configuration.GetConfiguratorOptions(QStringLiteral("out")),
              QStringLiteral(" /eng /dtl /err /incl /s=sec /full /l=8 /dwr=5 /d=MY ID /p=out /x \"y z\""));
}

TEST(ConfigurationComparison, SaysWhatMustBeRebuilt) {
    const CPrjConfiguration base(QStringLiteral("Debug"), QStringLiteral("p"));
    struct Change {
        const char* what;
        void (*apply)(CPrjConfiguration&);
        bool compile;
        bool configure;
    };
    const Change changes[] = {
        {"target", [](CPrjConfiguration& c) { c.target = 4; }, true, false},
        {"threads", [](CPrjConfiguration& c) { c.threadsPerBlock = 64; }, true, false},
        {"compiler extra case", [](CPrjConfiguration& c) { c.compilerExtra = "X"; }, true, false},
        {"buffer", [](CPrjConfiguration& c) { c.bufferSize = 5; }, true, false},
        {"processors", [](CPrjConfiguration& c) { c.processors = 5; }, false, false},
        {"output name", [](CPrjConfiguration& c) { c.outputName = "P"; }, false, true},
        {"no configurator debug", [](CPrjConfiguration& c) { c.noConfiguratorDebug = 1; }, false, true},
        {"section", [](CPrjConfiguration& c) { c.section = "s"; }, false, false},
        {"port", [](CPrjConfiguration& c) { c.localPort = 2000; }, false, false},
        {"correctness task", [](CPrjConfiguration& c) { c.analysis.correctnessTask = "t"; }, false, false},
        {"name", [](CPrjConfiguration& c) { c.name = "Other"; }, false, false},
    };
    for (const Change& change : changes) {
        // Each change starts from a fresh copy of base, so earlier ones cannot hide or cause a
        // difference.
        CPrjConfiguration changed = base;
        change.apply(changed);
        EXPECT_EQ(changed.CompilerSettingsDiffer(base), change.compile) << change.what;
        EXPECT_EQ(changed.ConfiguratorSettingsDiffer(base), change.configure) << change.what;
    }
    // Equality and the rebuild checks are separate questions: a port changes the first but not the
    // second, while the name and the correctness fields change neither.
    CPrjConfiguration port = base;
    port.localPort = 2000;
    EXPECT_NE(port, base);
    CPrjConfiguration correctness = base;
    correctness.analysis.correctnessExtra = QStringLiteral("e");
    correctness.name = QStringLiteral("Other");
    EXPECT_EQ(correctness, base);

    // processors and section cost no rebuild under the default target in the table above, but
    // under kProjectTargetFQTS these two changes make both comparisons true. The target is the
    // same on both sides, so it is not the cause.
    CPrjConfiguration qts = base;
    qts.target = kProjectTargetFQTS;
    CPrjConfiguration qtsChanged = qts;
    qtsChanged.processors = 5;
    qtsChanged.section = QStringLiteral("s");
    EXPECT_TRUE(qtsChanged.CompilerSettingsDiffer(qts));
    EXPECT_TRUE(qtsChanged.ConfiguratorSettingsDiffer(qts));
}

TEST(AnalyzerOptions, DefaultsNameTheTaskAndCountNothing) {
    AnalysisSettings settings;
    const auto all = [](const CAnalyzerInterval&) { return true; };
    // The number after the task counts the intervals that follow; each adds its two numbers and
    // its file in quotes.
    EXPECT_EQ(settings.GetAnalyzerOptions(all), QStringLiteral("-level 0 \"task\" 0 "));
    settings.intervals = {CAnalyzerInterval{QStringLiteral("a.hop"), 5, 9, 0}};
    EXPECT_EQ(settings.GetAnalyzerOptions(all), QStringLiteral("-level 0 \"task\" 1  5 9 \"a.hop\""));
}

TEST(AnalyzerOptions, ListOnlyUsableIntervalsAndPercentsInRange) {
    AnalysisSettings settings;
    // Zero is what brings -wp into the text; the default 1 writes nothing.
    settings.perProcessListing = 0;
    settings.byCommunicationTime = 1;
    // 101 is no percentage, so the switch is left out although byCommunicationTime is on; 30 is in
    // range and gives -srct 30.
    settings.communicationPercent = 101;
    settings.bySourceOrder = 1;
    settings.sourceOrderPercent = 30;
    // A negative level writes no -level at all.
    settings.level = -1;
    settings.analyzerExtra = QStringLiteral("-more");
    settings.intervals = {CAnalyzerInterval{QStringLiteral("a.hop"), 1, 2, 0},
                          CAnalyzerInterval{QStringLiteral("b.hop"), 3, 4, 1},
                          CAnalyzerInterval{QStringLiteral("c.hop"), 5, 6, 0}};
    const auto notA = [](const CAnalyzerInterval& i) { return i.file != QStringLiteral("a.hop"); };
    // The predicate removes a.hop and the 1 in its last field removes b.hop, so the count in the
    // text is 1, taken after both filters.
    EXPECT_EQ(settings.GetAnalyzerOptions(notA), QStringLiteral("-wp -srct 30 \"task\"-more 1  5 6 \"c.hop\""));
}

TEST(AnalyzerOptions, EqualityIgnoresTheCorrectnessAnalyzer) {
    AnalysisSettings a;
    AnalysisSettings b;
    b.correctnessTask = QStringLiteral("x");
    b.correctnessExtra = QStringLiteral("y");
    EXPECT_EQ(a, b);
    // Intervals do count in equality. Copying them over makes a and b equal again although the
    // correctness fields still differ.
    b.intervals.append(CAnalyzerInterval{});
    EXPECT_NE(a, b);
    AnalyzerIntervalList copy;
    b.GetIntervals(copy);
    a.SetIntervals(copy);
    EXPECT_EQ(a, b);
}

}  // namespace
