#pragma once
// Project/Settings: the sheet that edits the active build configuration of
// the open project. The development mode shows the pages General, Compiler,
// Configurator and Debug; the analysis mode Analysis, Intervals and
// Correctness. The pages edit a copy; Apply and OK write it back into the
// project and save the project file, and mark for rebuilding what the change
// makes out of date. Nothing is applied while a tool job or a debug session
// runs.
#include <QStringList>

#include <functional>

#include "platform/Commands.h"
#include "platform/views/PropertySheet.h"
#include "project/PrjConfiguration.h"
#include "res/CommandTable.h"

class CLinesListCtrl;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class CPrjSettingsSheet;

enum PrjSettingsControl : int {
    IDD_PRJ_GENERAL = 139,
    IDD_PRJ_CONFIGURATOR = 189,
    IDD_PRJ_DEBUG = 193,
    IDD_PRJ_ANALYSIS = 227,
    IDD_PRJ_CORRECTNESS = 255,
    IDD_PRJ_INTERVALS = 267,
    IDD_PRJ_COMPILER = 288,
    IDC_PRJ_ERRORS_AS_WARNINGS = 1023,
    IDC_PRJ_NO_INCLUDE = 1024,
    IDC_PRJ_COMPILER_TEXT = 1029,
    IDC_PRJ_IDENTIFIER = 1033,
    IDC_PRJ_OUTPUT_NAME = 1035,
    IDC_PRJ_CONFIGURATOR_TEXT = 1036,
    IDC_PRJ_ENGLISH = 1037,
    IDC_PRJ_RUSSIAN = 1038,
    IDC_PRJ_DEBUG_INFO = 1039,
    IDC_PRJ_OUTPUT_PATH = 1070,
    IDC_PRJ_EXECUTABLE_LABEL = 1071,
    IDC_PRJ_EXECUTABLE = 1072,
    IDC_PRJ_ARGUMENTS = 1073,
    IDC_PRJ_ARGUMENTS_LABEL = 1074,
    IDC_PRJ_BROWSE = 1097,
    IDC_PRJ_TARGET = 1105,
    IDC_PRJ_EXTRA = 1106,
    IDC_PRJ_TASK_NAME = 1108,
    IDC_PRJ_REMOTE = 1119,
    IDC_PRJ_LOCAL = 1120,
    IDC_PRJ_PORT = 1121,
    IDC_PRJ_PORT_LABEL = 1122,
    IDC_PRJ_LOCAL_GROUP = 1123,
    IDC_PRJ_PRINT_DETAILS = 1124,
    IDC_PRJ_WARNINGS = 1138,
    IDC_PRJ_NO_CONFIGURATOR_DEBUG = 1146,
    IDC_PRJ_ANALYZER_TEXT = 1147,
    IDC_PRJ_LEVEL = 1148,
    IDC_PRJ_PER_PROCESS = 1149,
    IDC_PRJ_BY_COMMUNICATION = 1150,
    IDC_PRJ_BY_SOURCE_ORDER = 1151,
    IDC_PRJ_COMMUNICATION_PERCENT = 1152,
    IDC_PRJ_SOURCE_ORDER_PERCENT = 1153,
    IDC_PRJ_TASK_LIST = 1154,
    IDC_PRJ_INTERVALS = 1180,
    IDC_PRJ_USE_ALLOCATABLE = 1185,
    IDC_PRJ_THREADS = 1186,
    IDC_PRJ_THREADS_LABEL = 1187,
    IDR_INTERVALS_POPUP = 269,
};

// What the sheet asks of the documents around it; each may stay empty.
struct PrjSettingsContext {
    bool developmentMode = true;
    // Whether an interval is marked in an open analysis view of its source.
    std::function<bool(const CAnalyzerInterval& interval)> isMarked;
    // The names of the open read-only analysis views of sources.
    std::function<QStringList()> analysisViewNames;
    // Every open document learns that the analyzer's intervals changed.
    std::function<void()> intervalsChanged;
};

