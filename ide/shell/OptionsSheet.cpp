/*
 * Shows the program's options on a sheet of pages and carries the edited values back to the
 * objects that own them. The sheet takes one copy of the values, and its pages work on references
 * to that copy. Check boxes, radio buttons and colours write to it at once, while text fields are
 * read and checked in their page's OnKillActive. The owners stay unchanged until ApplyOptions,
 * which reads them again, compares them with the copy and sends notices for what differs. A page's
 * OnKillActive therefore has to succeed before applying, or the text typed there is not part of
 * what is applied.
 */
#include "shell/OptionsSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "editors/DocumentView.h"
#include "platform/Colors.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"
#include "platform/views/ColorComboBox.h"
#include "platform/views/DialogControls.h"
#include "platform/views/FolderChooser.h"
#include "project/ToolRunner.h"
#include "runtime/MonitorConnection.h"
#include "shell/MainFrame.h"
#include "shell/SettingsFile.h"
#include "shell/WorkspaceManager.h"

namespace {

enum : int {
    IDS_COLOUR_NAMES = 201,
    IDS_CHOOSE_FOLDER_TITLES = 224,
    IDS_OPTIONS = 240,
    IDS_COMPILER_EXE = 325,
    IDS_CONFIGURATOR_EXE = 135,
    IDS_MONITOR_EXE = 137,
    IDS_TRACER_EXE = 138,
};

// Upper bounds for the typed numbers on the editor page; the lower bound is 1 for both.
constexpr int kMaxTabSize = 24;
constexpr int kMaxFontSize = 240;
// Suggestions for the size box. The box is editable, so 13 is accepted too, as is any whole number
// up to kMaxFontSize.
const char* const kFontSizes[] = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                  "20", "22", "24", "26", "28", "36", "48", "72"};

// The colour list's lines, in the order of string 201.
const EditorColour kColourOfLine[COLOUR_COUNT] = {
    COLOUR_BREAKPOINT,      COLOUR_DISABLED_BREAKPOINT,
    COLOUR_CURRENT_ERROR,   COLOUR_RUNNING_PROCESS,
    COLOUR_WAITING_PROCESS, COLOUR_BOOKMARK,
    COLOUR_KEYWORD,         COLOUR_COMMENT,
    COLOUR_LABEL,           COLOUR_CONTINUATION_COLUMN,
    COLOUR_STRING,          COLOUR_CLICKABLE_LINE,
};
// What the colouring of the text uses, and what the margin marks use.
const EditorColour kTextColours[] = {COLOUR_KEYWORD, COLOUR_LABEL,   COLOUR_CONTINUATION_COLUMN,
                                     COLOUR_STRING,  COLOUR_COMMENT, COLOUR_CLICKABLE_LINE};
// This list and kTextColours share no colour, and together they hold all twelve that kColourOfLine
// names. A new colour has to join one of them, or ApplyOptions would neither notice nor copy its
// change.
const EditorColour kMarkColours[] = {COLOUR_BREAKPOINT,      COLOUR_DISABLED_BREAKPOINT, COLOUR_CURRENT_ERROR,
                                     COLOUR_RUNNING_PROCESS, COLOUR_WAITING_PROCESS,     COLOUR_BOOKMARK};

template <std::size_t N>
bool AnyDiffers(const EditorColour (&which)[N], const OptionValues& a, const OptionValues& b) {
    for (EditorColour colour : which) {
        if (a.colours[colour] != b.colours[colour])
            return true;
    }
    return false;
}

// Copies the listed colours and leaves the others in the target as they are, so one group can
// change without the other.
template <std::size_t N>
void CopyColours(const EditorColour (&which)[N], const OptionValues& from, EditorOptions& to) {
    for (EditorColour colour : which)
        to.colours[colour] = from.colours[colour];
}

