#include "shell/KeyboardMap.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/Resources.h"
#include "platform/views/ContextMenu.h"
#include "platform/views/DialogControls.h"
#include "platform/views/LinesListCtrl.h"

namespace {

enum : int {
    IDS_CATEGORY = 196,
    IDS_KEYS = 197,
    IDS_COMMAND = 198,
    IDS_DESCRIPTION = 199,
    IDS_CATEGORIES = 200,
};

enum Category : int32_t { kFile, kEdit, kView, kProject, kBuild, kDebug, kWindow, kAnalysis };

// The development mode's shortcuts, in the order the map lists them.
const KEYBMAPENTRY kDevelopmentTable[] = {
    {32861, kView, u"Alt+0"},
    {32863, kView, u"Alt+4"},
    {32864, kView, u"Alt+5"},
    {32865, kView, u"Alt+2"},
    {59392, kView, u"Alt+8"},
    {59393, kView, u"Alt+9"},
    {32867, kView, u"Alt+1"},
    {32868, kView, u"Alt+7"},
    {32869, kView, u"Alt+6"},
    {61190, kWindow, u"Ctrl+F4"},
    {61188, kWindow, u"Ctrl+F6"},
    {61189, kWindow, u"Ctrl+Shift+F6"},
    {61190, kWindow, u"Alt+F4"},
    {57643, kEdit, u"Alt+Backspace"},
    {57643, kEdit, u"Ctrl+Z"},
    {57644, kEdit, u"Ctrl+Shift+Z"},
    {57644, kEdit, u"Ctrl+Y"},
    {57642, kEdit, u"Ctrl+A"},
    {57635, kEdit, u"Ctrl+X"},
    {57635, kEdit, u"Shift+Delete"},
    {57634, kEdit, u"Ctrl+C"},
    {57634, kEdit, u"Ctrl+Insert"},
    {57637, kEdit, u"Shift+Insert"},
    {57637, kEdit, u"Ctrl+V"},
    {32845, kEdit, u"Ctrl+L"},
    {32846, kEdit, u"Ctrl+Shift+L"},
    {32847, kEdit, u"Ctrl+Backspace"},
    {32848, kEdit, u"Ctrl+Delete"},
    {32849, kEdit, u"Alt+Shift+T"},
    {32850, kEdit, u"Ctrl+Shift+T"},
    {32851, kEdit, u"Ctrl+Space"},
    {57636, kEdit, u"Ctrl+F"},
    {57640, kEdit, u"F3"},
    {57641, kEdit, u"Ctrl+H"},
    {32812, kEdit, u"Ctrl+Shift+U"},
    {32813, kEdit, u"Ctrl+U"},
    {32795, kEdit, u"Ctrl+G"},
    {32854, kEdit, u"Ctrl+Shift+F8"},
    {57600, kFile, u"Ctrl+N"},
    {57601, kFile, u"Ctrl+O"},
    {57607, kFile, u"Ctrl+P"},
    {57603, kFile, u"Ctrl+S"},
    {32792, kView, u"Shift+F3"},
    {32790, kView, u"F4"},
    {32791, kView, u"Shift+F4"},
    {32793, kView, u"Ctrl+-"},
    {32794, kView, u"Ctrl+Shift+-"},
    {32896, kBuild, u"Ctrl+F7"},
    {32897, kBuild, u"F7"},
    {32899, kBuild, u"Shift+F7"},
    {32898, kBuild, u"Ctrl+Break"},
    {32874, kProject, u"Alt+F7"},
    {32799, kEdit, u"Alt+F9"},
    {32796, kEdit, u"F9"},
    {32798, kEdit, u"Ctrl+Shift+F9"},
    {32800, kEdit, u"Ctrl+F9"},
    {32924, kDebug, u"F5"},
    {32925, kDebug, u"F10"},
    {32926, kDebug, u"F11"},
    {32927, kDebug, u"Shift+F11"},
    {32928, kDebug, u"Ctrl+Alt+Break"},
    {32929, kDebug, u"Shift+F5"},
    {32805, kDebug, u"Shift+F9"},
    {32801, kEdit, u"Ctrl+F2"},
    {32802, kEdit, u"F2"},
    {32803, kEdit, u"Shift+F2"},
    {32804, kEdit, u"Ctrl+Shift+F2"},
};

// Where the Build rows stand in the development table, and what stands there
// in the analysis mode.
constexpr int kBuildRowsFirst = 47;
constexpr int kBuildRowsCount = 4;
const KEYBMAPENTRY kAnalysisRows[] = {
    {32985, kAnalysis, u"F7"},
    {32987, kAnalysis, u"Ctrl+F7"},
    {32986, kAnalysis, u"Ctrl+Break"},
};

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
    if (breakAt > 1) {
        name = text.mid(breakAt + 1);
        description = text.left(breakAt);
        return;
    }
    name = LoadResString(IDS_COMMAND);
    description = text;
}

}  // namespace

const QList<KEYBMAPENTRY>& GetKeyboardMapTable(bool developmentMode) {
    static const QList<KEYBMAPENTRY> development = MakeTable(true);
    static const QList<KEYBMAPENTRY> analysis = MakeTable(false);
    return developmentMode ? development : analysis;
}

QStringList KeyboardMapTexts(const KEYBMAPENTRY& entry) {
    QString name;
    QString description;
    CommandTexts(entry.command, name, description);
    return {LoadStringLine(IDS_CATEGORIES, entry.category), QString::fromUtf16(entry.keys), name, description};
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
        for (int column = 1; column < texts.size(); ++column)
            list_->SetItemText(row, column, texts[column]);
    }
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, &CKeybMap::SortByColumn);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowContextMenu(list_->viewport()->mapToGlobal(at)); });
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
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrl = modifiers == Qt::ControlModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    // Copying never removes anything: Ctrl+X and Shift+Delete copy too.
    if ((ctrl && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_C || key->key() == Qt::Key_X)) ||
        (shift && key->key() == Qt::Key_Delete)) {
        CopySelection();
        return true;
    }
    if (ctrl && key->key() == Qt::Key_A) {
        list_->selectAll();
        return true;
    }
    if (key->key() == Qt::Key_Menu) {
        ShowContextMenu(mapToGlobal(rect().center()));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
