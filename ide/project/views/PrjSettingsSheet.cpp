/*
 * Builds the pages that edit a project configuration and the sheet that holds them. Controls are
 * bound to fields of a working copy: the sheet's edited configuration in development mode, or the
 * analysis pages' own settings otherwise. A user change goes through Exchange, which reads the
 * controls into the copy, refreshes what depends on them and marks the pages modified if the copy
 * now differs from the project. OnApplySheet checks the copy, sets rebuild flags, writes it over
 * the project's configuration, saves and reloads the pages. SetConfiguration has to run before the
 * sheet is shown, as it fills both the copy and the controls. The analysis pages also work with a
 * null sheet and then write straight into the active configuration.
 */
#include "project/views/PrjSettingsSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"
#include "platform/views/ContextMenu.h"
#include "platform/views/DialogControls.h"
#include "platform/views/LinesListCtrl.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"

namespace {

// IDS_TARGET_NAMES and IDS_INTERVAL_COLUMNS are read one line at a time through LoadStringLine:
// the first by the target's value, the second by the column number. The order of the lines in
// those resources therefore has to follow those numbers.
enum : int {
    IDS_EXECUTABLE_FILES = 143,
    IDS_ALL_FILES = 145,
    IDS_CHOOSE_EXECUTABLE = 157,
    IDS_SHEET_CAPTION = 158,
    IDS_TARGET_NAMES = 159,
    IDS_POSITIVE_INTEGER = 202,
    IDS_FIRST_AFTER_LAST = 203,
    IDS_ENTER_TASK_NAME = 298,
    IDS_INTERVAL_COLUMNS = 318,
    IDS_EQUAL_INTERVALS = 321,
    IDS_OVERLAPPING_INTERVALS = 322,
};

// The upper limit of the threads field as a plain number. The stricter rule for a block, a power
// of two, is tested separately by CheckThreads.
constexpr int kMaxThreadsPerBlock = 1000000;
constexpr int kMaxLocalPort = 32767;
// The configurator's warnings, one bit of the mask each.
const char* const kWarnings[] = {
    "Unknown domain ranges",
    "Different indexes of range",
    "Different boundary of range domain",
    "Wrong type",
    "Wrong domain ranges",
    "Wrong domain shape",
    "Wrong range domain",
    "Wrong number IN-arguments",
    "No config information",
    "Not found formal parameters",
    "Not found actual parameters",
    "INCLUDE - file not found",
    "Unknown value of parameter",
};
// The index in kWarnings is both the row in the list and the bit in warningsMask, so 13 entries
// use bits 0 to 12. Reordering or inserting entries would change what a stored mask means; new
// ones belong at the end, and the bits must fit an int.
constexpr int kWarningCount = int(std::size(kWarnings));
// The targets the General page offers, in its order.
const int kOfferedTargets[] = {kProjectTargetFMPI,    kProjectTargetFSEQ,    kProjectTargetCSEQ, kProjectTargetCMPI,
                               kProjectTargetFOPENMP, kProjectTargetCOPENMP, kProjectTargetCCUDA};

// Only the MPI targets and the QTS one keep debug information.
bool KeepsDebugInfo(const CPrjConfiguration& configuration) {
    return configuration.IsMPITarget() || configuration.target == kProjectTargetFQTS;
}

// What applying makes of a configuration: debug information only where the
// target keeps it, and always an output name.
void Normalise(CPrjConfiguration& configuration) {
    // The debug flag is cleared here as well as on the General page, so a configuration stored
    // with a flag its target cannot use compares equal to the cleaned copy.
    if (!KeepsDebugInfo(configuration))
        configuration.debugInfo = 0;
    if (configuration.outputName.isEmpty())
        configuration.outputName = QStringLiteral("velix");
}

// Takes its argument by value, so the caller's configuration stays as it is. IsChanged puts both
// sides through it: a project with an empty output name and an edited copy holding "velix" count
// as the same and do not light up Apply.
CPrjConfiguration Normalised(CPrjConfiguration configuration) {
    Normalise(configuration);
    return configuration;
}

QLineEdit* ReadOnlyEdit(QWidget* parent, int id) {
    auto* edit = Tagged(new QLineEdit(parent), id);
    edit->setReadOnly(true);
    return edit;
}

// The buddy gets the focus when the label's mnemonic is pressed. An id of 0, the default, leaves
// the label untagged.
QLabel* Label(QWidget* parent, const char* text, QWidget* buddy, int id = 0) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    if (id)
        TagControl(label, id);
    return label;
}

// A number field that may be left empty: `empty` then; false when the text
// is no number.
bool ReadOptionalInt(const QLineEdit* edit, int empty, int& value) {
    // On false `value` keeps what it held, which lets callers ignore the result while the user is
    // still typing. With `empty` as -1, a blank field gives -1 and true, " 7 " gives 7 and true,
    // and "7x" gives false and changes nothing.
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        value = empty;
        return true;
    }
    bool ok = false;
    const int read = text.toInt(&ok);
    if (ok)
        value = read;
    return ok;
}

// The task name fields of the analysis pages: a list of the monitor's tasks
// when there is one, otherwise an edit.
void ShowTaskChoice(QLineEdit* edit, QComboBox* list, const QStringList& tasks, QString& task) {
    // The edit and the list share one grid cell on the page, so exactly one of them is shown.
    edit->setVisible(tasks.isEmpty());
    list->setVisible(!tasks.isEmpty());
    if (tasks.isEmpty()) {
        edit->setText(task);
        return;
    }
    list->clear();
    list->addItems(tasks);
    // A stored task that the list lacks is replaced by the first one, and `task` is set to match
    // what is shown. With tasks "a" and "b" and a stored "c", indexOf gives -1, row 0 is chosen
    // and `task` becomes "a". Loading can therefore change the settings by itself, and the page
    // may count as modified at once.
    const int found = tasks.indexOf(task);
    list->setCurrentIndex(found >= 0 ? found : 0);
    task = list->currentText();
}

// Has to pick the control by the same test as ShowTaskChoice, otherwise the hidden one would be
// read.
QString TaskOf(const QLineEdit* edit, const QComboBox* list, const QStringList& tasks) {
    return tasks.isEmpty() ? edit->text() : list->currentText();
}

// Returns true when the page may be left. On an empty name it shows the message, puts the focus on
// whichever of the two controls is visible and returns false, which the OnKillActive methods pass
// on.
bool RefuseEmptyTask(QLineEdit* edit, QComboBox* list, const QStringList& tasks, const QString& task) {
    if (!task.isEmpty())
        return true;
    ShowMessageBox(LoadResString(IDS_ENTER_TASK_NAME), MB_OK | MB_ICONEXCLAMATION);
    if (tasks.isEmpty())
        edit->setFocus();
    else
        list->setFocus();
    return false;
}

