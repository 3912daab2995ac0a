// A gallery of the environment's shared controls, for looking at them: the
// lines list (check boxes, a merged row, shortened texts, an open editor),
// the tree with a multiple selection, the colour box, a context menu, the
// prompt dialog, the popup text window, the properties dialog and the
// folder chooser. Not part of the program.
//
//   velix_widget_gallery [--shots FOLDER] [--quit-after MS]
// With --shots every window is also saved as FOLDER/<name>.png once shown;
// with --quit-after the gallery ends by itself.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "platform/UserPrompts.h"
#include "platform/views/ColorComboBox.h"
#include "platform/views/ContextMenu.h"
#include "platform/views/FolderChooser.h"
#include "platform/views/LinesListCtrl.h"
#include "platform/views/PopupWnd.h"
#include "platform/views/PromptDialog.h"
#include "platform/views/TreeCtrlEx.h"
#include "project/views/Properties.h"

namespace {

// The list has no parent yet. The caller puts it into a layout, which gives it a parent that
// deletes it.
CLinesListCtrl* MakeLinesList() {
    auto* list = new CLinesListCtrl;
    list->EnableCheckBoxes(true);
    list->SetMergeTrailingCells(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->InsertColumn(0, QStringLiteral("Breakpoint"), 150);
    list->InsertColumn(1, QStringLiteral("Condition"), 110);
    list->InsertColumn(2, QStringLiteral("Count"), 60);
    list->InsertColumn(3, QStringLiteral("File"), 150);
    list->SetColumnLeftEllipsis(3, true);
    const struct {
        const char* name;
        const char* condition;
        const char* count;
        const char* file;
        int state;
    } rows[] = {
        {"main.hop (12)", "i > 10", "3", "/home/user/models/jacobi/main.hop", 1},
        {"main.hop (40)", "", "0", "/home/user/models/jacobi/main.hop", 0},
        {"relax.hin (7)", "err < 1e-6 and it > 100", "1", "/home/user/models/jacobi/include/relax.hin", 2},
        {"a part that cannot be checked", "", "", "", 3},
    };
    int row = 0;
    for (const auto& r : rows) {
        list->InsertItem(row, QString::fromUtf8(r.name), 0);
        list->SetItemText(row, 1, QString::fromUtf8(r.condition));
        list->SetItemText(row, 2, QString::fromUtf8(r.count));
        list->SetItemText(row, 3, QString::fromUtf8(r.file));
        list->SetCheck(row, r.state);
        ++row;
    }
    // `row` has gone on to 4 after the loop, so this row follows the table's rows.
    list->InsertItem(row, QStringLiteral("merged row"), 2);
    // Columns 2 and 3 get no text here, which leaves the room for column 1 to run across them.
    list->SetItemText(row, 1, QStringLiteral("columns 1 to 3 are one cell: this text runs to the end of the row"));
    list->SetCheck(row, 3);
    list->selectRow(1);
    return list;
}

// Each item is given its parent when it is made and belongs to it from then on, so nothing here
// has to be deleted. The tree itself is left for the caller to put into a layout.
CTreeCtrlEx* MakeTree() {
    auto* tree = new CTreeCtrlEx;
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("Project 'jacobi'")});
    auto* sources = new QTreeWidgetItem(root, {QStringLiteral("Velix files")});
    QTreeWidgetItem* first = nullptr;
    QTreeWidgetItem* last = nullptr;
    for (const char* name : {"main.hop", "relax.hop", "boundary.hop", "output.hop"}) {
        last = new QTreeWidgetItem(sources, {QString::fromUtf8(name)});
        if (!first)
            first = last;
    }
    auto* headers = new QTreeWidgetItem(root, {QStringLiteral("Header files")});
    new QTreeWidgetItem(headers, {QStringLiteral("relax.hin")});
    tree->expandAll();
    // Selects from the second file to the last, three of the four, so selected and unselected rows
    // can be seen side by side.
    tree->SelectItemRange(first->parent()->child(1), last);
    return tree;
}

