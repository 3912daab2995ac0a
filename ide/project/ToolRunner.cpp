/*
 * Runs compile, configure, debugger and analyzer jobs one at a time on a worker thread, and the
 * external tools they need as child processes. A command checks that the runner is idle, lets
 * documents be saved, resets or appends to the output window and calls StartWorker; WorkerProc
 * then does the job, marks the runner idle and posts WM_JOB_UPDATE to the main frame.
 * RunToolAndWait sends a tool's output to a capture file, from which the shown text and the
 * compiler version are read before it is deleted. Hooks link the runner to the rest of the
 * program, and an unset hook is skipped.
 */
#include "project/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <system_error>

#include "platform/Archive.h"
#include "platform/CrashReport.h"
#include "platform/Files.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/TextEncoding.h"
#include "platform/UserPrompts.h"
#include "project/ProjectManager.h"

namespace {

enum : int {
    IDS_CANNOT_CREATE_FILE = 211,
};

const QString kVersionMarker = QStringLiteral("VELIX+ compiler version");

// The steady clock does not jump when the system time is set; only differences between two values
// mean anything.
uint64_t TickCount() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Reads a capture file line by line in the tools' code page (UTF-8 here);
// `take` returns false to stop. False when the file cannot be opened.
bool ReadCapturedLines(const QString& path, const std::function<bool(const QString&)>& take) {
    QFile file;
    if (!OpenRegularFileForReading(file, path))
        return false;
    try {
        Archive archive(file, Archive::Load, 4096);
        QString line;
        char lineEnd = 0;
        int bytes = 0;
        while (ReadTextLine(archive, CP_UTF8, line, lineEnd, bytes, 0))
            if (!take(line))
                break;
    } catch (const ArchiveError&) {
        // what was read stays
    }
    return true;
}

}  // namespace

// The extension comes without its dot, since the old dot is kept, and a closing quote is put back:
// "a.hop" in quotes with "for" becomes "a.for" in quotes.
QString ReplaceExtension(const QString& name, const QString& extension) {
    const bool quoted = name.endsWith(QLatin1Char('"'));
    QString result = quoted ? name.chopped(1) : name;
    const qsizetype dot = result.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        result.truncate(dot + 1);
    result += extension;
    if (quoted)
        result += QLatin1Char('"');
    return result;
}

bool NeedsRebuild(const QString& sourcePath, const QString& outputPath) {
    const QFileInfo source(sourcePath);
    const QFileInfo output(outputPath);
    if (!source.exists() || !output.exists())
        return true;
    // Equal times count as up to date; only a strictly newer source asks for a rebuild.
    return source.lastModified() > output.lastModified();
}

bool AppendCapturedOutput(const QString& path) {
    QString text;
    const bool opened = ReadCapturedLines(path, [&text](const QString& line) {
        // The break goes before a line and only once there is text, so none is left at the end and
        // blank lines at the start vanish.
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += line;
        return true;
    });
    if (!opened)
        return false;
    GetOutputWindowManager().AppendText(text);
    return true;
}

bool CanWriteFile(const QString& path) {
    for (;;) {
        if (QFileInfo::exists(path))
            return true;
        QFile file(path);
        // NewOnly refuses to open a file that appeared since the check above, so its contents
        // cannot be truncated. On success the new, empty file stays in place.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            return true;
        }
        if (ShowMessageBox(LoadResString(IDS_CANNOT_CREATE_FILE) + path, MB_RETRYCANCEL | MB_ICONHAND) != IDRETRY)
            return false;
    }
}

CToolRunner& GetToolRunner() {
    static CToolRunner runner;
    return runner;
}

// Members are initialized in the order of their declaration, so compilerDirectory has to be
// declared before configuratorDirectory, which copies it.
CToolRunner::CToolRunner() : compilerDirectory(ProgramDirectory()), configuratorDirectory(compilerDirectory) {}

// The tool is stopped before the join, or a worker waiting for it would hold up the exit. The join
// itself is required: destroying a std::thread that is still joinable ends the program.
CToolRunner::~CToolRunner() {
    process_.Stop(kToolStoppedExitCode);
    WaitForJob();
}

// Both branches must name the same fields in the same order, as the stream carries no names to
// match them by.
void CToolRunner::Serialize(Archive& archive) {
    if (archive.IsStoring()) {
        archive << compilerDirectory << configuratorDirectory << promptBeforeSaving << rebuildOnSettingsChange
                << detailedOutput << beepThreshold << reserved;
        return;
    }
    archive >> compilerDirectory >> configuratorDirectory >> promptBeforeSaving >> rebuildOnSettingsChange >>
        detailedOutput >> beepThreshold >> reserved;
}