// The active configuration of the open project; null without one.
CPrjConfiguration* ActiveConfiguration() {
    // Both conditions are tested before GetActiveConfiguration, which returns a reference and so
    // has no way to say that there is none. Callers look the pointer up afresh for each use
    // instead of storing it.
    CProjectManager& manager = GetProjectManager();
    if (!manager.IsProjectOpen() || manager.Project().Configurations().isEmpty())
        return nullptr;
    return &manager.GetActiveConfiguration();
}

// The performance analyzer's settings into `to`; the correctness analyzer's
// task and command line stay.
void CopyPerformanceSettings(const AnalysisSettings& from, AnalysisSettings& to) {
    // The whole structure is assigned and the two correctness strings are put back afterwards. A
    // field added to AnalysisSettings is thus copied without a change here, unless it belongs to
    // the correctness analyzer, in which case it must be saved and restored too.
    const QString task = to.correctnessTask;
    const QString extra = to.correctnessExtra;
    to = from;
    to.correctnessTask = task;
    to.correctnessExtra = extra;
}

bool PerformanceSettingsDiffer(const AnalysisSettings& settings) {
    // Without an active configuration there is nothing to differ from, so the answer is false.
    const CPrjConfiguration* active = ActiveConfiguration();
    return active && settings != active->analysis;
}

// Without the settings sheet the page's settings go straight into the
// active configuration (the project file is not saved here).
void ApplyPerformanceSettings(const CPrjSettingsSheet* sheet, const AnalysisSettings& settings) {
    // With a sheet, OnApplySheet merges the settings of the analysis pages and stores them in one
    // step together with the rebuild flags and the save.
    if (sheet)
        return;
    if (CPrjConfiguration* active = ActiveConfiguration())
        CopyPerformanceSettings(settings, active->analysis);
}

}  // namespace

// ---- Shared page ------------------------------------------------------------------

CPrjSettingsPage::CPrjSettingsPage(CPrjSettingsSheet* sheet, const PrjSettingsContext& context, int templateId,
                                   const QString& caption)
    : CPropertyPage(templateId, caption), settingsSheet_(sheet), context_(context) {}

// Valid for pages that belong to a sheet. The analysis pages can have a null sheet and so work on
// their own settings_ instead of calling this.
CPrjConfiguration& CPrjSettingsPage::Edited() {
    Q_ASSERT_X(settingsSheet_, "CPrjSettingsPage::Edited", "only the settings sheet has an edited configuration");
    return settingsSheet_->Edited();
}

// The common answer to a user's change. The order matters: the fields are read first because
// UpdateDependent builds option texts and enabled states from them, and the comparison comes last
// because UpdateDependent may itself change a field, as the General page does with debugInfo.
// While LoadFields runs nothing is read back, since controls not yet filled would overwrite the
// fields with old text.
void CPrjSettingsPage::Exchange() {
    if (loading_)
        return;
    ReadFields();
    ReadControls();
    UpdateDependent();
    RefreshModified();
}

// In a sheet the pages are marked together from one comparison of the whole configuration. A page
// without a sheet compares just its own settings.
void CPrjSettingsPage::RefreshModified() {
    if (settingsSheet_)
        settingsSheet_->RefreshModified();
    else
        SetModified(DiffersFromProject());
}

// Remembers the address of `field`, so the field must stay in place as long as the page is in use.
// This is why SetConfiguration assigns into the existing edited_ and Settings() objects. A
// `parent` other than the page, such as the group on the Debug page, makes the edit follow that
// widget's enabled state.
QLineEdit* CPrjSettingsPage::TextEdit(int id, QString& field, QWidget* parent) {
    auto* edit = Tagged(new QLineEdit(parent ? parent : this), id);
    texts_.append({edit, &field});
    connect(edit, &QLineEdit::textEdited, this, &CPrjSettingsPage::Exchange);
    return edit;
}

// Binds like TextEdit, but typing is not restricted to min and max: ReadFields passes over a value
// outside them, and CheckNumbers is where the user is made to correct it.
QLineEdit* CPrjSettingsPage::NumberEdit(int id, int& field, int min, int max, QWidget* parent) {
    auto* edit = Tagged(new QLineEdit(parent ? parent : this), id);
    edit->setMaximumWidth(100);
    numbers_.append({edit, &field, min, max});
    connect(edit, &QLineEdit::textEdited, this, &CPrjSettingsPage::Exchange);
    return edit;
}

// The flag is an int field holding 0 or 1 after a click. clicked is emitted for the user's action
// and not by setChecked, so loading the page does not come back through Exchange.
QCheckBox* CPrjSettingsPage::FlagBox(int id, const QString& text, int& field) {
    auto* box = Tagged(new QCheckBox(text, this), id);
    flags_.append({box, &field});
    connect(box, &QCheckBox::clicked, this, &CPrjSettingsPage::Exchange);
    return box;
}

QLineEdit* CPrjSettingsPage::ReadOnlyText(int id) { return ReadOnlyEdit(this, id); }

void CPrjSettingsPage::LoadFields() {
    loading_ = true;
    for (const TextField& text : texts_)
        text.edit->setText(*text.field);
    for (const NumberField& number : numbers_)
        number.edit->setText(QString::number(*number.field));
    for (const Flag& flag : flags_)
        flag.box->setChecked(*flag.field != 0);
    loading_ = false;
}

// Runs on each keystroke, so text that is no number or is out of range is passed over without a
// message and the field keeps its last good value. Typing 40000 as the port stores 4, 40, 400 and
// 4000; the last digit exceeds 32767, so 4000 stays in the field while the edit shows 40000.
void CPrjSettingsPage::ReadFields() {
    for (const TextField& text : texts_)
        *text.field = text.edit->text();
    for (const NumberField& number : numbers_) {
        bool ok = false;
        const int value = number.edit->text().trimmed().toInt(&ok);
        if (ok && value >= number.min && value <= number.max)
            *number.field = value;
    }
    for (const Flag& flag : flags_)
        *flag.field = flag.box->isChecked() ? 1 : 0;
}

// Unlike ReadFields this one can fail: it stops at the first number that ReadIntField turns down.
// isEnabled is also false when a parent is disabled, so the port is passed over while the local
// debugging group is off.
bool CPrjSettingsPage::CheckNumbers() {
    for (const NumberField& number : numbers_) {
        // A field the target does not use keeps what it holds.
        if (!number.edit->isEnabled())
            continue;
        if (!ReadIntField(number.edit, number.min, number.max, *number.field))
            return false;
    }
    return true;
}

// ---- General ------------------------------------------------------------------------

