/*
 * Gives a project configuration its default settings, compares configurations and turns the
 * settings into command-line options for the compiler, the configurator and the analyzer. Compiler
 * and configurator options come both as one string and as an argument list, built from the same
 * switches so that the two agree. A table indexed by target supplies names, extensions and
 * language traits. The comparisons are split by tool, and equality is built on them.
 */
#include "project/PrjConfiguration.h"

#include <QProcess>

#include <cassert>

namespace {

// GetProjectTargetInfo uses the target number as the index, so the rows must stand in the order of
// the target constants, without gaps.
const ProjectTargetInfo kProjectTargets[kProjectTargetCount] = {
    {kProjectTargetFMPI, "FMPI", "fmp", true, true, true},
    {kProjectTargetFQTS, "FQTS", "FOR", true, false, false},
    {kProjectTargetFPVM, "FPVM", "FT", true, false, false},
    {kProjectTargetFPVM_P, "FPVM_P", "FT", true, false, false},
    {kProjectTargetFSEQ, "FSEQ", "for", true, false, true},
    {kProjectTargetCSEQ, "CSEQ", "cc", false, false, true},
    {kProjectTargetCMPI, "CMPI", "cc", false, true, true},
    {kProjectTargetFOPENMP, "FOPENMP", "for", true, false, true},
    {kProjectTargetCOPENMP, "COPENMP", "cc", false, false, true},
    {kProjectTargetCCUDA, "CCUDA", "cu", false, false, true},
};

constexpr int kDefaultIdentifierLength = 32;
constexpr int kOutputNameLength = 8;

// The extra text a user typed, split into words as a shell would, but
// never run through one.
QStringList SplitExtra(const QString& extra) { return QProcess::splitCommand(extra); }

}  // namespace

bool IsValidProjectTarget(int target) { return target >= 0 && target < kProjectTargetCount; }

const ProjectTargetInfo& GetProjectTargetInfo(int target) {
    // The assert disappears when NDEBUG is defined, so a caller must test the target itself, as
    // the getters of CPrjConfiguration do.
    assert(IsValidProjectTarget(target) && "callers check the target first");
    return kProjectTargets[target];
}

void AnalysisSettings::SetDefaults() {
    taskName = QStringLiteral("task");
    level = 0;
    perProcessListing = 1;
    byCommunicationTime = 0;
    communicationPercent = 0;
    bySourceOrder = 0;
    sourceOrderPercent = 0;
    analyzerExtra.clear();
    correctnessTask.clear();
    correctnessExtra.clear();
    intervals.clear();
}

bool AnalysisSettings::operator==(const AnalysisSettings& other) const {
    return taskName == other.taskName && level == other.level && perProcessListing == other.perProcessListing &&
           byCommunicationTime == other.byCommunicationTime && communicationPercent == other.communicationPercent &&
           bySourceOrder == other.bySourceOrder && sourceOrderPercent == other.sourceOrderPercent &&
           analyzerExtra == other.analyzerExtra && intervals == other.intervals;
}

QString AnalysisSettings::GetAnalyzerOptions(const std::function<bool(const CAnalyzerInterval&)>& isMarked) const {
    QString text;
    if (perProcessListing == 0)
        text += QStringLiteral("-wp ");
    // A percentage outside 0 to 100 drops the switch; it is not brought into range.
    if (byCommunicationTime && communicationPercent >= 0 && communicationPercent <= 100)
        text += QStringLiteral("-src %1 ").arg(communicationPercent);
    if (bySourceOrder && sourceOrderPercent >= 0 && sourceOrderPercent <= 100)
        text += QStringLiteral("-srct %1 ").arg(sourceOrderPercent);
    if (level >= 0)
        text += QStringLiteral("-level %1 ").arg(level);
    text += QLatin1Char('"') + taskName + QLatin1Char('"') + analyzerExtra;

    QString listed;
    int count = 0;
    for (const CAnalyzerInterval& interval : intervals) {
        // Only enabled intervals that the caller's function accepts are listed. The function must
        // be set as soon as there is an enabled interval, since calling an empty std::function
        // throws.
        if (interval.disabled != 0 || !isMarked(interval))
            continue;
        // The file name is filled in last, so a name that contains a percent sign and a digit is
        // not taken for a marker by a later arg call.
        listed += QStringLiteral(" %1 %2 \"%3\"").arg(interval.firstLine).arg(interval.lastLine).arg(interval.file);
        ++count;
    }
    // The number of intervals stands before them but is known only after the loop, which is why
    // they are gathered separately. One interval gives 1 and then 10 20 "a.c"; none gives just 0.
    return text + QStringLiteral(" %1 ").arg(count) + listed;
}

