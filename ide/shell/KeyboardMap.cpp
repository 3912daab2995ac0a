/*
 * Builds one fixed shortcut table per mode and shows it in a dialog as a list of four columns. The
 * constructor takes the table from GetKeyboardMapTable, turns each entry into display texts
 * through KeyboardMapTexts and fills the list once. After that, sorting, selecting and copying
 * work on the list alone and do not go back to the table. A copy can start from OnCommand or from
 * a key caught in eventFilter, and both end in CopySelection, so the clipboard text has the same
 * form either way.
 */
#include "shell/KeyboardMap.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QVBoxLayout>

#include "platform/Resources.h"
#include "platform/views/ContextMenu.h"
#include "platform/views/DialogControls.h"
#include "platform/views/LinesListCtrl.h"
#include "res/CommandTable.h"

namespace {

enum : int {
    IDS_CATEGORY = 196,
    IDS_KEYS = 197,
    IDS_COMMAND = 198,
    IDS_DESCRIPTION = 199,
    IDS_CATEGORIES = 200,
};

// The values are line numbers in string IDS_CATEGORIES, counted from kFile = 0 to kAnalysis = 7.
// KeyboardMapTexts looks the category's text up by this number, so the order here and in the
// string must stay the same.
enum Category : int32_t { kFile, kEdit, kView, kProject, kBuild, kDebug, kWindow, kAnalysis };

// The development mode's shortcuts, in the order the map lists them; the
// keys in the accelerator tables' own words.
const KEYBMAPENTRY kDevelopmentTable[] = {
    {ID_VIEW_PROJECT_BAR, kView, u"Alt+0"},
    {ID_VIEW_VARIABLES, kView, u"Alt+4"},
    {ID_VIEW_PROCESS_BAR, kView, u"Alt+5"},
    {ID_VIEW_OUTPUT, kView, u"Alt+2"},
    {ID_VIEW_TOOLBAR, kView, u"Alt+8"},
    {ID_VIEW_STATUS_BAR, kView, u"Alt+9"},
    {ID_VIEW_FULL_SCREEN, kView, u"Alt+1"},
    {ID_VIEW_NAVIGATE_BAR, kView, u"Alt+7"},
    {ID_VIEW_CALL_STACK, kView, u"Alt+6"},
    {ID_SYSTEM_CLOSE, kWindow, u"Ctrl+F4"},
    {ID_SYSTEM_NEXT_WINDOW, kWindow, u"Ctrl+F6"},
    {ID_SYSTEM_PREVIOUS_WINDOW, kWindow, u"Ctrl+Shift+F6"},
    {ID_SYSTEM_CLOSE, kWindow, u"Alt+F4"},
    {ID_EDIT_UNDO, kEdit, u"Alt+Backspace"},
    {ID_EDIT_UNDO, kEdit, u"Ctrl+Z"},
    {ID_EDIT_REDO, kEdit, u"Ctrl+Shift+Z"},
    {ID_EDIT_REDO, kEdit, u"Ctrl+Y"},
    {ID_EDIT_SELECT_ALL, kEdit, u"Ctrl+A"},
    {ID_EDIT_CUT, kEdit, u"Ctrl+X"},
    {ID_EDIT_CUT, kEdit, u"Shift+Del"},
    {ID_EDIT_COPY, kEdit, u"Ctrl+C"},
    {ID_EDIT_COPY, kEdit, u"Ctrl+Ins"},
    {ID_EDIT_PASTE, kEdit, u"Shift+Ins"},
    {ID_EDIT_PASTE, kEdit, u"Ctrl+V"},
    {CMD_EDIT_CUT_LINE, kEdit, u"Ctrl+L"},
    {CMD_EDIT_DELETE_LINE, kEdit, u"Ctrl+Shift+L"},
    {CMD_EDIT_DELETE_WORD_LEFT, kEdit, u"Ctrl+Backspace"},
    {CMD_EDIT_DELETE_WORD_RIGHT, kEdit, u"Ctrl+Del"},
    {CMD_EDIT_TRANSPOSE_LINE, kEdit, u"Alt+Shift+T"},
    {CMD_EDIT_TRANSPOSE_WORD, kEdit, u"Ctrl+Shift+T"},
    {CMD_EDIT_COMPLETE_WORD, kEdit, u"Ctrl+Space"},
    {CMD_EDIT_FIND, kEdit, u"Ctrl+F"},
    {CMD_EDIT_FIND_NEXT, kEdit, u"F3"},
    {CMD_EDIT_REPLACE, kEdit, u"Ctrl+H"},
    {CMD_EDIT_UPPERCASE, kEdit, u"Ctrl+Shift+U"},
    {CMD_EDIT_LOWERCASE, kEdit, u"Ctrl+U"},
    {ID_GO_TO, kEdit, u"Ctrl+G"},
    {CMD_EDIT_SELECT_COLUMN, kEdit, u"Ctrl+Shift+F8"},
    {ID_FILE_NEW, kFile, u"Ctrl+N"},
    {ID_FILE_OPEN, kFile, u"Ctrl+O"},
    {ID_FILE_PRINT, kFile, u"Ctrl+P"},
    {ID_FILE_SAVE, kFile, u"Ctrl+S"},
    {ID_ERROR_DEPENDENCE, kView, u"Shift+F3"},
    {ID_NEXT_ERROR, kView, u"F4"},
    {ID_PREVIOUS_ERROR, kView, u"Shift+F4"},
    {ID_NAVIGATE_BACKWARD, kView, u"Ctrl+-"},
    {ID_NAVIGATE_FORWARD, kView, u"Ctrl+Shift+-"},
    {ID_BUILD_COMPILE, kBuild, u"Ctrl+F7"},
    {ID_BUILD_CONFIGURE, kBuild, u"F7"},
    {ID_BUILD_REBUILD_ALL, kBuild, u"Shift+F7"},
    {ID_BUILD_STOP, kBuild, u"Ctrl+Pause"},
    {ID_PROJECT_SETTINGS, kProject, u"Alt+F7"},
    {ID_EDIT_BREAKPOINTS, kEdit, u"Alt+F9"},
    {ID_TOGGLE_BREAKPOINT, kEdit, u"F9"},
    {ID_REMOVE_ALL_BREAKPOINTS, kEdit, u"Ctrl+Shift+F9"},
    {ID_DISABLE_BREAKPOINT, kEdit, u"Ctrl+F9"},
    {ID_DEBUG_GO, kDebug, u"F5"},
    {ID_DEBUG_STEP_OVER, kDebug, u"F10"},
    {ID_DEBUG_STEP_INTO, kDebug, u"F11"},
    {ID_DEBUG_STEP_OUT, kDebug, u"Shift+F11"},
    {ID_DEBUG_BREAK, kDebug, u"Ctrl+Alt+Pause"},
    {ID_DEBUG_STOP, kDebug, u"Shift+F5"},
    {ID_QUICK_WATCH, kDebug, u"Shift+F9"},
    {ID_TOGGLE_BOOKMARK, kEdit, u"Ctrl+F2"},
    {ID_NEXT_BOOKMARK, kEdit, u"F2"},
    {ID_PREVIOUS_BOOKMARK, kEdit, u"Shift+F2"},
    {ID_CLEAR_BOOKMARKS, kEdit, u"Ctrl+Shift+F2"},
};

// Where the Build rows stand in the development table, and what stands there
// in the analysis mode.
constexpr int kBuildRowsFirst = 47;
// With the first row at 47, these are rows 47 to 50, ID_BUILD_COMPILE to ID_BUILD_STOP, counted
// from 0. Adding or removing a row above them in the development table means changing
// kBuildRowsFirst too, or MakeTable cuts out the wrong rows.
constexpr int kBuildRowsCount = 4;
const KEYBMAPENTRY kAnalysisRows[] = {
    {ID_START_PERFORMANCE, kAnalysis, u"F7"},
    {ID_VIEW_TRACE, kAnalysis, u"Ctrl+F7"},
    {ID_STOP_SESSION, kAnalysis, u"Ctrl+Pause"},
};

// The analysis table is the development table with its Build rows exchanged: 67 rows less 4 plus 3
// gives 66. The new rows go in at 47, 48 and 49, so they keep their order and ID_PROJECT_SETTINGS
// follows them at 50.
QList<KEYBMAPENTRY> MakeTable(bool developmentMode) {
    QList<KEYBMAPENTRY> table(std::begin(kDevelopmentTable), std::end(kDevelopmentTable));
    if (!developmentMode) {
        table.remove(kBuildRowsFirst, kBuildRowsCount);
        for (int i = 0; i < int(std::size(kAnalysisRows)); ++i)
            table.insert(kBuildRowsFirst + i, kAnalysisRows[i]);
    }
    return table;
}

// The command's name and description from its string: the texts after and
// before the first line break, when there is one past the second character.
void CommandTexts(int command, QString& name, QString& description) {
    const QString text = LoadResString(command);
    const int breakAt = text.indexOf(QLatin1Char('\n'));
    // "ab\ncd" has its break at 2 and gives the name "cd" and the description "ab". With "a\ncd"
    // the break is at 1, and without a break indexOf gives -1; both fall through, and the whole
    // text becomes the description.
    if (breakAt > 1) {
        name = text.mid(breakAt + 1);
        description = text.left(breakAt);
        return;
    }
    // Without a usable name the row shows the same string that heads the command column.
    name = LoadResString(IDS_COMMAND);
    description = text;
}

}  // namespace