// A check box that keeps a flag and marks its page changed when clicked.
QCheckBox* FlagBox(CPropertyPage* page, int id, const char* text, int32_t& flag) {
    auto* box = Tagged(new QCheckBox(QString::fromUtf8(text), page), id);
    box->setChecked(flag != 0);
    // The handler refers to the caller's flag itself, which has to live as long as the page. The
    // clicked signal comes from the user and not from setChecked, so filling the page does not
    // mark it changed. A flag stored as some other nonzero number shows as checked and keeps that
    // number until the box is clicked.
    QObject::connect(box, &QCheckBox::clicked, page, [page, &flag](bool on) {
        flag = on ? 1 : 0;
        page->SetModified();
    });
    return box;
}

// Radio buttons that keep one value each.
struct Choice {
    int id;
    const char* text;
    int32_t value;
};

// The buttons exclude one another because they share the group box as parent, which is how Qt
// treats radio buttons by default. A value that matches none of the choices leaves all buttons
// unchecked and stays as it is until one is clicked.
QGroupBox* ChoiceGroup(CPropertyPage* page, const QString& title, std::initializer_list<Choice> choices,
                       int32_t& value) {
    auto* group = new QGroupBox(title, page);
    auto* layout = new QVBoxLayout(group);
    for (const Choice& choice : choices) {
        auto* button = Tagged(new QRadioButton(QString::fromUtf8(choice.text), group), choice.id);
        button->setChecked(value == choice.value);
        // Copied because the choice lives in the caller's initializer list, which is gone by the
        // time a button is clicked.
        const int32_t chosen = choice.value;
        QObject::connect(button, &QRadioButton::clicked, page, [page, &value, chosen] {
            value = chosen;
            page->SetModified();
        });
        layout->addWidget(button);
    }
    return group;
}

// The field does not write its number anywhere; the page has to read it in OnKillActive. It
// accepts any text while typing, and the range is checked there.
QLineEdit* NumberEdit(CPropertyPage* page, int id, int value) {
    auto* edit = Tagged(new QLineEdit(QString::number(value), page), id);
    edit->setMaximumWidth(80);
    QObject::connect(edit, &QLineEdit::textEdited, page, [page] { page->SetModified(); });
    return edit;
}

