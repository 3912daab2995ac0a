#pragma once
// The environment's one runner of long jobs: compiling a source, configuring
// the project, connecting to the run-time monitor, debugger and analyzer
// sessions. Each job runs on a worker thread started for it, one job at a
// time; the job kind tells the rest of the environment which one runs. The
// runner also holds the build options and the two tools' folders, runs the
// tools with their output captured, and measures the compile speed that
// sizes the status bar's progress.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/Process.h"
#include "project/JobKind.h"
#include "project/OutputWindowManager.h"

class Archive;
struct CPrjConfiguration;

// The exit code a tool ended by Stop Build reports.
constexpr int kToolStoppedExitCode = 11;

// A name with its extension replaced: the text after the last '.' (when that
// dot is not the first character) gives way to `extension`; a name without
// such a dot gets it appended; a closing double quote stays last.
QString ReplaceExtension(const QString& name, const QString& extension);
// True when the source must be compiled: either file is missing, or the
// source was modified later than the output.
bool NeedsRebuild(const QString& sourcePath, const QString& outputPath);
// Appends a capture file's text to the output window as one piece; false
// when it cannot be opened.
bool AppendCapturedOutput(const QString& path);
// True when the file exists or could be created; asks Retry/Cancel while it
// cannot be, and false on Cancel.
bool CanWriteFile(const QString& path);

class CToolRunner {
public:
    // What the runner asks of the windows and sessions around it; each may
    // stay empty (a missing save hook saves nothing and goes on).
    struct Hooks {
        std::function<void()> beep;
        std::function<void(int seconds)> startProgress;
        std::function<void()> stopProgress;
        std::function<bool()> debuggerInSession;
        // Saves the modified documents before a build: silently, or asking
        // each when `prompt` is set. False when the user refused or a save failed.
        std::function<bool(bool prompt)> saveModifiedDocuments;
        // Saves the open documents that are `path` or an include file before
        // one source is compiled; false ends the command.
        std::function<bool(const QString& path, bool prompt)> saveDocumentsForCompile;
        // The project pane's selected item: its path and SourceType.
        std::function<bool(QString& path, int& kind)> selectedProjectItem;
        // The sessions other parts of the environment run on the worker.
        std::function<void(ToolJobKind kind)> debugSession;
        std::function<void()> connect;
        std::function<void(ToolJobKind kind)> analyzerSession;
    };

    CToolRunner();
    ~CToolRunner();
    CToolRunner(const CToolRunner&) = delete;
    CToolRunner& operator=(const CToolRunner&) = delete;

    Hooks& GetHooks() { return hooks_; }

    // Options (the runner's block of the settings file).
    QString compilerDirectory;
    QString configuratorDirectory;
    int32_t promptBeforeSaving = 0;
    int32_t rebuildOnSettingsChange = 1;
    int32_t detailedOutput = 1;
    int32_t beepThreshold = 0;  // seconds
    int32_t reserved = 0;
    void Serialize(Archive& archive);

    uint64_t GetAverageSpeed() const { return averageSpeed_; }
    void SetAverageSpeed(uint64_t speed) { averageSpeed_ = speed; }
    // Folds one compile run into the average speed (bytes per second).
    void UpdateAverageSpeed(uint64_t bytes, uint64_t milliseconds);
    QString GetCompilerVersion() const;

    ToolJobKind GetJobKind() const { return jobKind_; }
    bool IsIdle() const { return jobKind_ == kJobIdle; }
    bool IsIdleOrAnalyzing() const { return IsIdle() || IsAnalyzerJob(jobKind_); }
    bool CanBuild() const;
    bool IsToolRunning() const { return process_.IsRunning(); }

    // Sets the job kind and starts the worker with it; false (job kind back
    // to 0) when the thread cannot be started. Other parts start their
    // sessions through here after their own checks.
    bool StartWorker(ToolJobKind kind);
    // A debugger command changes the kind of the session's job as it runs.
    void SetJobKind(ToolJobKind kind) { jobKind_ = kind; }
    // Waits for the worker thread of the last job to end.
    void WaitForJob();

    bool StartCompile(const QString& sourcePath);
    void OnCompileFile();
    void StartConfigure();
    void RebuildAll();
    int Clean();
    void StopBuild();
    void EstimateDuration();

    // The build jobs' steps (run on the worker thread).
    bool CompileJob();
    bool CompileFile(const QString& sourcePath, BuildCounts& counts);
    bool Configure(bool alwaysConfigure);

    // The generated file of a project entry, relative to the project folder
    // when it lies under it; `kind` receives the entry's SourceType, 0 on failure.
    QString GetOutputFileName(int index, int& kind, bool withExtension);
    // The output folder as the project names it, with a closing '/'; empty
    // for the project folder itself. False when it is missing and not created.
    bool GetOutputDirectory(QString& directory);
    // The output folder as an absolute path with a closing '/'.
    bool GetOutputFolder(QString& folder);
    // Writes the configurator's list file named by list[0] with the other
    // paths, one a line; false when it cannot be written.
    bool WriteListFile(const QStringList& list);

    // Which runs of a tool show its console output in the output window.
    enum class ShownOutput {
        kNever,
        kAlways,
        // Only a run that ended with exit code 1: a tool that refused its
        // command line or a file says why only on its console.
        kOnRefusal,
    };
    // Runs a tool and waits for it; false when it could not be started or
    // its end could not be read (`exitCode` then -1).
    bool RunToolAndWait(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                        int& exitCode, ShownOutput shown);
    bool FindCompilerVersion(const QString& capturePath);

    // The executable of a tool in a folder: `name` or `name`.exe, found
    // without regard to case; empty when there is none.
    static QString FindTool(const QString& folder, const QString& name);
    // Where a tool is looked for, in order: the folder the options name, the
    // environment's own folder, then the folders of PATH.
    static QStringList ToolFolders(const QString& folder);
    // What a missing tool's report says: its name and every folder looked in.
    static QString ToolNotFoundText(const QString& folder, const QString& name);

private:
    void WorkerProc(ToolJobKind kind);
    bool SaveBeforeBuild();
    void Beep() const;
    // Deletes a file the build generated; refuses any path outside `folder`.
    bool DeleteGeneratedFile(const QString& path, const QString& folder);

    struct OutputFile {
        int kind = 0;
        QString path;  // absolute
    };
    OutputFile ResolveOutputFile(int index, bool withExtension);

    Hooks hooks_;
    std::atomic<uint64_t> averageSpeed_{0};
    ChildProcess process_;
    QString fileToCompile_;
    std::atomic<ToolJobKind> jobKind_{kJobIdle};
    std::thread worker_;
    mutable std::mutex versionMutex_;
    QString compilerVersion_;
};

CToolRunner& GetToolRunner();