// Both tables are built on the first call, whichever mode it asks for, and live until the program
// ends. A caller may therefore keep the reference, and repeated calls cost no copying.
const QList<KEYBMAPENTRY>& GetKeyboardMapTable(bool developmentMode) {
    static const QList<KEYBMAPENTRY> development = MakeTable(true);
    static const QList<KEYBMAPENTRY> analysis = MakeTable(false);
    return developmentMode ? development : analysis;
}

// The conversion from UTF-16 gets no length and reads up to the terminating zero, so an entry's
// keys may fill at most 31 of their 32 places.
QString KeyboardMapKeyText(const KEYBMAPENTRY& entry) {
    // The keys are written as the accelerator tables write them and shown
    // as the menus show a shortcut.
    return QKeySequence::fromString(QString::fromUtf16(entry.keys), QKeySequence::PortableText)
        .toString(QKeySequence::NativeText);
}

// The order of the four texts is the order of the list's columns; the constructor fills the
// columns by position.
QStringList KeyboardMapTexts(const KEYBMAPENTRY& entry) {
    QString name;
    QString description;
    CommandTexts(entry.command, name, description);
    return {LoadStringLine(IDS_CATEGORIES, entry.category), KeyboardMapKeyText(entry), name, description};
}

CKeybMap::CKeybMap(bool developmentMode, QWidget* parent)
    : QDialog(parent), list_(Tagged(new CLinesListCtrl(this), IDC_KEYBOARD_LIST)), developmentMode_(developmentMode) {
    TagControl(this, IDD_KEYBOARD_MAP);
    setWindowTitle(QStringLiteral("Keyboard Map"));
    setSizeGripEnabled(true);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setFrameShape(QFrame::StyledPanel);
    list_->InsertColumn(0, LoadResString(IDS_CATEGORY), 55);
    list_->InsertColumn(1, LoadResString(IDS_KEYS), 85);
    list_->InsertColumn(2, LoadResString(IDS_COMMAND), 125);
    list_->InsertColumn(3, LoadResString(IDS_DESCRIPTION), 307);
    const QList<KEYBMAPENTRY>& table = GetKeyboardMapTable(developmentMode);
    for (int i = 0; i < table.size(); ++i) {
        const QStringList texts = KeyboardMapTexts(table[i]);
        const int row = list_->InsertItem(i, texts[0], i);
        // Column 0 was filled by InsertItem, so this starts at 1. It uses the row InsertItem
        // returned for the remaining texts.
        for (int column = 1; column < texts.size(); ++column)
            list_->SetItemText(row, column, texts[column]);
    }
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, &CKeybMap::SortByColumn);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the point in its viewport's coordinates, not its own, so it is mapped
    // through the viewport; otherwise the header's height would shift the menu.
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowContextMenu(list_->viewport()->mapToGlobal(at)); });
    // The filter sees the list's key presses before the list does, which lets the dialog replace
    // the list's own handling of them.
    list_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    resize(600, 400);
}