QLabel* Label(CPropertyPage* page, const char* text, QWidget* buddy) {
    auto* label = new QLabel(QString::fromUtf8(text), page);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// ---- Values --------------------------------------------------------------------

OptionValues OptionValues::FromOwners() {
    // The values come from the objects that hold them now, not from the settings alone, so the
    // result is what is in force. ApplyOptions calls this again to get the state to compare with.
    OptionValues values;
    const VelixSettings& settings = GetSettings();
    values.reloadLastProject = settings.workspace.reloadLastProject;
    values.reloadDocuments = settings.workspace.reloadDocuments;
    values.closeDocuments = settings.workspace.closeDocuments;
    values.recentFilesShown = settings.workspace.recentFilesShown;
    values.recentProjectsShown = settings.workspace.recentProjectsShown;
    const CMainFrame* frame = GetMainFrame();
    // The frame knows the mode in use; the settings answer when there is no frame.
    values.documentTabMode = frame ? frame->GetDocumentTabMode() : settings.documentTabMode;

    const EditorOptions editor = GetEditorOptions();
    values.tabSize = editor.tabSize;
    values.colours = editor.colours;
    values.externalChangeAnswer = editor.externalChangeAnswer;
    values.fontFace = editor.fontFace;
    values.fontSize = editor.fontSize;

    values.jumpInfoAnswer = settings.analyzer.jumpInfoAnswer;

    const CToolRunner& runner = GetToolRunner();
    values.promptBeforeSaving = runner.promptBeforeSaving;
    values.rebuildOnSettingsChange = runner.rebuildOnSettingsChange;
    values.detailedOutput = runner.detailedOutput;
    values.beepThreshold = runner.beepThreshold;
    values.compilerDirectory = runner.compilerDirectory;
    values.configuratorDirectory = runner.configuratorDirectory;

    const MonitorConnectionOptions& monitor = GetMonitorConnection().Options();
    values.monitorDirectory = monitor.monitorDirectory;
    values.tracerDirectory = monitor.tracerDirectory;
    return values;
}

EditorColour ColourOfListLine(int line) {
    return line >= 0 && line < COLOUR_COUNT ? kColourOfLine[line] : COLOUR_BREAKPOINT;
}

// Keeps the order of the families given. The pitch test is passed in, so the choice itself does
// not depend on the fonts installed.
QStringList ChooseFaceNames(const QStringList& families, const std::function<bool(const QString&)>& fixedPitch) {
    QStringList names;
    for (const QString& family : families) {
        if (family.startsWith(QLatin1Char('@')) || !fixedPitch(family))
            continue;
        // A family is skipped when a name already listed begins with it, ignoring case. After
        // "Courier New", the family "Courier" is left out, but in the opposite order both are
        // listed, so the result depends on the order of the input.
        const bool listed = std::any_of(names.begin(), names.end(), [&family](const QString& name) {
            return name.startsWith(family, Qt::CaseInsensitive);
        });
        if (!listed)
            names.append(family);
    }
    return names;
}

// ---- Sheet ---------------------------------------------------------------------

COptionsSheet::COptionsSheet(bool developmentMode, QWidget* parent)
    : CPropertySheet(LoadResString(IDS_OPTIONS), parent), values_(OptionValues::FromOwners()) {
    // The pages keep references into values_, which is filled before the first page is made and
    // has to outlive the pages' use of it.
    AddPage(new COptGeneral(values_));
    AddPage(new COptEditor(values_));
    // Without this page the jump answer is still part of values_ and is written back as it was
    // read.
    if (!developmentMode)
        AddPage(new COptAnalyser(values_));
    AddPage(new COptBuild(values_));
    AddPage(new COptDirs(values_, developmentMode));
}

// Applying cannot be refused here; wrong input is stopped earlier, by the pages' OnKillActive.
bool COptionsSheet::OnApplySheet() {
    ApplyOptions();
    return true;
}

// The old values are read before the first owner is written, since each comparison below needs
// them. They come from the owners and not from the time the sheet was opened, so applying twice in
// a row finds no difference the second time and sends no hints.
void COptionsSheet::ApplyOptions() {
    const OptionValues old = OptionValues::FromOwners();
    const OptionValues& now = values_;
    CWorkspaceManager& workspace = GetWorkspaceManager();
    VelixSettings& settings = GetSettings();

    settings.workspace.reloadLastProject = now.reloadLastProject;
    settings.workspace.reloadDocuments = now.reloadDocuments;
    settings.workspace.closeDocuments = now.closeDocuments;

    // The editor options change as a whole set; the views learn what changed.
    EditorOptions editor = GetEditorOptions();
    // Hints are collected first and sent after SetEditorOptions, so a view that reads the options
    // in answer to a hint finds the new ones. Changing both the keyword and the string colour adds
    // a single HINT_COLOURING.
    QList<int> hints;
    if (now.tabSize != old.tabSize) {
        editor.tabSize = now.tabSize;
        hints.append(HINT_TEXT_AND_MARKS);
    }
    if (AnyDiffers(kTextColours, now, old)) {
        CopyColours(kTextColours, now, editor);
        hints.append(HINT_COLOURING);
    }
    if (AnyDiffers(kMarkColours, now, old)) {
        CopyColours(kMarkColours, now, editor);
        hints.append(HINT_MARGIN);
    }
    if (now.fontSize != old.fontSize || now.fontFace != old.fontFace) {
        editor.fontSize = now.fontSize;
        editor.fontFace = now.fontFace;
        hints.append(HINT_FONT);
    }
    // Copied without a comparison or a hint, because it does not alter what the views draw.
    editor.externalChangeAnswer = now.externalChangeAnswer;
    SetEditorOptions(editor);
    settings.editor = editor;
    for (int hint : hints)
        workspace.BroadcastUpdate(hint);

    CToolRunner& runner = GetToolRunner();
    runner.promptBeforeSaving = now.promptBeforeSaving;
    runner.rebuildOnSettingsChange = now.rebuildOnSettingsChange;
    runner.detailedOutput = now.detailedOutput;
    runner.beepThreshold = now.beepThreshold;
    runner.compilerDirectory = now.compilerDirectory;
    runner.configuratorDirectory = now.configuratorDirectory;

    MonitorConnectionOptions& monitor = GetMonitorConnection().Options();
    monitor.monitorDirectory = now.monitorDirectory;
    monitor.tracerDirectory = now.tracerDirectory;
    // The whole set is copied, not just the two directories. Changes made elsewhere to the
    // connection's options, such as the local connection switch in the frame's menu, reach the
    // settings here as well.
    settings.monitor = monitor;

    // The new sizes are stored before the menus are updated, so the update can use them. When both
    // sizes are unchanged the menus are left alone.
    if (now.recentFilesShown != old.recentFilesShown || now.recentProjectsShown != old.recentProjectsShown) {
        settings.workspace.recentFilesShown = now.recentFilesShown;
        settings.workspace.recentProjectsShown = now.recentProjectsShown;
        workspace.UpdateRecentMenus();
    }
    settings.analyzer.jumpInfoAnswer = now.jumpInfoAnswer;
    // The settings take the new mode even when there is no frame to switch.
    if (now.documentTabMode != old.documentTabMode) {
        settings.documentTabMode = now.documentTabMode;
        if (CMainFrame* frame = GetMainFrame())
            frame->SetDocumentTabMode(now.documentTabMode);
    }
}

// ---- General ---------------------------------------------------------------------

COptGeneral::COptGeneral(OptionValues& values)
    : CPropertyPage(IDD_OPT_GENERAL, QStringLiteral("General")), values_(values) {
    // Made in the order shown, which is the keyboard's order too.
    auto* layout = new QGridLayout(this);
    layout->addWidget(
        FlagBox(this, IDC_OPT_RELOAD_PROJECT, "Re&load last project at startup", values.reloadLastProject), 0, 0, 1, 2);
    layout->addWidget(
        FlagBox(this, IDC_OPT_RELOAD_DOCUMENTS, "&Reload documents when opening project", values.reloadDocuments), 1, 0,
        1, 2);
    layout->addWidget(
        FlagBox(this, IDC_OPT_CLOSE_DOCUMENTS, "&Close all documents when closing project", values.closeDocuments), 2,
        0, 1, 2);
    layout->addWidget(FlagBox(this, IDC_OPT_TABBED_DOCUMENTS, "Tabbed documents", values.documentTabMode), 3, 0, 1, 2);
    // The number fields are made before their labels because a label needs its field as buddy.
    recentFiles_ = NumberEdit(this, IDC_OPT_RECENT_FILES, values.recentFilesShown);
    recentProjects_ = NumberEdit(this, IDC_OPT_RECENT_PROJECTS, values.recentProjectsShown);
    layout->addWidget(Label(this, "Recent file list size:", recentFiles_), 4, 0);
    layout->addWidget(recentFiles_, 4, 1);
    layout->addWidget(Label(this, "Recent project list size:", recentProjects_), 5, 0);
    layout->addWidget(recentProjects_, 5, 1);
    // The empty row and column take up the spare room, which keeps the controls together at the
    // top left.
    layout->setRowStretch(6, 1);
    layout->setColumnStretch(2, 1);
}

bool COptGeneral::OnKillActive() {
    // The second field is not read when the first is refused, so one mistake is reported at a
    // time. By the time the second is refused, the first number is already in the sheet's copy.
    return ReadIntField(recentFiles_, 1, kMaxRecentShown, values_.recentFilesShown) &&
           ReadIntField(recentProjects_, 1, kMaxRecentShown, values_.recentProjectsShown);
}

// ---- Editor ---------------------------------------------------------------------

COptEditor::COptEditor(OptionValues& values)
    : CPropertyPage(IDD_OPT_EDITOR, QStringLiteral("Editor")), values_(values) {
    tabSize_ = NumberEdit(this, IDC_OPT_TAB_SIZE, values.tabSize);

    auto* colours = new QGroupBox(QStringLiteral("Colors"), this);
    names_ = Tagged(new QListWidget(colours), IDC_OPT_COLOUR_NAMES);
    // The row number is the one link between a name and its colour: row n must name the colour in
    // kColourOfLine[n].
    for (int line = 0; line < COLOUR_COUNT; ++line)
        names_->addItem(LoadStringLine(IDS_COLOUR_NAMES, line));
    colour_ = Tagged(new CColorComboBox(colours), IDC_OPT_COLOUR);
    auto* colourLayout = new QHBoxLayout(colours);
    colourLayout->addWidget(names_, 1);
    colourLayout->addWidget(colour_, 0, Qt::AlignTop);
    connect(names_, &QListWidget::currentRowChanged, this, &COptEditor::ShowColourOfSelectedName);
    // The activated signal is sent when the user picks a colour, not when setCurrentIndex is
    // called. Moving through the names therefore does not write colours back or mark the page
    // changed.
    connect(colour_, &QComboBox::activated, this, [this](int index) {
        values_.colours[ColourOfListLine(names_->currentRow())] = int32_t(ColorIndexToRgb(index));
        SetModified();
    });
    // Selected after the connections are made, so that this first change of row runs
    // ShowColourOfSelectedName and the colour box starts with the right colour.
    names_->setCurrentRow(0);

    QGroupBox* reload = ChoiceGroup(this, QStringLiteral("When files modified externally:"),
                                    {{IDC_OPT_ASK_RELOAD, "&Ask before reload file", 0},
                                     {IDC_OPT_ALWAYS_RELOAD, "Always &reload file", 1},
                                     {IDC_OPT_NEVER_RELOAD, "&Never reload file", 2}},
                                    values.externalChangeAnswer);

    face_ = Tagged(new QComboBox(this), IDC_OPT_FONT_FACE);
    // Editable, so that a face missing from the list can still be shown and typed. NoInsert keeps
    // typed text from becoming a new line of the list.
    face_->setEditable(true);
    face_->setInsertPolicy(QComboBox::NoInsert);
    face_->addItems(ChooseFaceNames(QFontDatabase::families(),
                                    [](const QString& family) { return QFontDatabase::isFixedPitch(family); }));
    face_->setEditText(values.fontFace);
    size_ = Tagged(new QComboBox(this), IDC_OPT_FONT_SIZE);
    size_->setEditable(true);
    size_->setInsertPolicy(QComboBox::NoInsert);
    for (const char* size : kFontSizes)
        size_->addItem(QLatin1String(size));
    size_->setEditText(QString::number(values.fontSize));
    // Connected after the texts are set, since editTextChanged also fires for changes made by code
    // and would mark a fresh page as changed.
    for (QComboBox* combo : {face_, size_})
        connect(combo, &QComboBox::editTextChanged, this, [this] { SetModified(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label(this, "Tab size:", tabSize_), 0, 0);
    layout->addWidget(tabSize_, 0, 1);
    layout->addWidget(colours, 1, 0, 1, 4);
    layout->addWidget(reload, 2, 0, 1, 4);
    layout->addWidget(Label(this, "Font:", face_), 3, 0);
    layout->addWidget(face_, 3, 1);
    layout->addWidget(Label(this, "Size:", size_), 3, 2);
    layout->addWidget(size_, 3, 3);
    layout->setColumnStretch(1, 1);
}

void COptEditor::ShowColourOfSelectedName() {
    const int line = names_->currentRow();
    // With no row selected the box keeps its colour. Without this test ColourOfListLine would
    // answer -1 with the breakpoint colour.
    if (line >= 0)
        colour_->setCurrentIndex(RgbToColorIndex(ColorRef(values_.colours[ColourOfListLine(line)])));
}

bool COptEditor::OnKillActive() {
    if (!ReadIntField(tabSize_, 1, kMaxTabSize, values_.tabSize))
        return false;
    // The line edit exists because the constructor made the box editable. The number goes to a
    // local variable first and reaches the sheet's copy once it has been accepted.
    QLineEdit* sizeText = size_->lineEdit();
    int size = 0;
    if (!ReadIntField(sizeText, 1, kMaxFontSize, size)) {
        size_->setFocus();
        return false;
    }
    values_.fontSize = size;
    // An empty face keeps the current one.
    const QString face = face_->currentText().trimmed();
    // Blanks alone count as empty because the text is trimmed. The kept name is put back into the
    // box, so that what is shown and what is stored agree.
    if (face.isEmpty())
        face_->setEditText(values_.fontFace);
    else
        values_.fontFace = face;
    return true;
}

// ---- Performance Analyzer ---------------------------------------------------------

COptAnalyser::COptAnalyser(OptionValues& values)
    : CPropertyPage(IDD_OPT_ANALYSER, QStringLiteral("Performance Analyzer")) {
    auto* text = new QLabel(QStringLiteral("What should Analyzer do after jump from a trace to source file, and "
                                           "information for jumps from source files is not built yet?"),
                            this);
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    // The numbers run differently from those of the editor page's reload choice: here 2 means
    // always and 1 never, there 1 means always and 2 never. In both, 0 means ask. The buttons
    // write the answer themselves, so this page has no field to read later.
    layout->addWidget(ChoiceGroup(this, QString(),
                                  {{IDC_OPT_JUMP_ALWAYS, "Alway&s build information for jumps from source files", 2},
                                   {IDC_OPT_JUMP_NEVER, "Ne&ver build information for jumps from source files", 1},
                                   {IDC_OPT_JUMP_ASK, "Ask &whether to build information for jumps", 0}},
                                  values.jumpInfoAnswer));
    layout->addStretch();
}

// ---- Build -------------------------------------------------------------------------

COptBuild::COptBuild(OptionValues& values) : CPropertyPage(IDD_OPT_BUILD, QStringLiteral("Build")), values_(values) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        FlagBox(this, IDC_OPT_PROMPT_SAVE, "&Prompt before automatically saving files", values.promptBeforeSaving));
    layout->addWidget(FlagBox(this, IDC_OPT_REBUILD_ON_CHANGE, "&Rebuild all, if project settings changed",
                              values.rebuildOnSettingsChange));
    layout->addWidget(
        FlagBox(this, IDC_OPT_DETAILED_OUTPUT, "&Detail information at Output window", values.detailedOutput));
    beep_ = NumberEdit(this, IDC_OPT_BEEP_SECONDS, values.beepThreshold);
    auto* beepRow = new QHBoxLayout;
    beepRow->addWidget(Label(this, "Beep after commands longer than", beep_));
    beepRow->addWidget(beep_);
    beepRow->addWidget(new QLabel(QStringLiteral("sec."), this));
    beepRow->addStretch();
    layout->addLayout(beepRow);
    layout->addStretch();
}

// Zero is accepted, and the upper bound is simply the largest int32_t, 2147483647.
bool COptBuild::OnKillActive() {
    // A negative time would make the settings file unreadable at the next start.
    return ReadIntField(beep_, 0, std::numeric_limits<int32_t>::max(), values_.beepThreshold);
}

// ---- Directories -------------------------------------------------------------------

COptDirs::COptDirs(OptionValues& values, bool developmentMode)
    : CPropertyPage(IDD_OPT_DIRS, QStringLiteral("Directories")) {
    // Describes one directory row. A nonzero labelId does double duty: it tags the label and also
    // marks the row as one to hide in development mode. The value points into the sheet's copy,
    // which OnKillActive writes through.
    struct RowSpec {
        const char* label;
        int labelId;
        int editId;
        int browseId;
        int titleLine;
        int programId;
        QString* value;
    };
    // The titleLine numbers follow the lines of the title string and not the order of the rows:
    // compiler 1, configurator 2, monitor 0, tracer 3.
    const RowSpec specs[] = {
        {"Compiler directory", 0, IDC_OPT_COMPILER_DIR, IDC_OPT_COMPILER_BROWSE, 1, IDS_COMPILER_EXE,
         &values.compilerDirectory},
        {"Configurator directory", 0, IDC_OPT_CONFIGURATOR_DIR, IDC_OPT_CONFIGURATOR_BROWSE, 2, IDS_CONFIGURATOR_EXE,
         &values.configuratorDirectory},
        {"Monitor directory", 0, IDC_OPT_MONITOR_DIR, IDC_OPT_MONITOR_BROWSE, 0, IDS_MONITOR_EXE,
         &values.monitorDirectory},
        {"Tracer directory", IDC_OPT_TRACER_LABEL, IDC_OPT_TRACER_DIR, IDC_OPT_TRACER_BROWSE, 3, IDS_TRACER_EXE,
         &values.tracerDirectory},
    };
    auto* layout = new QGridLayout(this);
    int row = 0;
    for (const RowSpec& spec : specs) {
        auto* edit = Tagged(new QLineEdit(*spec.value, this), spec.editId);
        auto* label = Label(this, spec.label, edit);
        if (spec.labelId)
            TagControl(label, spec.labelId);
        auto* browse = Tagged(new QPushButton(QStringLiteral("Browse..."), this), spec.browseId);
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
        // Copied out because specs is local to the constructor, while the button's handler runs
        // long after it.
        const int titleLine = spec.titleLine;
        const int programId = spec.programId;
        connect(browse, &QPushButton::clicked, this, [this, edit, titleLine, programId] {
            // The chooser starts from the text now in the field, which may be newer than the
            // stored directory.
            CFolderChooser chooser(LoadStringLine(IDS_CHOOSE_FOLDER_TITLES, titleLine), edit->text(), this, programId);
            if (chooser.Choose() != IDOK)
                return;
            // Setting the text from code does not send textEdited, so the page has to be marked as
            // changed by hand.
            edit->setText(chooser.GetFolder());
            SetModified();
        });
        layout->addWidget(label, row, 0, 1, 2);
        layout->addWidget(edit, row + 1, 0);
        layout->addWidget(browse, row + 1, 1);
        // Each directory takes two grid rows, the label above its field and button. The four start
        // at rows 0, 2, 4 and 6, which leaves row 8 for the stretch after the loop.
        row += 2;
        // The tracer belongs to the analysis mode.
        const bool shown = !(spec.labelId && developmentMode);
        // A hidden row is recorded too. Its field still holds the directory it was filled with, so
        // OnKillActive writes that back instead of losing it.
        rows_.append({edit, spec.value, shown});
        if (!shown) {
            // The casts give the list a single element type; three different pointer types could
            // not form one.
            for (QWidget* control :
                 {static_cast<QWidget*>(label), static_cast<QWidget*>(edit), static_cast<QWidget*>(browse)})
                control->hide();
        }
    }
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(0, 1);
}

bool COptDirs::OnKillActive() {
    // A folder named must exist: a tool is looked for there first, and a
    // folder that is not there would only be found missing at the next build.
    for (const Row& row : rows_) {
        const QString folder = row.edit->text().trimmed();
        // An empty field is allowed. A hidden row is not checked, because the user could not reach
        // its field to correct it.
        if (row.shown && !folder.isEmpty() && !QFileInfo(folder).isDir()) {
            RefuseField(row.edit, QStringLiteral("The folder \"%1\" does not exist.").arg(folder));
            return false;
        }
    }
    // Stored in a second pass, after all rows have been checked, so a refused folder leaves every
    // directory in the sheet's copy as it was.
    for (const Row& row : rows_)
        *row.value = row.edit->text().trimmed();
    return true;
}
