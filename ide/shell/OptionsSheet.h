#pragma once
// File/Options: the sheet of the environment's options with its pages
// General, Editor, Performance Analyzer (analysis mode only), Build and
// Directories. The pages edit a copy of the options; applying writes them
// back into their owners (workspace manager, main frame, editor options,
// tool runner, monitor connection, analyzer) and tells the open documents
// what changed. The settings file keeps them when the environment closes.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

#include "editors/EditorOptions.h"
#include "platform/views/PropertySheet.h"

class CColorComboBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

enum OptionsSheetControl : int {
    IDD_OPT_GENERAL = 190,
    IDD_OPT_BUILD = 191,
    IDD_OPT_DIRS = 192,
    IDD_OPT_ANALYSER = 248,
    IDD_OPT_EDITOR = 266,
    IDC_OPT_RELOAD_DOCUMENTS = 1056,
    IDC_OPT_RELOAD_PROJECT = 1057,
    IDC_OPT_CLOSE_DOCUMENTS = 1058,
    IDC_OPT_PROMPT_SAVE = 1059,
    IDC_OPT_REBUILD_ON_CHANGE = 1060,
    IDC_OPT_DETAILED_OUTPUT = 1061,
    IDC_OPT_COLOUR_NAMES = 1065,
    IDC_OPT_COLOUR = 1066,
    IDC_OPT_TAB_SIZE = 1098,
    IDC_OPT_RECENT_FILES = 1099,
    IDC_OPT_RECENT_PROJECTS = 1100,
    IDC_OPT_BEEP_SECONDS = 1101,
    IDC_OPT_COMPILER_DIR = 1107,
    IDC_OPT_COMPILER_BROWSE = 1109,
    IDC_OPT_CONFIGURATOR_DIR = 1110,
    IDC_OPT_CONFIGURATOR_BROWSE = 1111,
    IDC_OPT_MONITOR_DIR = 1112,
    IDC_OPT_MONITOR_BROWSE = 1113,
    IDC_OPT_TRACER_DIR = 1114,
    IDC_OPT_TRACER_BROWSE = 1115,
    IDC_OPT_JUMP_ALWAYS = 1161,
    IDC_OPT_JUMP_NEVER = 1162,
    IDC_OPT_JUMP_ASK = 1163,
    IDC_OPT_ASK_RELOAD = 1175,
    IDC_OPT_ALWAYS_RELOAD = 1176,
    IDC_OPT_NEVER_RELOAD = 1177,
    IDC_OPT_FONT_FACE = 1181,
    IDC_OPT_FONT_SIZE = 1182,
    IDC_OPT_TRACER_LABEL = 1183,
    IDC_OPT_TABBED_DOCUMENTS = 1184,
};

// Every option the sheet edits.
struct OptionValues {
    // General
    int32_t reloadLastProject = 1;
    int32_t reloadDocuments = 1;
    int32_t closeDocuments = 1;
    int32_t documentTabMode = 1;
    int32_t recentFilesShown = 4;
    int32_t recentProjectsShown = 4;
    // Editor
    int32_t tabSize = 6;
    std::array<int32_t, COLOUR_COUNT> colours{};
    int32_t externalChangeAnswer = 0;
    QString fontFace;
    int32_t fontSize = 16;
    // Performance Analyzer
    int32_t jumpInfoAnswer = 0;
    // Build
    int32_t promptBeforeSaving = 0;
    int32_t rebuildOnSettingsChange = 1;
    int32_t detailedOutput = 1;
    int32_t beepThreshold = 0;
    // Directories
    QString compilerDirectory;
    QString configuratorDirectory;
    QString monitorDirectory;
    QString tracerDirectory;

    // The values their owners hold now.
    static OptionValues FromOwners();
};

// The colour a line of the colour list edits (the list's order is not the
// order the options keep them in).
EditorColour ColourOfListLine(int line);

// The font families the face list offers, in the order given: fixed-pitch
// ones only, no vertical ("@") ones, and none whose name begins an entry
// already listed (without regard to case).
QStringList ChooseFaceNames(const QStringList& families, const std::function<bool(const QString&)>& fixedPitch);

class COptionsSheet : public CPropertySheet {
    Q_OBJECT

public:
    COptionsSheet(bool developmentMode, QWidget* parent = nullptr);

    // Writes the pages' values back into their owners, telling the views.
    void ApplyOptions();
    const OptionValues& Values() const { return values_; }

protected:
    bool OnApplySheet() override;

private:
    OptionValues values_;
};

class COptGeneral : public CPropertyPage {
    Q_OBJECT

public:
    explicit COptGeneral(OptionValues& values);
    bool OnKillActive() override;

private:
    OptionValues& values_;
    QLineEdit* recentFiles_;
    QLineEdit* recentProjects_;
};

class COptEditor : public CPropertyPage {
    Q_OBJECT

public:
    explicit COptEditor(OptionValues& values);
    bool OnKillActive() override;

private:
    void ShowColourOfSelectedName();

    OptionValues& values_;
    QLineEdit* tabSize_;
    QListWidget* names_;
    CColorComboBox* colour_;
    QComboBox* face_;
    QComboBox* size_;
};

class COptAnalyser : public CPropertyPage {
    Q_OBJECT

public:
    explicit COptAnalyser(OptionValues& values);
};

class COptBuild : public CPropertyPage {
    Q_OBJECT

public:
    explicit COptBuild(OptionValues& values);
    bool OnKillActive() override;

private:
    OptionValues& values_;
    QLineEdit* beep_;
};

class COptDirs : public CPropertyPage {
    Q_OBJECT

public:
    COptDirs(OptionValues& values, bool developmentMode);
    bool OnKillActive() override;

private:
    struct Row {
        QLineEdit* edit;
        QString* value;
        bool shown;
    };
    QList<Row> rows_;
};