CPrjGeneral::CPrjGeneral(CPrjSettingsSheet& sheet)
    : CPrjSettingsPage(&sheet, sheet.Context(), IDD_PRJ_GENERAL, QStringLiteral("General")) {
    target_ = Tagged(new QComboBox(this), IDC_PRJ_TARGET);
    // The row is merely a position in kOfferedTargets, so the target's own value travels as item
    // data. The name is looked up by that value and not by the row.
    for (int target : kOfferedTargets)
        target_->addItem(LoadStringLine(IDS_TARGET_NAMES, target), target);
    // Only a choice changes the target: one the list does not offer stays.
    connect(target_, &QComboBox::activated, this, [this](int index) {
        // The target is stored before Exchange because the UpdateDependent it calls decides from
        // the target whether the debug box stays usable.
        Edited().target = target_->itemData(index).toInt();
        Exchange();
    });
    english_ = Tagged(new QRadioButton(QStringLiteral("E&nglish"), this), IDC_PRJ_ENGLISH);
    russian_ = Tagged(new QRadioButton(QStringLiteral("R&ussian"), this), IDC_PRJ_RUSSIAN);
    for (QRadioButton* button : {english_, russian_}) {
        connect(button, &QRadioButton::clicked, this, [this, button] {
            Edited().messagesLanguage = button == russian_ ? 1 : 0;
            Exchange();
        });
    }
    debugInfo_ = FlagBox(IDC_PRJ_DEBUG_INFO, QStringLiteral("Generate &debug info"), Edited().debugInfo);
    QLineEdit* outputPath = TextEdit(IDC_PRJ_OUTPUT_PATH, Edited().outputPath);

    auto* messages = new QGroupBox(QStringLiteral("Messages"), this);
    auto* messagesLayout = new QHBoxLayout(messages);
    messagesLayout->addWidget(english_);
    messagesLayout->addWidget(russian_);
    auto* layout = new QGridLayout(this);
    layout->addWidget(Label(this, "Output language", target_), 0, 0);
    layout->addWidget(target_, 0, 1);
    layout->addWidget(messages, 1, 0, 1, 2);
    layout->addWidget(debugInfo_, 2, 0, 1, 2);
    layout->addWidget(Label(this, "Output Directory:", outputPath), 3, 0);
    layout->addWidget(outputPath, 3, 1);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(1, 1);
}

void CPrjGeneral::Load() {
    // A target without debug information shows none, as applying stores it.
    if (!KeepsDebugInfo(Edited()))
        Edited().debugInfo = 0;
    LoadFields();
    // findData gives -1 for a target outside the list, such as kProjectTargetFQTS. Row 0 is then
    // shown, but Edited().target keeps its value, because setCurrentIndex does not emit activated.
    const int shown = target_->findData(Edited().target);
    target_->setCurrentIndex(shown >= 0 ? shown : 0);
    (Edited().messagesLanguage == 1 ? russian_ : english_)->setChecked(true);
    debugInfo_->setEnabled(KeepsDebugInfo(Edited()));
}

// Moving to a target without debug information clears the flag as well as the box. Moving back
// enables the box again but leaves it unchecked, since the earlier choice is not remembered.
void CPrjGeneral::UpdateDependent() {
    const bool keeps = KeepsDebugInfo(Edited());
    debugInfo_->setEnabled(keeps);
    if (!keeps) {
        Edited().debugInfo = 0;
        debugInfo_->setChecked(false);
    }
}

// ---- Compiler -------------------------------------------------------------------------

CPrjCompiler::CPrjCompiler(CPrjSettingsSheet& sheet)
    : CPrjSettingsPage(&sheet, sheet.Context(), IDD_PRJ_COMPILER, QStringLiteral("Compiler options")) {
    QCheckBox* allocatable =
        FlagBox(IDC_PRJ_USE_ALLOCATABLE, QStringLiteral("Use allocatable"), Edited().dynamicAllocation);
    threads_ = NumberEdit(IDC_PRJ_THREADS, Edited().threadsPerBlock, 0, kMaxThreadsPerBlock);
    threadsLabel_ = Label(this, "Threads per block", threads_, IDC_PRJ_THREADS_LABEL);
    QLineEdit* extra = TextEdit(IDC_PRJ_EXTRA, Edited().compilerExtra);
    options_ = ReadOnlyText(IDC_PRJ_COMPILER_TEXT);
    auto* layout = new QGridLayout(this);
    layout->addWidget(allocatable, 0, 0, 1, 2);
    layout->addWidget(threadsLabel_, 1, 0);
    layout->addWidget(threads_, 1, 1);
    layout->addWidget(Label(this, "Addition:", extra), 2, 0);
    layout->addWidget(extra, 2, 1);
    layout->addWidget(options_, 3, 0, 1, 2);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(1, 1);
}

void CPrjCompiler::Load() {
    LoadFields();
    // Comes after LoadFields and computes from Edited(), so the option text matches the fields
    // just shown.
    UpdateDependent();
}

// Tests the edited configuration and not the text in the field. The sheet calls it from
// OnApplySheet after bringing this page to the front, so that the message and the refused field
// are seen on the right page.
bool CPrjCompiler::CheckThreads() {
    if (Edited().HasValidThreadsPerBlock())
        return true;
    RefuseField(threads_, QStringLiteral("The number of threads per block must be a power of two, at most %1.")
                              .arg(kMaxCudaBlockThreads));
    return false;
}

void CPrjCompiler::UpdateDependent() {
    // The thread count applies to the C CUDA target alone. Disabling the field for the others also
    // makes CheckNumbers skip it, so a leftover entry there does not hold the user up.
    const bool cuda = Edited().target == kProjectTargetCCUDA;
    threads_->setEnabled(cuda);
    threadsLabel_->setEnabled(cuda);
    options_->setText(Edited().GetCompilerOptions());
}

// ---- Configurator ---------------------------------------------------------------------