void CPrjConfiguration::SetDefaults(const QString& configurationName, const QString& outputBaseName) {
    name = configurationName;
    target = kProjectTargetCOPENMP;
    threadsPerBlock = 0;
    dynamicAllocation = 0;
    noCache = 0;
    errorsAsWarnings = 0;
    noIncludeFiles = 0;
    fullHardNet = 0;
    reliability = 0;
    economyOfMemory = 0;
    identifierLength = kDefaultIdentifierLength;
    processors = 32;
    bufferSize = 1000;
    identifier.clear();
    compilerExtra.clear();
    configuratorExtra.clear();

    // Cut to 8 characters first, then spaces become hyphens: "My Big Program" gives "My-Big-P".
    // This has to come before debugExecutable is set, which is built from the output name.
    outputName = outputBaseName.left(kOutputNameLength);
    outputName.replace(QLatin1Char(' '), QLatin1Char('-'));
    if (outputBaseName.isEmpty())
        outputName = QStringLiteral("velix");

    messagesLanguage = 0;
    warningsMask = 0;
    linkQuota = 2;
    section.clear();
    outputPath = configurationName;
    // The comparison is exact, so a configuration named "debug" starts without debug information.
    debugInfo = configurationName == QLatin1String("Debug") ? 1 : 0;
    monitorExtra.clear();
    // The folder word is "Debug" whatever the configuration is called; the
    // program has the output name, with no extension, as Linux programs do.
    debugExecutable = QStringLiteral("Debug/") + outputName;
    localPort = 1500;
    localDebugging = 0;
    printDetails = 0;
    noParameterCheck = 0;
    noConfiguratorDebug = 0;
    analysis.SetDefaults();
}

bool CPrjConfiguration::CompilerSettingsDiffer(const CPrjConfiguration& other) const {
    if (target != other.target || debugInfo != other.debugInfo || identifierLength != other.identifierLength)
        return true;
    // The number of processors matters for this target alone. Both targets are known to be equal
    // by now, so testing one is enough.
    if (target == kProjectTargetFQTS && processors != other.processors)
        return true;
    return noCache != other.noCache || economyOfMemory != other.economyOfMemory || reliability != other.reliability ||
           noParameterCheck != other.noParameterCheck || bufferSize != other.bufferSize ||
           compilerExtra != other.compilerExtra || threadsPerBlock != other.threadsPerBlock ||
           dynamicAllocation != other.dynamicAllocation;
}

bool CPrjConfiguration::ConfiguratorSettingsDiffer(const CPrjConfiguration& other) const {
    if (outputName != other.outputName || identifier != other.identifier || printDetails != other.printDetails ||
        configuratorExtra != other.configuratorExtra)
        return true;
    if (target == kProjectTargetFQTS &&
        (fullHardNet != other.fullHardNet || linkQuota != other.linkQuota || section != other.section))
        return true;
    // Counts only with debug information on, because ConfiguratorSwitches passes /nodebug only
    // then. The target and debugInfo are taken from this object alone; in operator== the compiler
    // comparison has already found them equal on both sides.
    return debugInfo && noConfiguratorDebug != other.noConfiguratorDebug;
}

bool CPrjConfiguration::operator==(const CPrjConfiguration& other) const {
    // Settings that the two comparisons pass over, such as processors for a target other than
    // FQTS, do not make configurations unequal. The configuration's name is not compared.
    return !CompilerSettingsDiffer(other) && !ConfiguratorSettingsDiffer(other) && analysis == other.analysis &&
           errorsAsWarnings == other.errorsAsWarnings && noIncludeFiles == other.noIncludeFiles &&
           warningsMask == other.warningsMask && messagesLanguage == other.messagesLanguage &&
           outputPath == other.outputPath && debugExecutable == other.debugExecutable &&
           monitorExtra == other.monitorExtra && localPort == other.localPort && localDebugging == other.localDebugging;
}

bool CPrjConfiguration::IsFortranTarget() const {
    return IsValidProjectTarget(target) && GetProjectTargetInfo(target).fortran;
}

bool CPrjConfiguration::IsMPITarget() const { return IsValidProjectTarget(target) && GetProjectTargetInfo(target).mpi; }

