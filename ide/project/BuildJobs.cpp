// What the build jobs do: compile one source with the compiler, configure the
// project (compile what needs it, then run the configurator on the list of
// compiled parts), clean the generated files, and the rules that name the
// generated files, the output folder, the error log and the list file.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

#include <sys/stat.h>

#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/SharedHelpers.h"
#include "platform/TextEncoding.h"
#include "platform/UserPrompts.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"

namespace {

enum : int {
    IDS_CONFIGURATOR_EXE = 135,
    IDS_FATAL_WRITE_OR_DELETE = 209,
    IDS_CANNOT_OPEN_FILE = 213,
    IDS_CANNOT_EXECUTE_COMPILER = 227,
    IDS_CANNOT_EXECUTE_CONFIGURATOR = 228,
    IDS_DELETING_OUTPUT_FILES = 229,
    IDS_COMPILING = 230,
    IDS_CONFIGURING = 231,
    IDS_ERROR_LINE = 232,
    IDS_INTERNAL_COMPILER_ERROR = 236,
    IDS_TOOL_CANCELED = 237,
    IDS_END_OF_COMPILING = 238,
    IDS_END_OF_CONFIGURING = 239,
    IDS_COMPILER_EXE = 325,
};

// The compiler and the configurator both write their log under this name. Project builds delete it
// before each run, so the log read afterwards comes from that run.
const QString kErrorLogName = QStringLiteral("OUTPUT.LOG");
// The compiler's language when none is named.
const QString kDefaultExtension = QStringLiteral("for");

COutputWindowManager& Output() { return GetOutputWindowManager(); }

// A tool's name without the ".exe" its string resource carries.
QString ToolName(int id) {
    QString name = LoadResString(id);
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

// Only writes the line; a caller that keeps counts adds the error itself.
void AppendErrorLine(const QString& message) {
    Output().AppendText(FormatText(LoadResString(IDS_ERROR_LINE), {message}));
}

void AppendCompileSummary(const BuildCounts& counts) {
    Output().AppendText(FormatText(LoadResString(IDS_END_OF_COMPILING), {counts.errors, counts.warnings}));
}

// An empty folder would turn into "/", the root, so callers deal with an empty path before they
// come here.
QString WithSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The extension of the configured program file, with its dot.
QString ProgramExtension(const CPrjConfiguration& configuration) {
    switch (configuration.target) {
    case kProjectTargetFQTS: return QStringLiteral(".qts");
    case kProjectTargetCCUDA: return QStringLiteral(".cu");
    default: return configuration.IsFortranTarget() ? QStringLiteral(".f") : QStringLiteral(".c");
    }
}

// True when `path` names an entry directly inside `folder` (both resolved
// through links), so that a name taken from the project cannot reach
// elsewhere.
bool LiesDirectlyIn(const QString& path, const QString& folder) {
    // Only the parent folder is resolved, so the file itself need not exist, but its folder must.
    // For the folder /p/out, /p/out/a.c passes, while /p/out/sub/a.c and /p/out/../a.c fail
    // because their parents are other folders.
    const QFileInfo file(path);
    const QString name = file.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
    return !parent.isEmpty() && parent == QFileInfo(folder).canonicalFilePath();
}

// Whether the file is one of the project's own (a source, the project file),
// compared by identity: such a file is never a generated one, whatever name
// the output settings give a generated file.
bool IsProjectsOwnFile(const QString& path) {
    // Device and inode are compared instead of names, so a hard link or another spelling of the
    // path is recognised too. A file that does not exist belongs to nobody and gives false.
    const FileStamp target = FileStamp::Of(path);
    const CProjectManager& manager = GetProjectManager();
    if (!target.exists || !manager.IsProjectOpen())
        return false;
    const CProject& project = manager.Project();
    for (int i = 0; i < project.GetEntryCount(); ++i) {
        if (project.GetEntryKind(i) == kSourceFolder)
            continue;
        const FileStamp entry = FileStamp::Of(project.LocateFile(project.GetEntryPath(i)));
        if (entry.exists && entry.device == target.device && entry.inode == target.inode)
            return true;
    }
    return false;
}

}  // namespace

// Deletions of logs, list files, compiled parts and programs in these jobs go through here. A path
// outside `folder`, or one that is a file of the project, is reported in the output window and
// left in place.
bool CToolRunner::DeleteGeneratedFile(const QString& path, const QString& folder) {
    if (!LiesDirectlyIn(path, folder) || IsProjectsOwnFile(path)) {
        AppendErrorLine(FormatText(LoadResString(IDS_FATAL_WRITE_OR_DELETE), {path}));
        return false;
    }
    return DeleteFileOrPrompt(path);
}

// Gives the output folder in the form the compiler is told: empty for the project folder itself,
// otherwise with a closing slash, and relative if the setting is relative. "out/../bin" becomes
// "bin/". False means that the folder could not be had, and `directory` is then empty.
bool CToolRunner::GetOutputDirectory(QString& directory) {
    const CProjectManager& manager = GetProjectManager();
    const QString outputPath = manager.Project().Configurations().isEmpty()
                                   ? QString()
                                   : GetProjectManager().GetActiveConfiguration().outputPath;
    directory.clear();
    if (outputPath.isEmpty())
        return true;
    // A relative setting counts from the project folder, whatever the current directory is.
    const QString absolute = QDir::cleanPath(QDir(manager.Project().GetDirectory()).absoluteFilePath(outputPath));
    // Only whether the result is empty matters here; the returned name itself is not used.
    if (GetShortPathCreatingFolder(absolute).isEmpty())
        return false;
    directory = WithSlash(QDir::isAbsolutePath(outputPath) ? absolute : QDir::cleanPath(outputPath));
    return true;
}

// The same folder as an absolute path with a closing slash, ready for a file name to be appended.
// For a project in /p the setting "bin" gives "/p/bin/" and an empty one "/p/".
bool CToolRunner::GetOutputFolder(QString& folder) {
    QString directory;
    if (!GetOutputDirectory(directory))
        return false;
    const QDir project(GetProjectManager().Project().GetDirectory());
    folder =
        WithSlash(directory.isEmpty() ? project.absolutePath() : QDir::cleanPath(project.absoluteFilePath(directory)));
    return true;
}

// Maps a project entry to the file that stands for it in a build. The project file stands for the
// configured program and a Velix source for its compiled part, both in the output folder, while a
// Fortran or C source stands for itself. Other entries return their kind without a path. Callers
// take kind 0 as failure, so the kind is filled in only when the result is complete.
CToolRunner::OutputFile CToolRunner::ResolveOutputFile(int index, bool withExtension) {
    OutputFile result;
    CProjectManager& manager = GetProjectManager();
    const CProject& project = manager.Project();
    if (!manager.IsProjectOpen() || index < 0 || index >= project.GetEntryCount())
        return result;
    const int kind = project.GetEntryKind(index);
    if (kind != kSourceProjectFile && kind != kSourceVelix && kind != kSourceFortran && kind != kSourceC) {
        result.kind = kind;
        return result;
    }
    manager.SetProjectDirectory();
    const QString located = project.LocateFile(project.GetEntryPath(index));
    if (!IsRegularFile(located)) {
        ShowMessageBox(FormatText(LoadResString(IDS_CANNOT_OPEN_FILE), {project.GetEntryPath(index)}), MB_ICONHAND);
        return result;
    }
    const QString source = QDir(project.GetDirectory()).absoluteFilePath(located);
    QString folder;
    // Only the two generated kinds need the output folder; a Fortran or C source resolves even
    // when that folder cannot be had.
    if ((kind == kSourceVelix || kind == kSourceProjectFile) && !GetOutputFolder(folder))
        return result;
    const CPrjConfiguration& configuration = manager.GetActiveConfiguration();
    switch (kind) {
    case kSourceVelix:
        result.path = folder + ReplaceExtension(GetFileName(source), configuration.GetOutputExtension());
        break;
    // The program's name comes from the settings, not from the project file's name. The extension
    // is added on request: Configure passes false for the parts and true for the program it may
    // have to remove.
    case kSourceProjectFile:
        result.path = folder + configuration.outputName + (withExtension ? ProgramExtension(configuration) : QString());
        break;
    default: result.path = source; break;
    }
    result.kind = kind;
    return result;
}

QString CToolRunner::GetOutputFileName(int index, int& kind, bool withExtension) {
    const OutputFile output = ResolveOutputFile(index, withExtension);
    kind = output.kind;
    return GetProjectManager().MakeRelativePath(output.path);
}

// The first element is the path of the list file itself and is not written into it; the parts
// follow from index 1. A path that does not lie directly in the output folder is refused before
// anything is written, and a refusal is reported like a failed write.
bool CToolRunner::WriteListFile(const QStringList& list) {
    CProjectManager& manager = GetProjectManager();
    manager.SetProjectDirectory();
    const QString& listFile = list.value(0);
    QString folder;
    const bool inOutputFolder = GetOutputFolder(folder) && LiesDirectlyIn(listFile, folder);
    const QDir project(manager.Project().GetDirectory());
    QString error;
    const bool written =
        inOutputFolder &&
        WriteFileAtomically(
            listFile,
            [&](QIODevice& device) {
                Archive archive(device, Archive::Store);
                for (qsizetype i = 1; i < list.size(); ++i) {
                    // The configurator reads UTF-8 here, one absolute path a line.
                    WriteTextString(archive, CP_UTF8, QDir::cleanPath(project.absoluteFilePath(list[i])));
                    WriteArchiveText(archive, "\r\n");
                }
                archive.Flush();
            },
            &error);
    if (!written)
        AppendErrorLine(FormatText(LoadResString(IDS_FATAL_WRITE_OR_DELETE), {listFile}));
    return written;
}

// The estimate starts the progress display and the hook after the compilation stops it, whether or
// not it succeeded. The summary is written in both cases as well.
bool CToolRunner::CompileJob() {
    EstimateDuration();
    BuildCounts counts;
    const bool compiled = CompileFile(fileToCompile_, counts);
    if (hooks_.stopProgress)
        hooks_.stopProgress();
    AppendCompileSummary(counts);
    return compiled;
}

// Compiles one source and returns true only for exit code 0. Everything that can be checked is
// checked before the compiler starts: the tool, the source, the output folder and the name of the
// result. Errors are added to `counts`, which the caller may carry over several files, and the
// summary is left to the caller.
bool CToolRunner::CompileFile(const QString& sourcePath, BuildCounts& counts) {
    const auto start = std::chrono::steady_clock::now();
    const QString compiler = FindTool(compilerDirectory, ToolName(IDS_COMPILER_EXE));
    if (compiler.isEmpty()) {
        Output().AppendString(IDS_CANNOT_EXECUTE_COMPILER);
        Output().AppendText(ToolNotFoundText(compilerDirectory, ToolName(IDS_COMPILER_EXE)));
        ++counts.errors;
        ShowMessageBox(LoadResString(IDS_CANNOT_EXECUTE_COMPILER), MB_ICONHAND);
        return false;
    }
    CProjectManager& manager = GetProjectManager();
    const bool withProject = manager.IsProjectOpen();
    CProject& project = manager.Project();
    if (withProject)
        manager.SetProjectDirectory();

    // A relative source path counts from the project folder, or from the current directory when no
    // project is open.
    const QDir base(withProject ? project.GetDirectory() : QDir::currentPath());
    const QString source = QDir::cleanPath(base.absoluteFilePath(sourcePath));
    if (!IsRegularFile(source)) {
        AppendErrorLine(FormatText(LoadResString(IDS_CANNOT_OPEN_FILE), {sourcePath}));
        ++counts.errors;
        return false;
    }
    Output().AppendText(sourcePath);

    // The compiler gets an argument list and runs in the project folder (in
    // the source's folder without a project); every file it names lies there.
    QString folder;
    QString workingDirectory;
    QStringList arguments;
    QString expectedOutput;
    if (!withProject) {
        workingDirectory = QFileInfo(source).absolutePath();
        folder = WithSlash(workingDirectory);
        // Without a project no "-o" is passed, and the result is expected beside the source under
        // the default extension.
        arguments << GetFileName(source) << QStringLiteral("-err-log") << kErrorLogName;
        expectedOutput = folder + ReplaceExtension(GetFileName(source), kDefaultExtension);
    } else {
        workingDirectory = project.GetDirectory();
        QString directory;
        // Both forms are needed: the first goes onto the command line, the absolute one serves the
        // checks and deletions made here.
        if (!GetOutputDirectory(directory) || !GetOutputFolder(folder)) {
            ++counts.errors;
            return false;
        }
        // An empty output path is the project folder itself, named so that
        // "-o" always has its value.
        const QString outputWord = directory.isEmpty() ? QStringLiteral("./") : directory;
        // With the output path "bin" the compiler gets "-o bin/ -err-log bin/OUTPUT.LOG"; with an
        // empty one it gets "-o ./ -err-log ./OUTPUT.LOG". Relative paths hold because it runs in
        // the project folder.
        arguments << manager.MakeRelativePath(source) << QStringLiteral("-o") << outputWord
                  << QStringLiteral("-err-log") << outputWord + kErrorLogName
                  << manager.GetActiveConfiguration().GetCompilerArguments();
        expectedOutput =
            folder + ReplaceExtension(GetFileName(source), manager.GetActiveConfiguration().GetOutputExtension());
        // The compiler would write its program over a file of the project.
        if (IsProjectsOwnFile(expectedOutput)) {
            AppendErrorLine(FormatText(LoadResString(IDS_FATAL_WRITE_OR_DELETE), {expectedOutput}));
            ++counts.errors;
            return false;
        }
    }
    const QString errorLog = folder + kErrorLogName;
    // The stamps must be taken before the run. Without a project nothing is deleted beforehand,
    // and comparing stamps is the only way to tell files this run wrote from older ones.
    const FileStamp logBefore = FileStamp::Of(errorLog);
    const FileStamp outputBefore = FileStamp::Of(expectedOutput);
    // If the old log cannot be removed the compiler is not started, since old messages could then
    // be taken for new ones.
    if (withProject && !DeleteGeneratedFile(errorLog, folder)) {
        ++counts.errors;
        return false;
    }

    int exitCode = -1;
    // Without the detailed output the compiler's console is still shown
    // when it refused to compile: its message is the only report then.
    const ShownOutput shown = detailedOutput != 0 ? ShownOutput::kAlways : ShownOutput::kOnRefusal;
    if (!RunToolAndWait(compiler, arguments, workingDirectory, exitCode, shown)) {
        ShowMessageBox(LoadResString(IDS_CANNOT_EXECUTE_COMPILER), MB_ICONHAND);
        ++counts.errors;
        return false;
    }
    if (withProject || FileStamp::Of(errorLog).WrittenSince(logBefore))
        Output().ReadLog(errorLog, workingDirectory, counts, true);
    if (withProject) {
        // The mark goes as soon as the compiler has run, whatever its exit code. A source that is
        // not in the project has no entry and no mark.
        const int entry = project.FindEntry(source);
        if (entry >= 0)
            project.SetRebuildFlag(entry, 0);
    }
    // Runs that ended with 0 or 9 feed the average speed used for later estimates. The time counts
    // from the start of this method, in milliseconds, and the size is that of the source in bytes.
    if (exitCode == 0 || exitCode == 9) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        UpdateAverageSpeed(static_cast<uint64_t>(QFileInfo(source).size()), static_cast<uint64_t>(elapsed.count()));
    }
    if (exitCode == 0)
        return true;
    // Code 9: the log's records were counted. Code 1: the compiler's own
    // message (a source it could not read) has told what went wrong.
    if (exitCode == kToolStoppedExitCode) {
        Output().AppendString(IDS_TOOL_CANCELED);
    } else if (exitCode == 1) {
        ++counts.errors;
    } else if (exitCode != 9) {
        Output().AppendString(IDS_INTERNAL_COMPILER_ERROR);
        ++counts.errors;
    }
    // A failed run must not leave a result behind. Without a project the file is removed only if
    // this run wrote it, so an older file of that name beside the source survives.
    if (withProject || FileStamp::Of(expectedOutput).WrittenSince(outputBefore))
        DeleteGeneratedFile(expectedOutput, folder);
    return false;
}