CPrjConfigurator::CPrjConfigurator(CPrjSettingsSheet& sheet)
    : CPrjSettingsPage(&sheet, sheet.Context(), IDD_PRJ_CONFIGURATOR, QStringLiteral("Configurator options")) {
    CPrjConfiguration& edited = Edited();
    QLineEdit* identifier = TextEdit(IDC_PRJ_IDENTIFIER, edited.identifier);
    QLineEdit* outputName = TextEdit(IDC_PRJ_OUTPUT_NAME, edited.outputName);
    QCheckBox* asWarnings =
        FlagBox(IDC_PRJ_ERRORS_AS_WARNINGS, QStringLiteral("Not fatal &errors as warnings"), edited.errorsAsWarnings);
    QCheckBox* noInclude =
        FlagBox(IDC_PRJ_NO_INCLUDE, QStringLiteral("Not look in &include files"), edited.noIncludeFiles);
    QCheckBox* details =
        FlagBox(IDC_PRJ_PRINT_DETAILS, QStringLiteral("&Print detail information"), edited.printDetails);
    noConfiguratorDebug_ =
        FlagBox(IDC_PRJ_NO_CONFIGURATOR_DEBUG, QStringLiteral("Not generate &debug info"), edited.noConfiguratorDebug);
    QLineEdit* extra = TextEdit(IDC_PRJ_EXTRA, edited.configuratorExtra);
    warnings_ = Tagged(new CLinesListCtrl(this), IDC_PRJ_WARNINGS);
    warnings_->EnableCheckBoxes(true);
    warnings_->horizontalHeader()->hide();
    warnings_->setShowGrid(false);
    warnings_->InsertColumn(0, QString(), 200);
    for (int i = 0; i < kWarningCount; ++i)
        warnings_->InsertItem(i, QString::fromUtf8(kWarnings[i]), i);
    // A checked warning is on: its bit of the mask is clear.
    connect(warnings_, &CLinesListCtrl::checkChanging, this, [this](int row, int, int newState) {
        // The new state is taken from the signal's argument. For row 3, "Wrong type", unchecking
        // sets bit 3 and adds 8 to the mask; checking takes the 8 out again. The mask is changed
        // directly here, so the full Exchange is not needed and the two calls below do the rest of
        // its work.
        if (row < 0 || row >= kWarningCount)
            return;
        if (newState == LL_CHECKED)
            Edited().warningsMask &= ~(1 << row);
        else
            Edited().warningsMask |= 1 << row;
        UpdateDependent();
        RefreshModified();
    });
    options_ = ReadOnlyText(IDC_PRJ_CONFIGURATOR_TEXT);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label(this, "Define identifier:", identifier), 0, 0);
    layout->addWidget(identifier, 0, 1);
    layout->addWidget(Label(this, "Output filename:", outputName), 1, 0);
    layout->addWidget(outputName, 1, 1);
    layout->addWidget(asWarnings, 2, 0, 1, 2);
    layout->addWidget(noInclude, 3, 0, 1, 2);
    layout->addWidget(details, 4, 0, 1, 2);
    layout->addWidget(noConfiguratorDebug_, 5, 0, 1, 2);
    layout->addWidget(Label(this, "Addition:", extra), 6, 0);
    layout->addWidget(extra, 6, 1);
    layout->addWidget(Label(this, "Warnings list:", warnings_), 0, 2);
    layout->addWidget(warnings_, 1, 2, 6, 1);
    layout->addWidget(options_, 7, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(2, 1);
}

void CPrjConfigurator::Load() {
    LoadFields();
    // The & binds before the conditional, so bit i is tested first. A mask of 5 has bits 0 and 2
    // set, which leaves rows 0 and 2 unchecked and the other rows checked.
    for (int i = 0; i < kWarningCount; ++i)
        warnings_->SetCheck(i, Edited().warningsMask & (1 << i) ? LL_UNCHECKED : LL_CHECKED);
    // The single column is fitted to the list at each load, with a floor for a viewport that is
    // still narrow: 300 gives 282, while 90 gives 100.
    warnings_->setColumnWidth(0, std::max(warnings_->viewport()->width() - 18, 100));
    UpdateDependent();
}

// debugInfo is edited on the General page, so what is enabled here depends on a field this page
// does not own. Load calls this too, to pick up the value stored at that time.
void CPrjConfigurator::UpdateDependent() {
    noConfiguratorDebug_->setEnabled(Edited().debugInfo != 0);
    options_->setText(Edited().GetConfiguratorOptions(Edited().outputName));
}

// ---- Debug --------------------------------------------------------------------------

CPrjDebug::CPrjDebug(CPrjSettingsSheet& sheet)
    : CPrjSettingsPage(&sheet, sheet.Context(), IDD_PRJ_DEBUG, QStringLiteral("Debug")) {
    CPrjConfiguration& edited = Edited();
    remote_ = Tagged(new QRadioButton(QStringLiteral("&Remote debugging"), this), IDC_PRJ_REMOTE);
    local_ = Tagged(new QRadioButton(QStringLiteral("&Local debugging"), this), IDC_PRJ_LOCAL);
    for (QRadioButton* button : {remote_, local_}) {
        connect(button, &QRadioButton::clicked, this, [this, button] {
            Edited().localDebugging = button == local_ ? 1 : 0;
            Exchange();
        });
    }
    localGroup_ = Tagged(new QGroupBox(QStringLiteral("Local debugging options"), this), IDC_PRJ_LOCAL_GROUP);
    // This edit, the button, the arguments and the port have localGroup_ as their parent, which is
    // what lets UpdateDependent switch them together through the group. A control added here with
    // the page as parent would stay enabled.
    executable_ = TextEdit(IDC_PRJ_EXECUTABLE, edited.debugExecutable, localGroup_);
    auto* browse = Tagged(new QPushButton(QStringLiteral("Browse..."), localGroup_), IDC_PRJ_BROWSE);
    connect(browse, &QPushButton::clicked, this, &CPrjDebug::Browse);
    QLineEdit* arguments = TextEdit(IDC_PRJ_ARGUMENTS, edited.monitorExtra, localGroup_);
    QLineEdit* port = NumberEdit(IDC_PRJ_PORT, edited.localPort, 0, kMaxLocalPort, localGroup_);
    auto* group = new QGridLayout(localGroup_);
    group->addWidget(Label(localGroup_, "Executable file:", executable_, IDC_PRJ_EXECUTABLE_LABEL), 0, 0, 1, 2);
    group->addWidget(executable_, 1, 0);
    group->addWidget(browse, 1, 1);
    group->addWidget(Label(localGroup_, "Program arguments:", arguments, IDC_PRJ_ARGUMENTS_LABEL), 2, 0, 1, 2);
    group->addWidget(arguments, 3, 0, 1, 2);
    group->addWidget(Label(localGroup_, "Port number:", port, IDC_PRJ_PORT_LABEL), 4, 0);
    group->addWidget(port, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(remote_);
    layout->addWidget(local_);
    layout->addWidget(localGroup_);
    layout->addStretch();
}

void CPrjDebug::Load() {
    LoadFields();
    (Edited().localDebugging == 1 ? local_ : remote_)->setChecked(true);
    UpdateDependent();
}

void CPrjDebug::UpdateDependent() {
    // For a target other than MPI both choices and the group are disabled, but localDebugging
    // keeps its value, so returning to an MPI target brings back the earlier choice.
    const bool mpi = Edited().IsMPITarget();
    remote_->setEnabled(mpi);
    local_->setEnabled(mpi);
    // The group's controls follow the group.
    localGroup_->setEnabled(mpi && Edited().localDebugging == 1);
}

void CPrjDebug::Browse() {
    // The file dialog is supplied from outside as a hook. Without one the button does nothing, and
    // an empty choice, as when the user cancels, leaves the path alone.
    const CProjectManager::Hooks& hooks = GetProjectManager().GetHooks();
    if (!hooks.chooseFiles)
        return;
    FileChoice choice;
    choice.filterIds = {IDS_EXECUTABLE_FILES, IDS_ALL_FILES};
    choice.titleId = IDS_CHOOSE_EXECUTABLE;
    const QStringList chosen = hooks.chooseFiles(choice);
    if (chosen.isEmpty())
        return;
    // setText does not emit textEdited, so Exchange has to be called by hand. Without it the new
    // path would be visible but not stored, and the page would not be marked modified.
    executable_->setText(chosen.first());
    Exchange();
}

// ---- Analysis ----------------------------------------------------------------------

CPrjAnalysis::CPrjAnalysis(CPrjSettingsSheet* sheet, const PrjSettingsContext& context)
    : CPrjSettingsPage(sheet, context, IDD_PRJ_ANALYSIS, QStringLiteral("Performance Analyzer options")) {
    // The task, the level and the two percentages are not bound through TextEdit or NumberEdit:
    // the task has two possible controls, and the numbers may be left empty. Load and ReadControls
    // carry them instead, and they are connected to Exchange separately below.
    taskEdit_ = Tagged(new QLineEdit(this), IDC_PRJ_TASK_NAME);
    taskList_ = Tagged(new QComboBox(this), IDC_PRJ_TASK_LIST);
    level_ = Tagged(new QLineEdit(this), IDC_PRJ_LEVEL);
    perProcess_ =
        FlagBox(IDC_PRJ_PER_PROCESS, QStringLiteral("Show each processes in &Execution Characteristics and SRC"),
                settings_.perProcessListing);
    byCommunication_ = FlagBox(IDC_PRJ_BY_COMMUNICATION, QStringLiteral("By diminution communication time, percent:"),
                               settings_.byCommunicationTime);
    bySourceOrder_ = FlagBox(IDC_PRJ_BY_SOURCE_ORDER, QStringLiteral("By &order SRC at source text, percent:"),
                             settings_.bySourceOrder);
    communicationPercent_ = Tagged(new QLineEdit(this), IDC_PRJ_COMMUNICATION_PERCENT);
    sourceOrderPercent_ = Tagged(new QLineEdit(this), IDC_PRJ_SOURCE_ORDER_PERCENT);
    extra_ = TextEdit(IDC_PRJ_EXTRA, settings_.analyzerExtra);
    options_ = ReadOnlyText(IDC_PRJ_ANALYZER_TEXT);
    for (QLineEdit* edit : {taskEdit_, level_, communicationPercent_, sourceOrderPercent_})
        connect(edit, &QLineEdit::textEdited, this, &CPrjAnalysis::Exchange);
    connect(taskList_, &QComboBox::activated, this, &CPrjAnalysis::Exchange);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label(this, "Task name:", taskEdit_), 0, 0);
    layout->addWidget(taskEdit_, 0, 1);
    layout->addWidget(taskList_, 0, 1);
    layout->addWidget(Label(this, "Level:", level_), 1, 0);
    layout->addWidget(level_, 1, 1);
    layout->addWidget(perProcess_, 2, 0, 1, 2);
    layout->addWidget(byCommunication_, 3, 0);
    layout->addWidget(communicationPercent_, 3, 1);
    layout->addWidget(bySourceOrder_, 4, 0);
    layout->addWidget(sourceOrderPercent_, 4, 1);
    layout->addWidget(Label(this, "Addition:", extra_), 5, 0);
    layout->addWidget(extra_, 5, 1);
    layout->addWidget(options_, 6, 0, 1, 2);
    layout->setRowStretch(7, 1);
    layout->setColumnStretch(1, 1);
}

