#pragma once
// The settings file "velix.ini": the environment's options as one binary
// archive, block by block in a fixed order (the magic number, the analyzer's
// answer, the tool runner, the monitor connection, the workspace manager,
// the document tab mode and the editor options). It is read once at start
// and written once when the main window closes, always through a temporary
// file renamed into place. A file that is missing, short, foreign or damaged
// anywhere (a length past its end, a value out of range) leaves every option
// at its default.
#include <QString>

#include <cstdint>

#include "editors/EditorOptions.h"
#include "runtime/RuntimeOptions.h"
#include "shell/WorkspaceOptions.h"

class CToolRunner;

constexpr int32_t kSettingsMagic = 10012015;

// The options kept in the settings file besides the tool runner's, which
// the runner holds itself.
struct VelixSettings {
    explicit VelixSettings(const QString& programFolder);

    AnalyzerOptions analyzer;
    MonitorConnectionOptions monitor;
    WorkspaceOptions workspace;
    // 1 tabbed document groups, 0 overlapping document windows.
    int32_t documentTabMode = 1;
    EditorOptions editor;
};

// The path of the settings file: "velix.ini" in $XDG_CONFIG_HOME, or in
// ~/.config when that is not set or not absolute.
QString SettingsFilePath();

// Reads the file into `settings` and the runner's block into `runner`. When
// the file cannot be read whole, both keep what they held, `error` says why
// and the result is false.
bool LoadSettingsFile(const QString& path, VelixSettings& settings, CToolRunner& runner, QString* error = nullptr);
// Writes the file atomically, creating its folder when missing; false with
// the reason when it cannot be written (the old file then stays).
bool SaveSettingsFile(const QString& path, const VelixSettings& settings, CToolRunner& runner,
                      QString* error = nullptr);

// The process-wide options (the runner's aside), with their defaults until
// the settings file is loaded.
VelixSettings& GetSettings();