// What every page of the sheet shares: it shows the sheet's edited
// configuration, takes every change of a control into it at once (numbers
// only while they read well; their checks come when the page is left) and
// then follows with its dependent controls and the sheet's changed state.
// The analysis pages also stand in other sheets (the analyzer's): without
// the settings sheet they work on the active configuration themselves.
class CPrjSettingsPage : public CPropertyPage {
    Q_OBJECT

public:
    // `sheet`: the settings sheet that shows the page, or null.
    CPrjSettingsPage(CPrjSettingsSheet* sheet, const PrjSettingsContext& context, int templateId,
                     const QString& caption);

    // The edited configuration into the controls.
    virtual void Load() = 0;
    void OnSetActive() override { Load(); }

protected:
    // The settings sheet's edited configuration (pages of that sheet only).
    CPrjConfiguration& Edited();
    const PrjSettingsContext& Context() const { return context_; }
    // A control changed: read the page, update what depends on it.
    void Exchange();
    virtual void ReadControls() {}
    virtual void UpdateDependent() {}
    // The changed state after a change: the settings sheet's, or without it
    // whether the page differs from the active configuration.
    void RefreshModified();
    virtual bool DiffersFromProject() const { return false; }
    // Controls that take part in the exchange.
    QLineEdit* TextEdit(int id, QString& field, QWidget* parent = nullptr);
    QLineEdit* NumberEdit(int id, int& field, int min, int max, QWidget* parent = nullptr);
    QCheckBox* FlagBox(int id, const QString& text, int& field);
    QLineEdit* ReadOnlyText(int id);
    // The number fields' checks, in the page's order.
    bool CheckNumbers();
    // The registered fields into their controls, and back.
    void LoadFields();
    void ReadFields();

    CPrjSettingsSheet* const settingsSheet_;

private:
    struct NumberField {
        QLineEdit* edit;
        int* field;
        int min;
        int max;
    };
    struct TextField {
        QLineEdit* edit;
        QString* field;
    };
    struct Flag {
        QCheckBox* box;
        int* field;
    };
    PrjSettingsContext context_;
    QList<NumberField> numbers_;
    QList<TextField> texts_;
    QList<Flag> flags_;
    bool loading_ = false;
};

class CPrjGeneral : public CPrjSettingsPage {
    Q_OBJECT

public:
    explicit CPrjGeneral(CPrjSettingsSheet& sheet);
    void Load() override;

private:
    void UpdateDependent() override;

    QComboBox* target_;
    QRadioButton* english_;
    QRadioButton* russian_;
    QCheckBox* debugInfo_;
};

class CPrjCompiler : public CPrjSettingsPage {
    Q_OBJECT

public:
    explicit CPrjCompiler(CPrjSettingsSheet& sheet);
    void Load() override;
    bool OnKillActive() override { return CheckNumbers() && CheckThreads(); }
    // A CUDA block's threads must be a power of two, as the compiler wants
    // them; otherwise the user is told and the field takes the focus.
    bool CheckThreads();

private:
    void UpdateDependent() override;

    QLineEdit* threads_;
    QLabel* threadsLabel_;
    QLineEdit* options_;
};

class CPrjConfigurator : public CPrjSettingsPage {
    Q_OBJECT

public:
    explicit CPrjConfigurator(CPrjSettingsSheet& sheet);
    void Load() override;

private:
    void UpdateDependent() override;

    QCheckBox* noConfiguratorDebug_;
    CLinesListCtrl* warnings_;
    QLineEdit* options_;
};

class CPrjDebug : public CPrjSettingsPage {
    Q_OBJECT

public:
    explicit CPrjDebug(CPrjSettingsSheet& sheet);
    void Load() override;
    bool OnKillActive() override { return CheckNumbers(); }

private:
    void UpdateDependent() override;
    void Browse();

    QRadioButton* remote_;
    QRadioButton* local_;
    QGroupBox* localGroup_;
    QLineEdit* executable_;
};

// The analysis pages edit analysis settings of their own, which the sheet
// fills from the configuration and takes back when it applies.
class CPrjAnalysis : public CPrjSettingsPage {
    Q_OBJECT

public:
    CPrjAnalysis(CPrjSettingsSheet* sheet, const PrjSettingsContext& context);
    void Load() override;
    bool OnKillActive() override;
    // Without the settings sheet: the settings into the active configuration.
    bool OnApply() override;