void CPrjAnalysis::Load() {
    LoadFields();
    ShowTaskChoice(taskEdit_, taskList_, tasks_, settings_.taskName);
    // A negative level is none: the field stays empty.
    level_->setText(settings_.level < 0 ? QString() : QString::number(settings_.level));
    communicationPercent_->setText(QString::number(settings_.communicationPercent));
    sourceOrderPercent_->setText(QString::number(settings_.sourceOrderPercent));
    UpdateDependent();
}

// The results of ReadOptionalInt are ignored on purpose while typing, so an unfinished number
// leaves the old setting. An empty level is stored as -1, which Load shows as an empty field
// again; an empty percentage is stored as 0 and comes back as "0".
void CPrjAnalysis::ReadControls() {
    settings_.taskName = TaskOf(taskEdit_, taskList_, tasks_);
    ReadOptionalInt(level_, -1, settings_.level);
    ReadOptionalInt(communicationPercent_, 0, settings_.communicationPercent);
    ReadOptionalInt(sourceOrderPercent_, 0, settings_.sourceOrderPercent);
}

void CPrjAnalysis::UpdateDependent() {
    communicationPercent_->setEnabled(settings_.byCommunicationTime != 0);
    sourceOrderPercent_->setEnabled(settings_.bySourceOrder != 0);
    // The callback may be empty, and then the lambda answers false for each interval, so
    // GetAnalyzerOptions can call it without a test of its own.
    const auto& isMarked = Context().isMarked;
    options_->setText(settings_.GetAnalyzerOptions(
        [&isMarked](const CAnalyzerInterval& interval) { return isMarked && isMarked(interval); }));
}

// Returning false keeps the page active. The numbers are tested into a throwaway variable before
// ReadControls, because ReadControls would silently keep the old value for bad text and the user
// would not learn of it. A percentage whose flag is off is disabled and not tested. The task name
// is checked last, once it has been read.
bool CPrjAnalysis::OnKillActive() {
    ReadFields();
    for (QLineEdit* edit : {level_, communicationPercent_, sourceOrderPercent_}) {
        int value = 0;
        if (edit->isEnabled() && !ReadOptionalInt(edit, 0, value)) {
            RefuseField(edit, QStringLiteral("Please enter an integer."));
            return false;
        }
    }
    ReadControls();
    return RefuseEmptyTask(taskEdit_, taskList_, tasks_, settings_.taskName);
}

bool CPrjAnalysis::DiffersFromProject() const { return PerformanceSettingsDiffer(settings_); }

bool CPrjAnalysis::OnApply() {
    ApplyPerformanceSettings(settingsSheet_, settings_);
    return true;
}

// ---- Intervals -----------------------------------------------------------------------

CPrjAnalyzerInterval::CPrjAnalyzerInterval(CPrjSettingsSheet* sheet, const PrjSettingsContext& context,
                                           AnalysisSettings& settings)
    : CPrjSettingsPage(sheet, context, IDD_PRJ_INTERVALS, QStringLiteral("Analyzer Intervals")),
      settings_(settings),
      list_(Tagged(new CLinesListCtrl(this), IDC_PRJ_INTERVALS)) {
    list_->EnableCheckBoxes(true);
    list_->SetGridLines(true);
    list_->InsertColumn(0, LoadStringLine(IDS_INTERVAL_COLUMNS, 0), 200);
    list_->InsertColumn(1, LoadStringLine(IDS_INTERVAL_COLUMNS, 1), 60);
    list_->InsertColumn(2, LoadStringLine(IDS_INTERVAL_COLUMNS, 2), 60);
    // The handler tries to open an editor for the clicked cell and reports whether one is open
    // now. A click on a line number of the empty last row opens none and gives false.
    list_->SetCellClickHandler([this](int row, int column, const QRect&) {
        EditCell(row, column);
        return list_->GetEditMode() != CLinesListCtrl::EditNone;
    });
    connect(list_, &CLinesListCtrl::cellEdited, this, &CPrjAnalyzerInterval::OnCellEdited);
    connect(list_, &CLinesListCtrl::comboSelected, this, &CPrjAnalyzerInterval::OnComboSelected);
    connect(list_, &CLinesListCtrl::checkChanging, this,
            [this](int row, int, int newState) { OnCheckChanging(row, newState); });
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowContextMenu(list_->viewport()->mapToGlobal(at)); });
    list_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
}