// Without a folder this does nothing, so callers need not check for `--shots`. The widget is drawn
// into the picture by itself, so a window lying over it does not show up there.
void Save(QWidget* window, const QString& folder, const QString& name) {
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QString shots;
    int quitAfter = 0;
    const QStringList arguments = application.arguments();
    // Stops one short of the end because each option takes the argument after it. An option given
    // last, without a value, is ignored. A `--quit-after` that is no number gives 0, which means
    // that the gallery stays open.
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--shots"))
            shots = arguments[i + 1];
        if (arguments[i] == QLatin1String("--quit-after"))
            quitAfter = arguments[i + 1].toInt();
    }
    // Saving a picture does not create folders, so the folder and its missing parents are made
    // first.
    if (!shots.isEmpty())
        QDir().mkpath(shots);

    // The windows are locals of `main` declared after the application object, so they are
    // destroyed before it, as Qt requires of widgets.
    QWidget gallery;
    gallery.setWindowTitle(QStringLiteral("Velix controls"));
    auto* grid = new QGridLayout(&gallery);
    auto* listBox = new QGroupBox(QStringLiteral("Lines list"));
    auto* listLayout = new QVBoxLayout(listBox);
    // Kept in a variable, unlike the tree, because the cell editor and the timer below need it
    // again.
    CLinesListCtrl* list = MakeLinesList();
    listLayout->addWidget(list);
    grid->addWidget(listBox, 0, 0, 1, 2);
    auto* treeBox = new QGroupBox(QStringLiteral("Tree with multiple selection"));
    (new QVBoxLayout(treeBox))->addWidget(MakeTree());
    grid->addWidget(treeBox, 1, 0);
    auto* colourBox = new QGroupBox(QStringLiteral("Colour box"));
    auto* colourLayout = new QVBoxLayout(colourBox);
    auto* colours = new CColorComboBox;
    colours->setCurrentIndex(11);
    colourLayout->addWidget(colours);
    colourLayout->addWidget(new QLabel(QStringLiteral("index 11: 0, 0, 255")));
    colourLayout->addStretch();
    grid->addWidget(colourBox, 1, 1);
    gallery.setGeometry(20, 40, 640, 520);
    gallery.show();
    // An in-place editor open on the condition of the first row.
    list->EditCell(0, 1, false);

    // The prompt dialog, the properties dialog and the folder chooser beside it.
    CPromptDialog prompt(nullptr,
                         QStringLiteral("File \"main.hop\" has been changed outside the editor.\n"
                                        "Do you want to reload it?"),
                         MB_YESNOCANCEL | MB_ICONQUESTION | 0x100, true);
    prompt.move(680, 40);
    // Shown with `show` instead of being run as a modal dialog, so `main` goes on and the windows
    // stay open together.
    prompt.show();

    CProperties properties;
    properties.AddChoice(0, 164, 2, 2, 8);
    properties.AddString(1, QStringLiteral("src/main.hop"));
    properties.AddString(2, QStringLiteral("/home/user/models/jacobi/out/main.for"));
    properties.AddString(3, QStringLiteral("14 December 2026. 13:20:05"));
    properties.AddNumber(5, 1234567);
    // Comes after the `Add` calls, once the values to list are there.
    properties.FillList();
    properties.move(680, 260);
    properties.show();

    CFolderDialog folder(nullptr, QStringLiteral("Compiler folder"), QDir::homePath(), QStringLiteral("velixplus"));
    // Placed below the gallery, whose client area ends at y = 40 + 520 = 560, while the other two
    // dialogs start to its right at x = 680.
    folder.setGeometry(20, 600, 600, 360);
    folder.show();

    // The popup and the menu must live until the event loop ends: the timer below uses them by
    // reference.
    CPopupWnd popup;
    CContextMenu menu(147);
    menu.SetDefaultItem(32915);

    // The timer cannot fire before `exec` runs, and the 300 ms leave time for the windows to be
    // laid out and painted. Cell positions and pictures taken earlier could be those of unfinished
    // windows.
    QTimer::singleShot(300, [&] {
        // The popup over the list's third row, and the context menu beside it.
        const QRect cell = list->visualRect(list->Model()->index(2, 3));
        // `visualRect` is relative to the viewport and not to the list with its header, so the
        // viewport has to do the mapping to screen coordinates.
        const QPoint at = list->viewport()->mapToGlobal(cell.topLeft());
        popup.ShowText(list, at.x(), at.y(), QStringLiteral("/home/user/models/jacobi/include/relax.hin"));
        Save(&gallery, shots, QStringLiteral("gallery"));
        Save(&prompt, shots, QStringLiteral("prompt"));
        Save(&properties, shots, QStringLiteral("properties"));
        Save(&folder, shots, QStringLiteral("folder"));
        Save(&popup, shots, QStringLiteral("popup"));
        // Closed before the menu opens and shown again once the menu is saved, so that both remain
        // to be looked at.
        popup.ClosePopup();
        // `popup` returns at once, while `exec` would wait until the menu is closed and hold up
        // the picture of it.
        menu.GetMenu()->popup(QPoint(1000, 500));
        Save(menu.GetMenu(), shots, QStringLiteral("menu"));
        popup.ShowText(list, at.x(), at.y(), QStringLiteral("/home/user/models/jacobi/include/relax.hin"));
    });
    // The time runs alongside the 300 ms above, so pictures need a larger value: with 200 the
    // gallery ends before any of them is saved.
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &application, &QApplication::quit);
    return application.exec();
}