    AnalysisSettings& Settings() { return settings_; }
    // The tasks the run-time monitor named; with a list the task is chosen
    // from it.
    void SetTaskNames(const QStringList& tasks) { tasks_ = tasks; }

private:
    void ReadControls() override;
    void UpdateDependent() override;
    bool DiffersFromProject() const override;

    AnalysisSettings settings_;
    QStringList tasks_;
    QLineEdit* taskEdit_;
    QComboBox* taskList_;
    QLineEdit* level_;
    QCheckBox* perProcess_;
    QCheckBox* byCommunication_;
    QCheckBox* bySourceOrder_;
    QLineEdit* communicationPercent_;
    QLineEdit* sourceOrderPercent_;
    QLineEdit* extra_;
    QLineEdit* options_;
};

class CPrjAnalyzerInterval : public CPrjSettingsPage, public CommandTarget {
    Q_OBJECT

public:
    // Edits the intervals of the Analysis page's settings.
    CPrjAnalyzerInterval(CPrjSettingsSheet* sheet, const PrjSettingsContext& context, AnalysisSettings& settings);
    void Load() override;
    bool OnKillActive() override;
    bool OnApply() override;

    CLinesListCtrl* GetList() const { return list_; }
    // Starts editing a cell as a click into it does.
    void EditCell(int row, int column);
    void DeleteSelected();
    void AddInterval();

    // The context menu's Add Interval and Delete Interval.
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool DiffersFromProject() const override;

private:
    void OnCellEdited(int row, int column, const QString& text);
    void OnComboSelected(int row, int column, int index);
    void OnCheckChanging(int row, int newState);
    void StoreCell(int row, int column, const QString& text);
    void AppendEmptyRow();
    QStringList FileCandidates(int row) const;
    void ShowContextMenu(const QPoint& at);
    bool CanDelete() const;
    bool Refuse(int row, int column, const QString& message);

    AnalysisSettings& settings_;
    CLinesListCtrl* list_;
    QStringList comboTexts_;
};

class CPrjCorrectAnalys : public CPrjSettingsPage {
    Q_OBJECT

public:
    CPrjCorrectAnalys(CPrjSettingsSheet* sheet, const PrjSettingsContext& context);
    void Load() override;
    bool OnKillActive() override;
    bool OnApply() override;

    AnalysisSettings& Settings() { return settings_; }
    void SetTaskNames(const QStringList& tasks) { tasks_ = tasks; }

private:
    void ReadControls() override;
    bool DiffersFromProject() const override;

    AnalysisSettings settings_;
    QStringList tasks_;
    QLineEdit* taskEdit_;
    QComboBox* taskList_;
    QLineEdit* extra_;
};

class CPrjSettingsSheet : public CPropertySheet {
    Q_OBJECT

public:
    explicit CPrjSettingsSheet(PrjSettingsContext context, QWidget* parent = nullptr);

    // The configuration to edit (the project's active one): the pages show a
    // copy of it, and the caption names it.
    void SetConfiguration(CPrjConfiguration* configuration);
    CPrjConfiguration& Edited() { return edited_; }
    const PrjSettingsContext& Context() const { return context_; }
    // Whether applying would change the project's configuration.
    bool IsChanged() const;
    // A tool job or a debug session runs: nothing may be applied.
    static bool IsBusy();
    // Every page's changed state follows IsChanged.
    void RefreshModified();

    CPrjAnalysis* GetAnalysisPage() const { return analysis_; }
    CPrjAnalyzerInterval* GetIntervalsPage() const { return intervals_; }
    CPrjCorrectAnalys* GetCorrectnessPage() const { return correctness_; }

protected:
    bool OnApplySheet() override;
    void showEvent(QShowEvent* event) override;

private:
    PrjSettingsContext context_;
    CPrjConfiguration* project_ = nullptr;
    CPrjConfiguration edited_;
    CPrjCompiler* compiler_ = nullptr;
    CPrjAnalysis* analysis_ = nullptr;
    CPrjAnalyzerInterval* intervals_ = nullptr;
    CPrjCorrectAnalys* correctness_ = nullptr;
};

// The command: the sheet on the open project's active configuration.
void RunProjectSettings(const PrjSettingsContext& context, QWidget* parent);