QString CPrjConfiguration::GetTargetName() const {
    // An unknown target is shown as its number, so the -t switch still gets a value;
    // GetOutputExtension returns an empty string in that case.
    if (!IsValidProjectTarget(target))
        return QString::number(target);
    return QLatin1String(GetProjectTargetInfo(target).compilerName);
}

QString CPrjConfiguration::GetOutputExtension() const {
    if (!IsValidProjectTarget(target))
        return QString();
    return QLatin1String(GetProjectTargetInfo(target).extension);
}

QStringList CPrjConfiguration::CompilerSwitches() const {
    // A switch and its value are separate items, so the list can be passed on without quoting. For
    // CCUDA with 64 threads and debug information the result is -t CCUDA -threads 64 -debug.
    QStringList switches{QStringLiteral("-t"), GetTargetName()};
    if (PassesThreadsPerBlock())
        switches << QStringLiteral("-threads") << QString::number(threadsPerBlock);
    if (dynamicAllocation)
        switches << QStringLiteral("-dyn-alloc");
    if (debugInfo)
        switches << QStringLiteral("-debug");
    return switches;
}

QString CPrjConfiguration::GetCompilerOptions() const {
    QString text = CompilerSwitches().join(QLatin1Char(' '));
    if (!compilerExtra.isEmpty())
        text += QLatin1Char(' ') + compilerExtra;
    return text;
}

// The extra text is split here, whereas GetCompilerOptions appends it as typed: -I "my dir"
// becomes the two arguments -I and my dir.
QStringList CPrjConfiguration::GetCompilerArguments() const { return CompilerSwitches() + SplitExtra(compilerExtra); }

QStringList CPrjConfiguration::ConfiguratorSwitches(const QString& outputBaseName) const {
    QStringList switches;
    // Any language value other than 1 selects English.
    switches << (messagesLanguage == 1 ? QStringLiteral("/rus") : QStringLiteral("/eng"));
    if (printDetails)
        switches << QStringLiteral("/dtl");
    if (errorsAsWarnings)
        switches << QStringLiteral("/err");
    if (noIncludeFiles)
        switches << QStringLiteral("/incl");
    if (debugInfo && noConfiguratorDebug)
        switches << QStringLiteral("/nodebug");
    if (target == kProjectTargetFQTS) {
        if (!section.isEmpty())
            switches << QStringLiteral("/s=") + section;
        if (linkQuota > 0)
            switches << QStringLiteral("/lq=%1").arg(linkQuota);
        if (fullHardNet)
            switches << QStringLiteral("/full");
    }
    // The default length of 32 is left out, so the switch appears only for a changed value.
    if (identifierLength != kDefaultIdentifierLength)
        switches << QStringLiteral("/l=%1").arg(identifierLength);
    if (warningsMask > 0)
        switches << QStringLiteral("/dwr=%1").arg(warningsMask);
    if (!identifier.isEmpty())
        switches << QStringLiteral("/d=") + identifier;
    switches << QStringLiteral("/p=") + (outputBaseName.isEmpty() ? QStringLiteral("velix") : outputBaseName);
    return switches;
}

QString CPrjConfiguration::GetConfiguratorOptions(const QString& outputBaseName) const {
    QString text;
    // A space goes before every piece, the first included, so this string starts with a space,
    // unlike the one from GetCompilerOptions.
    for (const QString& piece : ConfiguratorSwitches(outputBaseName))
        text += QLatin1Char(' ') + piece;
    if (!configuratorExtra.isEmpty())
        text += QLatin1Char(' ') + configuratorExtra;
    return text;
}

QStringList CPrjConfiguration::GetConfiguratorArguments(const QString& outputBaseName) const {
    return ConfiguratorSwitches(outputBaseName) + SplitExtra(configuratorExtra);
}

// Decides both whether the switch is written and whether the value needs checking, so the two
// cannot drift apart.
bool CPrjConfiguration::PassesThreadsPerBlock() const { return target == kProjectTargetCCUDA && threadsPerBlock > 0; }

bool CPrjConfiguration::HasValidThreadsPerBlock() const {
    // A value that is not passed is accepted as it is. Otherwise it must be a power of two up to
    // the limit: 64 & 63 is 0 and passes, while 96 & 95 is 64 and fails.
    return !PassesThreadsPerBlock() ||
           ((threadsPerBlock & (threadsPerBlock - 1)) == 0 && threadsPerBlock <= kMaxCudaBlockThreads);
}