// Works in two stages: it compiles the Velix sources that need it, stopping at the first failure,
// then runs the configurator on the list of parts. Returns true only when the configurator ends
// with exit code 0.
bool CToolRunner::Configure(bool alwaysConfigure) {
    // Every caller configures always; a run without the flag would first ask
    // whether anything changed, which no command needs.
    Q_UNUSED(alwaysConfigure);
    CProjectManager& manager = GetProjectManager();
    if (!manager.IsProjectOpen())
        return false;
    CProject& project = manager.Project();
    manager.SetProjectDirectory();
    QString folder;
    if (!GetOutputFolder(folder))
        return false;

    // The first place is kept for the list file's own path, filled in just before writing; the
    // parts are appended after it.
    QStringList list{QString()};
    BuildCounts counts;
    bool compileAnnounced = false;
    const bool fortran = manager.GetActiveConfiguration().IsFortranTarget();
    // Entry 0 is left out: it resolves to the program being built, not to one of its parts.
    for (int i = 1; i < project.GetEntryCount(); ++i) {
        const OutputFile output = ResolveOutputFile(i, false);
        switch (output.kind) {
        // An entry that cannot be resolved ends the whole run, since the list would lack a part.
        case 0: return false;
        case kSourceVelix: {
            // The part is listed before the check, so one that is up to date and not compiled
            // again still reaches the configurator.
            list << output.path;
            const QString source = project.LocateFile(project.GetEntryPath(i));
            // The mark left by a settings change counts only while that option is on; a source
            // that NeedsRebuild reports is compiled in any case.
            const bool flagged = rebuildOnSettingsChange && project.GetRebuildFlag(i);
            if (!flagged && !NeedsRebuild(source, output.path))
                break;
            if (!compileAnnounced)
                Output().AppendString(IDS_COMPILING);
            compileAnnounced = true;
            if (!CompileFile(source, counts)) {
                // CompileFile can fail before it has started the compiler and then leaves an
                // earlier result in place. Deleting it here covers those cases too.
                DeleteGeneratedFile(output.path, folder);
                AppendCompileSummary(counts);
                return false;
            }
            break;
        }
        default:
            // Nothing is compiled for these entries, so their mark is simply cleared. A Fortran
            // source joins the list only for a Fortran target and a C source only for the others.
            project.SetRebuildFlag(i, 0);
            if ((output.kind == kSourceFortran && fortran) || (output.kind == kSourceC && !fortran))
                list << output.path;
            break;
        }
    }
    // Only the reserved place is there, so no part was found and there is nothing to configure.
    if (list.size() == 1)
        return false;
    if (compileAnnounced)
        AppendCompileSummary(counts);

    manager.SetProjectDirectory();
    Output().AppendString(IDS_CONFIGURING);
    const QString configurator = FindTool(configuratorDirectory, ToolName(IDS_CONFIGURATOR_EXE));
    if (configurator.isEmpty()) {
        Output().AppendString(IDS_CANNOT_EXECUTE_CONFIGURATOR);
        Output().AppendText(ToolNotFoundText(configuratorDirectory, ToolName(IDS_CONFIGURATOR_EXE)));
        ShowMessageBox(LoadResString(IDS_CANNOT_EXECUTE_CONFIGURATOR), MB_ICONHAND);
        return false;
    }
    const QString errorLog = folder + kErrorLogName;
    // As with the compiler, an old log must be gone before the run, or its messages could be read
    // as new.
    if (!DeleteGeneratedFile(errorLog, folder))
        return false;
    const CPrjConfiguration& configuration = manager.GetActiveConfiguration();
    // For the output folder /p/bin/ and the output name calc this is /p/bin/calc.prj. Clean builds
    // the same name, so the two have to change together.
    list[0] = folder + configuration.outputName + QStringLiteral(".prj");
    if (!WriteListFile(list))
        return false;
    const QStringList arguments =
        QStringList{QStringLiteral("/out=") + errorLog} + configuration.GetConfiguratorArguments(list[0]);

    int exitCode = -1;
    if (!RunToolAndWait(configurator, arguments, project.GetDirectory(), exitCode, ShownOutput::kNever)) {
        // The list file serves this one run and is removed on this path as well as after a
        // finished run.
        DeleteGeneratedFile(list[0], folder);
        ShowMessageBox(LoadResString(IDS_CANNOT_EXECUTE_CONFIGURATOR), MB_ICONHAND);
        return false;
    }
    manager.SetProjectDirectory();
    DeleteGeneratedFile(list[0], folder);
    Output().ReadLog(errorLog, project.GetDirectory(), counts, false);
    Output().AppendString(IDS_END_OF_CONFIGURING);
    // Entry 0 carries the mark for the configuring step; it is cleared once the configurator has
    // run, even if it failed.
    project.SetRebuildFlag(0, 0);
    if (exitCode == 0)
        return true;
    if (exitCode == kToolStoppedExitCode)
        Output().AppendString(IDS_TOOL_CANCELED);
    // After a failure a program under the configured name would be partial or out of date, so it
    // is deleted. It is resolved with its extension, as Clean does.
    const OutputFile program = ResolveOutputFile(0, true);
    if (program.kind != 0)
        DeleteGeneratedFile(program.path, folder);
    return false;
}