// Rebuilds the list so that row i stands for settings_.intervals[i], followed by one empty row for
// adding. The other methods rely on this: the list has one row more than there are intervals, and
// the last row has none behind it. An open edit is ended first because its row is about to go.
void CPrjAnalyzerInterval::Load() {
    list_->EndEdit(true);
    list_->Model()->DeleteAllItems();
    for (const CAnalyzerInterval& interval : settings_.intervals) {
        const int row = list_->InsertItem(list_->GetItemCount(), interval.file);
        list_->SetCheck(row, interval.disabled == 0 ? LL_CHECKED : LL_UNCHECKED);
        list_->SetItemText(row, 1, QString::number(interval.firstLine));
        list_->SetItemText(row, 2, QString::number(interval.lastLine));
    }
    AppendEmptyRow();
    list_->setColumnWidth(0, std::max(list_->viewport()->width() - 138, 120));
}

void CPrjAnalyzerInterval::AppendEmptyRow() {
    // The row has no check box because there is no interval yet whose disabled flag it could show.
    // StoreCell gives it one when a file name arrives.
    const int row = list_->InsertItem(list_->GetItemCount(), QString());
    list_->SetCheck(row, LL_NO_CHECK_BOX);
}

// Puts the cell's present text first, which is the entry the combo opens on, then the names of the
// analysis views and the project's Fortran and C sources. For the new row the first entry is the
// empty text, so opening the combo there does not preselect a file. Names equal to the present
// text are not added a second time.
QStringList CPrjAnalyzerInterval::FileCandidates(int row) const {
    const bool newRow = row == list_->GetItemCount() - 1;
    const QString current = list_->GetItemText(row, 0);
    QStringList names;
    if (newRow || !current.isEmpty())
        names.append(current);
    const auto add = [&names, &current](const QString& name) {
        if (name != current)
            names.append(name);
    };
    if (Context().analysisViewNames) {
        for (const QString& name : Context().analysisViewNames())
            add(name);
    }
    const CProject& project = GetProjectManager().Project();
    // Entry 0 is left out: it is not a source but the entry OnApplySheet flags when the configured
    // program is out of date.
    for (int i = 1; i < project.GetEntryCount(); ++i) {
        const SourceType kind = project.GetEntryKind(i);
        if (kind == kSourceFortran || kind == kSourceC)
            add(project.GetEntryPath(i));
    }
    return names;
}

void CPrjAnalyzerInterval::EditCell(int row, int column) {
    // A second edit is not started while one is open, as comboTexts_ would be replaced under the
    // combo that still refers to it by index.
    if (list_->GetEditMode() != CLinesListCtrl::EditNone || row < 0 || row >= list_->GetItemCount())
        return;
    const bool newRow = row == list_->GetItemCount() - 1;
    // The line numbers of the new row cannot be edited until it has a file name, since until then
    // there is no interval to store them in.
    if (column > 0) {
        if (!newRow)
            list_->EditCell(row, column, false);
        return;
    }
    comboTexts_ = FileCandidates(row);
    // A combo only offers something besides the text the cell holds.
    if (comboTexts_.size() > 1 || (comboTexts_.size() == 1 && comboTexts_.first() != list_->GetItemText(row, 0)))
        list_->EditCellCombo(row, 0, comboTexts_, 0);
    else
        list_->EditCell(row, 0, false);
}

void CPrjAnalyzerInterval::OnComboSelected(int row, int column, int index) {
    if (index >= 0 && index < comboTexts_.size())
        StoreCell(row, column, comboTexts_[index]);
}