void CToolRunner::UpdateAverageSpeed(uint64_t bytes, uint64_t milliseconds) {
    if (bytes == 0 || milliseconds == 0)
        return;
    // Bytes per second: 500000 bytes in 2000 ms give 250000. A result rounded down to 0 is
    // dropped, because an average of 0 means that nothing has been measured yet.
    const uint64_t speed = bytes * 1000 / milliseconds;
    if (speed == 0)
        return;
    // The first speed is taken as it is; after that the newest one weighs as much as all earlier
    // ones together. For 3 and 5 the halves give 1 + 2 and the two remainders add 1, which makes
    // 4.
    const uint64_t average = averageSpeed_;
    // (average + speed) / 2 without losing the carry of the sum
    averageSpeed_ = average == 0 ? speed : average / 2 + speed / 2 + (average % 2 + speed % 2) / 2;
}

QString CToolRunner::GetCompilerVersion() const {
    // FindCompilerVersion writes under the same mutex. Returning a copy made under the lock keeps
    // callers from reading a string while it is replaced.
    std::lock_guard<std::mutex> lock(versionMutex_);
    return compilerVersion_;
}

bool CToolRunner::CanBuild() const {
    const CProjectManager& manager = GetProjectManager();
    // Entry 0 is the root, so more than one entry means there is something besides the project
    // itself.
    return manager.IsProjectOpen() && IsIdle() && manager.Project().GetEntryCount() > 1;
}

void CToolRunner::Beep() const {
    if (hooks_.beep)
        hooks_.beep();
}

bool CToolRunner::StartWorker(ToolJobKind kind) {
    // A worker that has finished stays joinable until it is joined, and assigning a new thread
    // over it would end the program.
    WaitForJob();
    // Set before the thread exists; set afterwards, it could overwrite the idle mark of a job that
    // ended quickly and leave the runner busy for good.
    jobKind_ = kind;
    try {
        worker_ = std::thread(&CToolRunner::WorkerProc, this, kind);
    } catch (const std::system_error&) {
        jobKind_ = kJobIdle;
        return false;
    }
    return true;
}

void CToolRunner::WaitForJob() {
    // A thread cannot join itself, so a call from the worker returns at once.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
        worker_.join();
}

void CToolRunner::WorkerProc(ToolJobKind kind) {
    // A stack overflow of the worker is reported like one of the interface.
    PrepareCrashStackForThread();
    const uint64_t start = TickCount();
    switch (kind) {
    case kJobCompile: CompileJob(); break;
    case kJobConfigure:
        EstimateDuration();
        Configure(true);
        if (hooks_.stopProgress)
            hooks_.stopProgress();
        break;
    case kJobGoAll:
    case kJobStepIntoAll:
    case kJobStepOverAll:
    case kJobStepOutAll:
    case kJobGoSelected:
    case kJobStepIntoSelected:
    case kJobStepOverSelected:
    case kJobStepOutSelected:
        // These hooks run on the worker thread, not on the interface's.
        if (hooks_.debugSession)
            hooks_.debugSession(kind);
        break;
    case kJobConnect:
        if (hooks_.connect)
            hooks_.connect();
        break;
    case kJobPerformanceAnalysis:
    case kJobViewTrace:
    case kJobCorrectnessAnalysis:
    case kJobErrorsReport:
    case kJobFullErrorsTable:
        if (hooks_.analyzerSession)
            hooks_.analyzerSession(kind);
        break;
    case kJobIdle: break;
    }
    // Idle comes before the message, so that its handler already finds the runner free. The thread
    // still has a few steps to go then, which is why StartWorker joins it first.
    jobKind_ = kJobIdle;
    PostToMainFrame(WM_JOB_UPDATE);
    // Whole seconds are compared: 2999 ms reach a threshold of 2 but not of 3. A negative
    // threshold counts as 0, so every job beeps.
    if ((TickCount() - start) / 1000 >= static_cast<uint64_t>(beepThreshold < 0 ? 0 : beepThreshold))
        Beep();
}

void CToolRunner::StopBuild() {
    if (!IsBuildJob(jobKind_))
        return;
    // Returns without waiting for the worker, which goes on to its normal end and marks the runner
    // idle itself.
    process_.Stop(kToolStoppedExitCode);
    Beep();
}

bool CToolRunner::SaveBeforeBuild() {
    return !hooks_.saveModifiedDocuments || hooks_.saveModifiedDocuments(promptBeforeSaving != 0);
}

bool CToolRunner::StartCompile(const QString& sourcePath) {
    GetOutputWindowManager().Reset(LoadResString(230));
    // Stored before the thread starts, so the job sees it without a lock. Whether a job is already
    // running is for the caller to check, as OnCompileFile does.
    fileToCompile_ = sourcePath;
    return StartWorker(kJobCompile);
}

