/*
 * Compares configurations and entry lists member by member and builds configurations whose values
 * are worked out from a number. A test can build a configuration with SeededConfiguration, pass it
 * through the code under test and give both versions to ExpectSameConfiguration. The two functions
 * have to cover the same members: one that is seeded but not compared, or compared but left at its
 * default, would hide a loss. A failed ASSERT_EQ in a helper leaves only that helper, and the
 * calling test goes on.
 */
#include "ProjectTestSupport.h"

void ExpectSameConfiguration(const CPrjConfiguration& expected, const CPrjConfiguration& actual) {
    const std::string where = expected.name.toStdString();
// Adds the configuration's name and the member's own text to the message, since the line number
// alone does not tell which configuration differed.
#define SAME(field) EXPECT_EQ(expected.field, actual.field) << where << ": " #field
    SAME(name);
    SAME(target);
    SAME(noCache);
    SAME(errorsAsWarnings);
    SAME(noIncludeFiles);
    SAME(fullHardNet);
    SAME(reliability);
    SAME(economyOfMemory);
    SAME(identifierLength);
    SAME(processors);
    SAME(bufferSize);
    SAME(identifier);
    SAME(compilerExtra);
    SAME(configuratorExtra);
    SAME(outputName);
    SAME(messagesLanguage);
    SAME(warningsMask);
    SAME(linkQuota);
    SAME(section);
    SAME(outputPath);
    SAME(debugInfo);
    SAME(monitorExtra);
    SAME(debugExecutable);
    SAME(localPort);
    SAME(localDebugging);
    SAME(printDetails);
    SAME(noParameterCheck);
    SAME(noConfiguratorDebug);
    SAME(threadsPerBlock);
    SAME(dynamicAllocation);
    SAME(analysis.taskName);
    SAME(analysis.level);
    SAME(analysis.perProcessListing);
    SAME(analysis.byCommunicationTime);
    SAME(analysis.communicationPercent);
    SAME(analysis.bySourceOrder);
    SAME(analysis.sourceOrderPercent);
    SAME(analysis.analyzerExtra);
    SAME(analysis.correctnessTask);
    SAME(analysis.correctnessExtra);
#undef SAME
    // The sizes must agree before the loop, which reads both lists at the same index.
    ASSERT_EQ(expected.analysis.intervals.size(), actual.analysis.intervals.size()) << where;
    for (int i = 0; i < expected.analysis.intervals.size(); ++i) {
        const CAnalyzerInterval& e = expected.analysis.intervals[i];
        const CAnalyzerInterval& a = actual.analysis.intervals[i];
        // The members are compared singly because operator== of the interval is too lenient here:
        // it takes "a.hop" and "A.hop" as one file and the states 1 and 7 as equal.
        EXPECT_EQ(e.file, a.file) << where << " interval " << i;
        EXPECT_EQ(e.firstLine, a.firstLine) << where << " interval " << i;
        EXPECT_EQ(e.lastLine, a.lastLine) << where << " interval " << i;
        EXPECT_EQ(e.disabled, a.disabled) << where << " interval " << i;
    }
}

void ExpectSameEntries(const CProject& expected, const CProject& actual) {
    ASSERT_EQ(expected.GetEntryCount(), actual.GetEntryCount());
    for (int i = 0; i < expected.GetEntryCount(); ++i)
        EXPECT_EQ(expected.EntryAt(i), actual.EntryAt(i)) << "entry " << i;
}

CPrjConfiguration SeededConfiguration(const QString& name, int seed) {
    CPrjConfiguration c(name, QString());
    // The remainder keeps the target within the known ones; seed 0 gives 1 % kProjectTargetCount.
    // A negative seed could give a negative target, so seeds start at 0.
    c.target = (seed * 3 + 1) % kProjectTargetCount;
    c.noCache = seed + 1;
    c.errorsAsWarnings = seed + 2;
    c.noIncludeFiles = seed + 3;
    c.fullHardNet = -seed - 1;
    c.reliability = seed + 5;
    c.economyOfMemory = seed + 6;
    c.identifierLength = 6 + seed;
    c.processors = 100 + seed;
    // Counts down from a large value, so a higher seed stays below it.
    c.bufferSize = 1000000 - seed;
    c.identifier = QStringLiteral("ID %1").arg(seed);
    // The double space, the quotes and the space at the end show whether the text is kept exactly,
    // without trimming or splitting.
    c.compilerExtra = QStringLiteral("-x  \"a b\" %1 ").arg(seed);
    c.configuratorExtra = QStringLiteral("/c=%1 ü").arg(seed);
    c.outputName = QStringLiteral(" out %1 ").arg(seed);
    c.messagesLanguage = 1;
    c.warningsMask = 8191 - seed;
    c.linkQuota = seed % 2 ? 0 : 3;
    // Cyrillic does not fit into Latin-1, unlike the ü above, so a conversion through Latin-1
    // would be noticed here.
    c.section = QStringLiteral("Секция %1").arg(seed);
    c.outputPath = QStringLiteral("/abs/out %1").arg(seed);
    c.debugInfo = seed + 7;
    c.monitorExtra = QStringLiteral("-np %1").arg(seed + 2);
    c.debugExecutable = QStringLiteral("bin\\prog%1.exe").arg(seed);
    c.localPort = 32767 - seed;
    c.localDebugging = 1;
    c.printDetails = seed + 8;
    c.noParameterCheck = seed + 9;
    c.noConfiguratorDebug = seed + 10;
    c.threadsPerBlock = 1000000 - seed;
    c.dynamicAllocation = seed + 11;
    c.analysis.taskName = QStringLiteral("task %1").arg(seed);
    c.analysis.level = -seed - 2;
    c.analysis.perProcessListing = 0;
    c.analysis.byCommunicationTime = seed + 12;
    c.analysis.communicationPercent = 100 + seed;
    c.analysis.bySourceOrder = seed + 13;
    c.analysis.sourceOrderPercent = -seed;
    c.analysis.analyzerExtra = QStringLiteral(" -e %1").arg(seed);
    c.analysis.correctnessTask = QStringLiteral("corr %1").arg(seed);
    c.analysis.correctnessExtra = QStringLiteral("-k %1").arg(seed);
    // The line numbers reach both ends of a 32-bit int. The lowest is written as a subtraction
    // because 2147483648 by itself does not fit into an int.
    c.analysis.intervals = {CAnalyzerInterval{QStringLiteral("dir %1/a b.hop").arg(seed), seed, 2147483647, 0},
                            CAnalyzerInterval{QStringLiteral("/Ü/x.hop"), -2147483647 - 1, seed, 1}};
    return c;
}
