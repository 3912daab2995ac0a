#pragma once
// Build configurations: every setting the project's tools are started with,
// and the option texts derived from them.
#include <QString>
#include <QStringList>

#include <functional>

#include "project/AnalyzerInterval.h"

// The output languages a configuration offers, numbered as the project file
// stores them.
enum ProjectTarget {
    kProjectTargetFMPI = 0,
    kProjectTargetFQTS = 1,
    kProjectTargetFPVM = 2,
    kProjectTargetFPVM_P = 3,
    kProjectTargetFSEQ = 4,
    kProjectTargetCSEQ = 5,
    kProjectTargetCMPI = 6,
    kProjectTargetFOPENMP = 7,
    kProjectTargetCOPENMP = 8,
    kProjectTargetCCUDA = 9,
};

constexpr int kProjectTargetCount = 10;

struct ProjectTargetInfo {
    ProjectTarget number;
    const char* compilerName;  // the word passed with -t
    const char* extension;     // of the file the compiler generates from a Velix source
    bool fortran;
    bool mpi;
    bool offered;  // by the settings page
};

bool IsValidProjectTarget(int target);
// The table entry of a valid target.
const ProjectTargetInfo& GetProjectTargetInfo(int target);

struct AnalysisSettings {
    QString taskName;
    int level = 0;  // negative: none given
    int perProcessListing = 1;
    int byCommunicationTime = 0;
    int communicationPercent = 0;  // used when 0 to 100
    int bySourceOrder = 0;
    int sourceOrderPercent = 0;  // used when 0 to 100
    QString analyzerExtra;
    QString correctnessTask;
    QString correctnessExtra;
    AnalyzerIntervalList intervals;

    AnalysisSettings() { SetDefaults(); }
    void SetDefaults();

    // The correctness analyzer's two texts are not compared.
    bool operator==(const AnalysisSettings& other) const;
    bool operator!=(const AnalysisSettings& other) const { return !(*this == other); }

    void SetIntervals(const AnalyzerIntervalList& list) { intervals = list; }
    void GetIntervals(AnalyzerIntervalList& list) const { list = intervals; }

    // The option text the performance analyzer sends to the run-time monitor.
    // Only intervals in use for which `isMarked` holds (those marked in an open
    // analysis view) are listed.
    QString GetAnalyzerOptions(const std::function<bool(const CAnalyzerInterval&)>& isMarked) const;
};

// The most threads a CUDA block may have: no device starts a larger one,
// and the compiler refuses more.
inline constexpr int kMaxCudaBlockThreads = 1024;

struct CPrjConfiguration {
    QString name;
    int target = kProjectTargetCOPENMP;
    int noCache = 0;
    int errorsAsWarnings = 0;
    int noIncludeFiles = 0;
    int fullHardNet = 0;
    int reliability = 0;
    int economyOfMemory = 0;
    int identifierLength = 32;
    int processors = 32;
    int bufferSize = 1000;
    QString identifier;
    QString compilerExtra;
    QString configuratorExtra;
    QString outputName;
    int messagesLanguage = 0;  // 0 English, 1 Russian
    int warningsMask = 0;
    int linkQuota = 2;
    QString section;
    QString outputPath;
    int debugInfo = 0;
    QString monitorExtra;
    QString debugExecutable;
    int localPort = 1500;
    int localDebugging = 0;
    int printDetails = 0;
    int noParameterCheck = 0;
    int noConfiguratorDebug = 0;
    int threadsPerBlock = 0;
    int dynamicAllocation = 0;
    AnalysisSettings analysis;

    CPrjConfiguration() { SetDefaults(QString(), QString()); }
    CPrjConfiguration(const QString& configurationName, const QString& outputBaseName) {
        SetDefaults(configurationName, outputBaseName);
    }

    void SetDefaults(const QString& configurationName, const QString& outputBaseName);

    // Every field but the name.
    bool operator==(const CPrjConfiguration& other) const;
    bool operator!=(const CPrjConfiguration& other) const { return !(*this == other); }

    // Whether a change from `other` to this configuration needs the sources
    // compiled, or the project configured, again.
    bool CompilerSettingsDiffer(const CPrjConfiguration& other) const;
    bool ConfiguratorSettingsDiffer(const CPrjConfiguration& other) const;

    bool IsFortranTarget() const;
    bool IsMPITarget() const;
    // Whether the compiler is given the threads per block (a CUDA target
    // and a number above 0), and whether it takes that number: a CUDA
    // block's threads are a power of two, at most kMaxCudaBlockThreads.
    bool PassesThreadsPerBlock() const;
    bool HasValidThreadsPerBlock() const;
    // The -t word of the target; a target outside the table gives its number,
    // which the compiler rejects as an unknown language.
    QString GetTargetName() const;
    // The extension of the file the compiler generates from a Velix source.
    QString GetOutputExtension() const;

    // "-t NAME", the switches and the compiler extra, as shown to the user.
    QString GetCompilerOptions() const;
    // The same options as an argument list for starting the compiler.
    QStringList GetCompilerArguments() const;
    // The configurator's switches (each after a blank) and its extra.
    QString GetConfiguratorOptions(const QString& outputBaseName) const;
    QStringList GetConfiguratorArguments(const QString& outputBaseName) const;

private:
    QStringList CompilerSwitches() const;
    QStringList ConfiguratorSwitches(const QString& outputBaseName) const;
};