// Returns the number of failures, so 0 means that everything was deleted. Without an open project
// or an output folder the result is 1. Two refused deletions give 2, and an entry that cannot be
// resolved ends the run at once and counts as one more.
int CToolRunner::Clean() {
    Output().ResetWithString(IDS_DELETING_OUTPUT_FILES);
    CProjectManager& manager = GetProjectManager();
    if (!manager.IsProjectOpen())
        return 1;
    manager.SetProjectDirectory();
    QString folder;
    if (!GetOutputFolder(folder))
        return 1;
    int failures = 0;
    const CProject& project = manager.Project();
    for (int i = 0; i < project.GetEntryCount(); ++i) {
        const OutputFile output = ResolveOutputFile(i, true);
        if (output.kind == 0)
            return failures + 1;
        // The kind has to be tested first: for a Fortran or C entry the resolved path is the
        // user's own source, not a generated file.
        if ((output.kind == kSourceProjectFile || output.kind == kSourceVelix) &&
            !DeleteGeneratedFile(output.path, folder))
            ++failures;
    }
    // Configure removes the list file itself; this catches one left by a run that did not get that
    // far.
    const QString listFile = folder + manager.GetActiveConfiguration().outputName + QStringLiteral(".prj");
    for (const QString& path : {folder + kErrorLogName, listFile})
        if (!DeleteGeneratedFile(path, folder))
            ++failures;
    return failures;
}