// Handles text typed into a cell. A line number has to be 1 or more: "abc" and "0" bring the
// message, and the cell and the interval stay as they were. An empty file name is dropped without
// a message, so clearing the name does not remove an interval; DeleteSelected does that.
void CPrjAnalyzerInterval::OnCellEdited(int row, int column, const QString& text) {
    if (column > 0) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok || value <= 0) {
            ShowMessageBox(LoadResString(IDS_POSITIVE_INTEGER), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    if (column == 0 && text.isEmpty())
        return;
    StoreCell(row, column, text.trimmed());
}

// Typed text and combo choices both end here, and the list and settings_.intervals are changed
// together to keep row i and interval i in step. With two intervals the rows are 0 to 2; storing a
// name in row 2 appends interval 2 and a new empty row 3, then goes on below as for an existing
// row.
void CPrjAnalyzerInterval::StoreCell(int row, int column, const QString& text) {
    if (row < 0 || row >= list_->GetItemCount())
        return;
    if (row == list_->GetItemCount() - 1) {
        // The empty last row becomes an interval in use.
        if (column != 0 || text.isEmpty())
            return;
        list_->SetCheck(row, LL_CHECKED);
        // The line numbers start out as 0, a value OnKillActive refuses, so the user has to fill
        // them in before leaving the page.
        list_->SetItemText(row, 1, QStringLiteral("0"));
        list_->SetItemText(row, 2, QStringLiteral("0"));
        AppendEmptyRow();
        CAnalyzerInterval added;
        added.file = text;
        added.disabled = 0;
        settings_.intervals.append(added);
    }
    // Taken after the append above, which both makes this index valid for a new row and could move
    // the elements a reference points to.
    CAnalyzerInterval& interval = settings_.intervals[row];
    switch (column) {
    case 0: interval.file = text; break;
    case 1: interval.firstLine = text.toInt(); break;
    default: interval.lastLine = text.toInt(); break;
    }
    // Line numbers are written back from the parsed value, so "007" shows as 7, the same as what
    // was stored.
    list_->SetItemText(row, column, column == 0 ? text : QString::number(text.toInt()));
    RefreshModified();
}

void CPrjAnalyzerInterval::OnCheckChanging(int row, int newState) {
    // The bound is the number of intervals and not of rows, which shuts out the empty last row.
    // The check box is the opposite of the stored flag: checked means disabled is 0.
    if (row < 0 || row >= settings_.intervals.size())
        return;
    settings_.intervals[row].disabled = newState == LL_CHECKED ? 0 : 1;
    RefreshModified();
}

// Removes the first selected row from both the settings and the list at the same index, since
// taking out just one would shift the later rows against their intervals. The row above is
// selected next; after deleting row 0 it is row 0 again, which exists because the empty row
// remains.
void CPrjAnalyzerInterval::DeleteSelected() {
    if (!CanDelete())
        return;
    const int row = list_->GetSelectedRows().first();
    list_->EndEdit(true);
    settings_.intervals.removeAt(row);
    list_->Model()->DeleteItem(row);
    const int next = std::max(row - 1, 0);
    list_->selectionModel()->setCurrentIndex(list_->Model()->index(next, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    RefreshModified();
}

void CPrjAnalyzerInterval::AddInterval() {
    // EditCell refuses to start while another edit is open, so that one is ended first. The row
    // count is read afterwards, so that a row added by the ended edit is counted and the new edit
    // opens in the empty last row.
    list_->EndEdit(false);
    EditCell(list_->GetItemCount() - 1, 0);
}

void CPrjAnalyzerInterval::ShowContextMenu(const QPoint& at) {
    CContextMenu menu(IDR_INTERVALS_POPUP);
    menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x(), at.y(), list_);
}

bool CPrjAnalyzerInterval::CanDelete() const {
    const QList<int> rows = list_->GetSelectedRows();
    // The empty last row has an index equal to the number of intervals, so it can be selected but
    // not deleted.
    return !rows.isEmpty() && rows.first() < settings_.intervals.size();
}

bool CPrjAnalyzerInterval::OnCommand(int id) {
    switch (id) {
    case ID_ADD_INTERVAL: AddInterval(); return true;
    case ID_DELETE_INTERVAL: DeleteSelected(); return true;
    default: return false;
    }
}

bool CPrjAnalyzerInterval::OnUpdateCommand(int id, CommandState& state) {
    switch (id) {
    case ID_ADD_INTERVAL: state.enabled = true; return true;
    case ID_DELETE_INTERVAL: state.enabled = CanDelete(); return true;
    default: return false;
    }
}

bool CPrjAnalyzerInterval::eventFilter(QObject* watched, QEvent* event) {
    // Keys are taken while no cell is being edited. An open editor may pass an unused key on to
    // the list, and Delete or Backspace would then remove the interval whose text is being
    // changed.
    if (watched != list_ || event->type() != QEvent::KeyPress || list_->GetEditMode() != CLinesListCtrl::EditNone)
        return CPrjSettingsPage::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace: DeleteSelected(); return true;
    case Qt::Key_Insert: AddInterval(); return true;
    // The key carries no mouse position, so the menu opens at the middle of the visible list.
    case Qt::Key_Menu: ShowContextMenu(list_->viewport()->mapToGlobal(list_->viewport()->rect().center())); return true;
    default: return CPrjSettingsPage::eventFilter(watched, event);
    }
}

// Shows the message, then reopens the cell at fault for editing. It returns false so that
// OnKillActive can report and refuse in one statement.
bool CPrjAnalyzerInterval::Refuse(int row, int column, const QString& message) {
    ShowMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    list_->EditCell(row, column, false);
    return false;
}

// Ends an open edit, then checks the intervals in order and stops at the first fault, leaving the
// page active. An interval from 30 to 20 is refused at its first line. An interval is compared
// with others after its own lines have passed, and the earlier ones have passed already, so the
// pair tests see proper ranges.
bool CPrjAnalyzerInterval::OnKillActive() {
    list_->EndEdit(false);
    const AnalyzerIntervalList& intervals = settings_.intervals;
    for (int j = 0; j < intervals.size(); ++j) {
        const CAnalyzerInterval& later = intervals[j];
        if (later.firstLine == 0)
            return Refuse(j, 1, LoadResString(IDS_POSITIVE_INTEGER));
        if (later.lastLine == 0)
            return Refuse(j, 2, LoadResString(IDS_POSITIVE_INTEGER));
        if (later.firstLine > later.lastLine)
            return Refuse(j, 1, LoadResString(IDS_FIRST_AFTER_LAST));
        for (int i = 0; i < j; ++i) {
            // Looking back at earlier intervals tests each pair once. Equal intervals are refused
            // even when disabled, whereas an overlap matters when both are in use. The messages
            // count from 1, so indexes 0 and 2 are reported as 1 and 3.
            const CAnalyzerInterval& earlier = intervals[i];
            if (later == earlier)
                return Refuse(j, 1, FormatText(LoadResString(IDS_EQUAL_INTERVALS), {i + 1, j + 1}));
            if (later.disabled == 0 && earlier.disabled == 0 && CAnalyzerInterval::Overlaps(later, earlier))
                return Refuse(j, 1, FormatText(LoadResString(IDS_OVERLAPPING_INTERVALS), {i + 1, j + 1}));
        }
    }
    return true;
}

bool CPrjAnalyzerInterval::DiffersFromProject() const { return PerformanceSettingsDiffer(settings_); }

bool CPrjAnalyzerInterval::OnApply() {
    ApplyPerformanceSettings(settingsSheet_, settings_);
    return true;
}

// ---- Correctness ----------------------------------------------------------------------

CPrjCorrectAnalys::CPrjCorrectAnalys(CPrjSettingsSheet* sheet, const PrjSettingsContext& context)
    : CPrjSettingsPage(sheet, context, IDD_PRJ_CORRECTNESS, QStringLiteral("Correctness Analyzer options")) {
    taskEdit_ = Tagged(new QLineEdit(this), IDC_PRJ_TASK_NAME);
    taskList_ = Tagged(new QComboBox(this), IDC_PRJ_TASK_LIST);
    extra_ = TextEdit(IDC_PRJ_EXTRA, settings_.correctnessExtra);
    connect(taskEdit_, &QLineEdit::textEdited, this, &CPrjCorrectAnalys::Exchange);
    connect(taskList_, &QComboBox::activated, this, &CPrjCorrectAnalys::Exchange);
    auto* layout = new QGridLayout(this);
    layout->addWidget(Label(this, "Task trace:", taskEdit_), 0, 0);
    layout->addWidget(taskEdit_, 0, 1);
    layout->addWidget(taskList_, 0, 1);
    layout->addWidget(Label(this, "Command line:", extra_), 1, 0);
    layout->addWidget(extra_, 1, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(1, 1);
}

void CPrjCorrectAnalys::Load() {
    LoadFields();
    ShowTaskChoice(taskEdit_, taskList_, tasks_, settings_.correctnessTask);
}

void CPrjCorrectAnalys::ReadControls() { settings_.correctnessTask = TaskOf(taskEdit_, taskList_, tasks_); }

bool CPrjCorrectAnalys::OnKillActive() {
    ReadFields();
    ReadControls();
    return RefuseEmptyTask(taskEdit_, taskList_, tasks_, settings_.correctnessTask);
}

// Compares the two correctness fields alone. The rest of settings_ is not shown on this page, and
// a difference there would mark it modified without a change by the user.
bool CPrjCorrectAnalys::DiffersFromProject() const {
    const CPrjConfiguration* active = ActiveConfiguration();
    return active && (settings_.correctnessTask != active->analysis.correctnessTask ||
                      settings_.correctnessExtra != active->analysis.correctnessExtra);
}

bool CPrjCorrectAnalys::OnApply() {
    // With a sheet the pointer is null and nothing is written, since OnApplySheet collects these
    // two fields itself. Without one they are copied singly, so the performance settings of the
    // active configuration stay.
    if (CPrjConfiguration* active = settingsSheet_ ? nullptr : ActiveConfiguration()) {
        active->analysis.correctnessTask = settings_.correctnessTask;
        active->analysis.correctnessExtra = settings_.correctnessExtra;
    }
    return true;
}

// ---- Sheet ----------------------------------------------------------------------------

CPrjSettingsSheet::CPrjSettingsSheet(PrjSettingsContext context, QWidget* parent)
    : CPropertySheet(QString(), parent), context_(std::move(context)) {
    // The mode decides which set of pages exists. compiler_ is set in development mode alone and
    // the analysis page pointers in the other mode alone, so the methods below test the pointer or
    // the mode before using them.
    if (context_.developmentMode) {
        AddPage(new CPrjGeneral(*this));
        compiler_ = new CPrjCompiler(*this);
        AddPage(compiler_);
        AddPage(new CPrjConfigurator(*this));
        AddPage(new CPrjDebug(*this));
        return;
    }
    analysis_ = new CPrjAnalysis(this, context_);
    // The intervals page gets a reference to the analysis page's settings, not a copy. Both pages
    // edit one AnalysisSettings, so the analyzer options text covers the intervals too, and the
    // analysis page has to be created first and outlive this one.
    intervals_ = new CPrjAnalyzerInterval(this, context_, analysis_->Settings());
    correctness_ = new CPrjCorrectAnalys(this, context_);
    AddPage(analysis_);
    AddPage(intervals_);
    AddPage(correctness_);
}

// `configuration` must not be null and must stay valid while the sheet is in use, because applying
// writes through the kept pointer. The copies are filled before the pages load, as Load reads
// them, and the comparison comes last because Load can itself adjust a setting.
void CPrjSettingsSheet::SetConfiguration(CPrjConfiguration* configuration) {
    project_ = configuration;
    edited_ = *configuration;
    if (analysis_)
        analysis_->Settings() = configuration->analysis;
    if (correctness_)
        correctness_->Settings() = configuration->analysis;
    setWindowTitle(FormatText(LoadResString(IDS_SHEET_CAPTION), {configuration->name}));
    for (int i = 0; i < GetPageCount(); ++i)
        static_cast<CPrjSettingsPage*>(GetPage(i))->Load();
    RefreshModified();
}

// True while a tool runs or a debugger session is open; the hook may be empty, which counts as no
// session. The settings then cannot be applied, and IsChanged answers false, so the pages are not
// marked modified.
bool CPrjSettingsSheet::IsBusy() {
    CToolRunner& runner = GetToolRunner();
    const auto& debugging = runner.GetHooks().debuggerInSession;
    return !runner.IsIdle() || (debugging && debugging());
}

bool CPrjSettingsSheet::IsChanged() const {
    if (!project_ || IsBusy())
        return false;
    // In this mode the two correctness fields are edited on their own page, in a separate copy, so
    // they are compared from there. edited_ takes no part, since it receives the analysis settings
    // no earlier than OnApplySheet.
    if (!context_.developmentMode) {
        return analysis_->Settings() != project_->analysis ||
               correctness_->Settings().correctnessTask != project_->analysis.correctnessTask ||
               correctness_->Settings().correctnessExtra != project_->analysis.correctnessExtra;
    }
    return Normalised(edited_) != Normalised(*project_);
}

void CPrjSettingsSheet::RefreshModified() {
    const bool changed = IsChanged();
    for (int i = 0; i < GetPageCount(); ++i)
        GetPage(i)->SetModified(changed);
}

void CPrjSettingsSheet::showEvent(QShowEvent* event) {
    // Set when the sheet appears. If a tool starts later the button does not change, but
    // OnApplySheet asks IsBusy again.
    GetOkButton()->setEnabled(!IsBusy());
    CPropertySheet::showEvent(event);
}

// Returns false when nothing was applied. The steps depend on their order: check, clean up, merge
// the analysis pages, work out the rebuild flags against the old configuration, overwrite it,
// save, and reload the pages.
bool CPrjSettingsSheet::OnApplySheet() {
    if (!project_ || IsBusy())
        return false;
    // The target may have become a CUDA one after its page was left.
    if (compiler_ && !edited_.HasValidThreadsPerBlock()) {
        // The page is brought to the front first, so that CheckThreads, which is bound to fail
        // here, shows its message with the field in view.
        SetActivePage(GetPageIndex(compiler_));
        return compiler_->CheckThreads();
    }
    Normalise(edited_);
    if (!context_.developmentMode) {
        // The analysis page's settings, which include the intervals, are the base, and the two
        // fields of the correctness page are laid over them. This mirrors the comparison in
        // IsChanged.
        AnalysisSettings settings = analysis_->Settings();
        settings.correctnessTask = correctness_->Settings().correctnessTask;
        settings.correctnessExtra = correctness_->Settings().correctnessExtra;
        edited_.analysis = settings;
        if (context_.intervalsChanged)
            context_.intervalsChanged();
    }
    // What the change makes out of date: every source when the compiler's
    // options changed, the configured program when the configurator's did.
    CProject& project = GetProjectManager().Project();
    // Has to run before *project_ is overwritten, or no difference would be left to find. The
    // configurator is looked at when the compiler's settings are unchanged, as otherwise
    // everything is flagged already. Entry 0 is touched only if the project has entries.
    if (edited_.CompilerSettingsDiffer(*project_))
        project.SetAllRebuildFlags();
    else if (edited_.ConfiguratorSettingsDiffer(*project_) && project.GetEntryCount() > 0)
        project.SetRebuildFlag(0, 1);
    *project_ = edited_;
    GetProjectManager().SaveProject();
    // The controls are filled again because Normalise may have changed the copy: an output name
    // the user emptied now shows as "velix".
    for (int i = 0; i < GetPageCount(); ++i)
        static_cast<CPrjSettingsPage*>(GetPage(i))->Load();
    return true;
}

// Does nothing without an open project that has a configuration. The sheet lives on the stack and
// exec blocks until it is closed, so the pointer to the active configuration is used no longer
// than this call.
void RunProjectSettings(const PrjSettingsContext& context, QWidget* parent) {
    CProjectManager& manager = GetProjectManager();
    if (!manager.IsProjectOpen() || manager.Project().Configurations().isEmpty())
        return;
    CPrjSettingsSheet sheet(context, parent);
    sheet.SetConfiguration(&manager.GetActiveConfiguration());
    sheet.exec();
}
