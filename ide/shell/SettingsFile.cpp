/*
 * Reads and writes the environment's options as one binary archive and owns the process-wide copy
 * of them. Loading and saving both pass through SerializeBlocks, where the archive's direction
 * decides whether a block is read or written, so the two sides share one block order. A load fills
 * copies and hands them over only after the last block has been read and checked; a save goes out
 * through WriteFileAtomically. The tool runner keeps its own options, so it travels beside the
 * settings in both directions.
 */
#include "shell/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "project/ToolRunner.h"

namespace {

constexpr int kSettingsFileNameId = 136;  // "velix.ini"
// Bounds that no options sheet gives but a damaged file might.
constexpr int32_t kMaxStoredTabSize = 256;
constexpr int32_t kMaxStoredFontSize = 1000;
constexpr int32_t kMaxColour = 0xFFFFFF;

// Copies field by field instead of assigning the runner, so anything else the target holds stays
// as it is. An option added to the runner's block needs a line here too, or a load would read it
// and then drop it.
void CopyRunnerOptions(const CToolRunner& from, CToolRunner& to) {
    to.compilerDirectory = from.compilerDirectory;
    to.configuratorDirectory = from.configuratorDirectory;
    to.promptBeforeSaving = from.promptBeforeSaving;
    to.rebuildOnSettingsChange = from.rebuildOnSettingsChange;
    to.detailedOutput = from.detailedOutput;
    to.beepThreshold = from.beepThreshold;
    to.reserved = from.reserved;
}

// Used on loading only. A flag stored as 2 or a negative threshold throws, which ends the load
// before the caller's runner is touched.
void CheckRunnerOptions(const CToolRunner& runner) {
    const auto isFlag = [](int32_t value) { return value == 0 || value == 1; };
    if (!isFlag(runner.promptBeforeSaving) || !isFlag(runner.rebuildOnSettingsChange) ||
        !isFlag(runner.detailedOutput) || runner.beepThreshold < 0)
        throw ArchiveError(ArchiveError::BadValue, QStringLiteral("Build options out of range"));
}

// The main frame's own fields: the tab mode and the editor options.
void SerializeFrameBlock(Archive& archive, int32_t& documentTabMode, EditorOptions& editor) {
    // Both branches must handle the fields in the same order, because position alone tells one
    // number from the next.
    if (archive.IsStoring()) {
        archive << documentTabMode;
        for (int32_t colour : editor.colours)
            archive << colour;
        archive << editor.tabSize << editor.externalChangeAnswer << editor.fontSize << editor.fontFace
                << editor.tableSeparator;
        return;
    }
    documentTabMode = archive.ReadInt32In(0, 1, "Document tab mode");
    // Takes one number per array element, so changing the array's size shifts the fields behind it
    // and existing files no longer fit.
    for (int32_t& colour : editor.colours)
        colour = archive.ReadInt32In(0, kMaxColour, "Colour");
    editor.tabSize = archive.ReadInt32In(1, kMaxStoredTabSize, "Tab size");
    editor.externalChangeAnswer = archive.ReadInt32In(0, 2, "External-change answer");
    editor.fontSize = archive.ReadInt32In(1, kMaxStoredFontSize, "Font size");
    archive >> editor.fontFace >> editor.tableSeparator;
    if (editor.fontFace.isEmpty() || editor.tableSeparator.isEmpty())
        throw ArchiveError(ArchiveError::BadValue, QStringLiteral("Empty font face or table separator"));
}

void SerializeBlocks(Archive& archive, VelixSettings& settings, CToolRunner& runner) {
    settings.analyzer.Serialize(archive);
    runner.Serialize(archive);
    if (archive.IsLoading())
        CheckRunnerOptions(runner);
    settings.monitor.Serialize(archive);
    settings.workspace.Serialize(archive);
    SerializeFrameBlock(archive, settings.documentTabMode, settings.editor);
}

}  // namespace

VelixSettings::VelixSettings(const QString& programFolder) : monitor(programFolder) {}

QString SettingsFilePath() {
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value counts as unset, since it would make the file's place depend on the working
    // directory.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        folder = QDir::homePath() + QStringLiteral("/.config");
    return QDir(folder).filePath(LoadResString(kSettingsFileNameId));
}

bool LoadSettingsFile(const QString& path, VelixSettings& settings, CToolRunner& runner, QString* error) {
    QFile file;
    if (!OpenRegularFileForReading(file, path, error))
        return false;
    // Everything is read into copies first, so that a damaged file changes nothing.
    VelixSettings read = settings;
    CToolRunner readRunner;
    try {
        Archive archive(file, Archive::Load, 4096);
        if (archive.ReadInt32() != kSettingsMagic)
            throw ArchiveError(ArchiveError::BadValue, QStringLiteral("Not a settings file"));
        SerializeBlocks(archive, read, readRunner);
    } catch (const ArchiveError& failure) {
        if (error)
            *error = QString::fromUtf8(failure.what());
        return false;
    }
    settings = read;
    CopyRunnerOptions(readRunner, runner);
    return true;
}

bool SaveSettingsFile(const QString& path, const VelixSettings& settings, CToolRunner& runner, QString* error) {
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder exists already.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(folder);
        return false;
    }
    // Serializing works both ways and so takes references it could change; the const settings need
    // a copy to be passed there.
    VelixSettings written = settings;
    try {
        return WriteFileAtomically(
            path,
            [&](QIODevice& device) {
                Archive archive(device, Archive::Store, 4096);
                archive << kSettingsMagic;
                SerializeBlocks(archive, written, runner);
                // Flushed inside the callback, so that what the archive still holds reaches the
                // device before WriteFileAtomically goes on.
                archive.Flush();
            },
            error);
    } catch (const ArchiveError& failure) {
        if (error)
            *error = QString::fromUtf8(failure.what());
        return false;
    }
}

VelixSettings& GetSettings() {
    static VelixSettings settings(ProgramDirectory());
    return settings;
}