// Gives the progress display a duration in seconds: the bytes to compile divided by the average
// speed, or 30 while no speed is known. At 40000 bytes a second, 100000 bytes give 2, as the
// division drops the remainder; with nothing to compile the result is 0.
void CToolRunner::EstimateDuration() {
    uint64_t seconds = 30;
    // Read once, so that the value tested against zero is also the one divided by.
    const uint64_t speed = averageSpeed_;
    if (speed != 0) {
        uint64_t bytes = 0;
        if (jobKind_ == kJobCompile) {
            bytes = static_cast<uint64_t>(QFileInfo(fileToCompile_).size());
        } else if (GetProjectManager().IsProjectOpen()) {
            const CProject& project = GetProjectManager().Project();
            for (int i = 1; i < project.GetEntryCount(); ++i) {
                if (project.GetEntryKind(i) != kSourceVelix)
                    continue;
                const OutputFile output = ResolveOutputFile(i, false);
                const QFileInfo source(project.LocateFile(project.GetEntryPath(i)));
                if (output.kind != kSourceVelix || !source.exists())
                    continue;
                // The same test as in Configure, so that only sources it would compile are
                // counted; a change to one belongs in the other too.
                if ((rebuildOnSettingsChange && project.GetRebuildFlag(i)) ||
                    NeedsRebuild(source.filePath(), output.path))
                    bytes += static_cast<uint64_t>(source.size());
            }
        }
        seconds = static_cast<uint32_t>(bytes / speed);
    }
    if (hooks_.startProgress)
        hooks_.startProgress(static_cast<int>(seconds));
}