void CKeybMap::SortByColumn(int column) {
    // Every click sorts ascending again.
    list_->Model()->SortByColumnText(column);
}

void CKeybMap::CopySelection() {
    QString text;
    const int columns = list_->Model()->GetColumnCount();
    // Cells are read back from the list rather than from the table, because after a sort a row
    // number no longer has to match the table's index. The copy thus shows what the user sees.
    for (int row : list_->GetSelectedRows()) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells.append(list_->GetItemText(row, column));
        text += cells.join(QStringLiteral(" \t")) + QStringLiteral("\r\n");
    }
    QApplication::clipboard()->setText(text);
}

void CKeybMap::ShowContextMenu(const QPoint& at) {
    CContextMenu menu(IDR_KEYBOARD_MAP_POPUP);
    menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x(), at.y(), list_);
}

bool CKeybMap::OnCommand(int id) {
    switch (id) {
    case ID_KEYBOARD_SELECT_ALL: list_->selectAll(); return true;
    case ID_KEYBOARD_COPY: CopySelection(); return true;
    default: return false;
    }
}

// The result tells whether the id belongs to this dialog, not whether the command is enabled; that
// goes into the state. Copy needs a selected row, while Select All needs only a list that is not
// empty.
bool CKeybMap::OnUpdateCommand(int id, CommandState& state) {
    switch (id) {
    case ID_KEYBOARD_SELECT_ALL: state.enabled = list_->GetItemCount() > 0; return true;
    case ID_KEYBOARD_COPY: state.enabled = !list_->GetSelectedRows().isEmpty(); return true;
    default: return false;
    }
}

bool CKeybMap::eventFilter(QObject* watched, QEvent* event) {
    if (watched != list_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Other modifiers, such as the keypad flag, are masked out first, so Ctrl+Insert from the
    // keypad still counts as Ctrl alone. The comparisons below are exact: Ctrl+Shift+C is neither
    // ctrl nor shift and goes on to the base class.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrl = modifiers == Qt::ControlModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    // Copying never removes anything: Ctrl+X and Shift+Delete copy too.
    if ((ctrl && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_C || key->key() == Qt::Key_X)) ||
        (shift && key->key() == Qt::Key_Delete)) {
        CopySelection();
        // Returning true ends the event here, so the list does not handle the same key a second
        // time.
        return true;
    }
    if (ctrl && key->key() == Qt::Key_A) {
        list_->selectAll();
        return true;
    }
    if (key->key() == Qt::Key_Menu) {
        // A key press carries no mouse position, so the menu opens at the middle of the dialog, at
        // (299, 199) inside it while it has its first size of 600 by 400.
        ShowContextMenu(mapToGlobal(rect().center()));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