void CToolRunner::OnCompileFile() {
    if (!IsIdle() || (hooks_.debuggerInSession && hooks_.debuggerInSession()))
        return;
    QString path;
    int kind = 0;
    if (!hooks_.selectedProjectItem || !hooks_.selectedProjectItem(path, kind) || kind != kSourceVelix)
        return;
    const CProject& project = GetProjectManager().Project();
    const int entry = project.FindEntry(path);
    if (!GetProjectManager().IsProjectOpen() || entry < 0)
        return;
    // The path kept in the project, once located, is what gets saved and compiled, not the text of
    // the selection.
    const QString entryPath = project.LocateFile(project.GetEntryPath(entry));
    if (hooks_.saveDocumentsForCompile && !hooks_.saveDocumentsForCompile(entryPath, promptBeforeSaving != 0))
        return;
    StartCompile(entryPath);
}

void CToolRunner::StartConfigure() {
    // Idleness is tested first, so nobody is asked to save for a job that cannot start.
    if (!IsIdle() || !SaveBeforeBuild())
        return;
    GetOutputWindowManager().Reset(QString());
    StartWorker(kJobConfigure);
}

void CToolRunner::RebuildAll() {
    if (!CanBuild())
        return;
    // Saving is tried only when Clean reports nothing above 0; if either step fails, string 239 is
    // shown and no job starts.
    if (Clean() > 0 || !SaveBeforeBuild()) {
        GetOutputWindowManager().AppendString(239);
        return;
    }
    StartWorker(kJobConfigure);
}

bool CToolRunner::RunToolAndWait(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                                 int& exitCode, ShownOutput shown) {
    const QString capture = CreateCaptureFile(QStringLiteral("hop"));
    if (capture.isEmpty())
        return false;
    if (!process_.Start(program, arguments, workingDirectory, capture)) {
        QFile::remove(capture);
        return false;
    }
    const bool ended = process_.Wait(-1, exitCode);
    // A wait that failed yields -1, so it cannot be taken for the exit code 1 that makes
    // kOnRefusal show the output. When the tool never started, exitCode is left as it was.
    if (!ended)
        exitCode = -1;
    switch (shown) {
    case ShownOutput::kNever: break;
    case ShownOutput::kAlways: AppendCapturedOutput(capture); break;
    case ShownOutput::kOnRefusal:
        if (exitCode == 1)
            AppendCapturedOutput(capture);
        break;
    }
    // Runs even if the output was not shown, and must come before the capture file is removed.
    FindCompilerVersion(capture);
    QFile::remove(capture);
    return ended;
}

bool CToolRunner::FindCompilerVersion(const QString& capturePath) {
    bool found = false;
    ReadCapturedLines(capturePath, [&](const QString& line) {
        // In this callback true means read on and false means stop, so the first line with the
        // marker is kept whole. Without one the earlier version stays.
        if (!line.contains(kVersionMarker))
            return true;
        std::lock_guard<std::mutex> lock(versionMutex_);
        compilerVersion_ = line;
        found = true;
        return false;
    });
    return found;
}

QStringList CToolRunner::ToolFolders(const QString& folder) {
    QStringList folders;
    // An empty folder is left out because QDir would take it for the current directory.
    if (!folder.isEmpty())
        folders.append(QDir(folder).absolutePath());
    folders.append(ProgramDirectory());
    for (const QString& entry : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders.append(QDir(entry).absolutePath());
    // Keeps the first of equal folders, so the order of preference holds: the given folder, the
    // program's own, then PATH.
    folders.removeDuplicates();
    return folders;
}

QString CToolRunner::FindTool(const QString& folder, const QString& name) {
    for (const QString& place : ToolFolders(folder)) {
        const QString base = QDir(place).absoluteFilePath(name);
        // Both names are tried in one folder before the next, so a name.exe in the preferred
        // folder wins over a plain name later in PATH.
        for (const QString& candidate : {base, base + QStringLiteral(".exe")}) {
            const QString found = FindPathIgnoringCase(candidate);
            // Directories usually carry the execute permission too, hence the test for a regular
            // file.
            if (!found.isEmpty() && IsRegularFile(found) && QFileInfo(found).isExecutable())
                return found;
        }
    }
    return QString();
}

QString CToolRunner::ToolNotFoundText(const QString& folder, const QString& name) {
    // Lists the same folders that FindTool searches. Passing both texts in one arg call keeps a
    // "%2" inside the name from being replaced.
    return QStringLiteral("%1 was not found in %2.").arg(name, ToolFolders(folder).join(QStringLiteral(", ")));
}
