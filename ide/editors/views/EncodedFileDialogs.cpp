/*
 * Wraps Qt's file dialog for choosing paths, optionally with a document type and a text encoding.
 * A caller sets filters, title and name first; the show methods then build a QFileDialog on the
 * stack, let Prepare() configure it, add lists where needed and hand it to Run(). The encoded
 * forms keep the choices in local variables and copy them to the members after OK, so a cancel
 * changes nothing there. InstallSaveAsDialog() connects the encoded save form to the documents
 * through a callback that reads and fills a SaveAsRequest.
 */
#include "editors/views/EncodedFileDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeView>

#include "editors/SimpleDocument.h"
#include "platform/Resources.h"
#include "platform/views/DialogControls.h"

namespace {

constexpr int kEncodingNamesId = 326;

// Turns the semicolon list of a filter string into the space-separated list Qt expects: "*.c; *.h"
// becomes "*.c *.h".
QString PatternsOf(const QString& patterns) {
    QStringList list = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : list) {
        pattern = pattern.trimmed();
        // "*.*" means every file, those without a dot in their name too.
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
    }
    return list.join(QLatin1Char(' '));
}

// Qt's first size of its dialog cuts off the kind and the date of a file:
// a larger dialog (within the screen) and columns wide enough for them.
void ShowColumnsWhole(QFileDialog& dialog) {
    // On a screen 1920 wide, 900 is less than 1728 and wins; on one 800 wide the dialog gets 720.
    const QRect screen = dialog.screen()->availableGeometry();
    dialog.resize(std::min(screen.width() * 9 / 10, 900), std::min(screen.height() * 9 / 10, 560));
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    // The view is found by the object name it has inside Qt's own dialog. Without it only the new
    // size applies.
    if (!details)
        return;
    const QFontMetrics metrics(details->font());
    const int margin = 3 * metrics.averageCharWidth();
    // The width of a date depends on the user's locale, so the current time in the short format
    // serves as the sample.
    const QString date = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    QHeaderView* header = details->header();
    header->resizeSection(0, metrics.horizontalAdvance(QStringLiteral("a-source-file-name.hop")) + margin);
    header->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("1023.9 KiB")) + margin);
    header->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("plain text document")) + margin);
    header->resizeSection(3, metrics.horizontalAdvance(date) + margin);
}

}  // namespace

QStringList DocumentTypeNames() {
    return {QStringLiteral("Auto"),
            QStringLiteral("Text Document"),
            QStringLiteral("Velix Project File"),
            QStringLiteral("Velix Source File"),
            QStringLiteral("Fortran Source File"),
            QStringLiteral("C Source File"),
            QStringLiteral("Refal Source File"),
            QStringLiteral("Table File")};
}

// A string that is skipped leaves no gap, so the selected index counts the filters in the result
// and not the positions in filterIds.
QStringList BuildNameFilters(const QList<int>& filterIds, const QString& defaultExtension, int& selected) {
    selected = -1;
    QStringList filters;
    for (int id : filterIds) {
        // "Velix Source Files (*.hop)|*.hop|": the name and the patterns.
        const QStringList parts = LoadResString(id).split(QLatin1Char('|'));
        if (parts.size() < 2)
            continue;
        QString name = parts[0];
        // The patterns in brackets at the end of the name are cut off, since they are added again
        // below from the converted list. Otherwise "Text (*.x)" would become "Text (*.x) (*.x)".
        name.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*$")));
        const QString patterns = PatternsOf(parts[1]);
        // The bar closes the comparison at the end of an extension: ".c|" is not found in
        // "*.cpp|".
        if (!defaultExtension.isEmpty() && (parts[1] + QLatin1Char('|')).contains(defaultExtension + QLatin1Char('|')))
            selected = static_cast<int>(filters.size());
        filters.append(QStringLiteral("%1 (%2)").arg(name, patterns));
    }
    return filters;
}

CFileOpenSaveDialog::CFileOpenSaveDialog(bool open, QWidget* parent) : open_(open), parent_(parent) {}

CFileOpenSaveDialog::~CFileOpenSaveDialog() = default;

void CFileOpenSaveDialog::SetTitleId(int stringId) { title_ = LoadResString(stringId); }

// Qt's own dialog has to be chosen before ShowColumnsWhole() looks for its tree view, and later
// AddList() needs its layout.
void CFileOpenSaveDialog::Prepare(QFileDialog& dialog, bool lastFilter) const {
    dialog.setAcceptMode(open_ ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Qt's own dialog, so that the lists can be added and tests can reach it.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    int selected = -1;
    const QStringList filters = BuildNameFilters(filterIds_, defaultExtension_, selected);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // This overrides the filter found by the default extension; the encoded dialogs ask for
        // it.
        if (lastFilter)
            selected = static_cast<int>(filters.size()) - 1;
        if (selected >= 0)
            dialog.selectNameFilter(filters[selected]);
    }
    if (!defaultExtension_.isEmpty())
        dialog.setDefaultSuffix(defaultExtension_.startsWith(QLatin1Char('.')) ? defaultExtension_.mid(1)
                                                                               : defaultExtension_);
    if (!title_.isEmpty())
        dialog.setWindowTitle(title_);
    ShowColumnsWhole(dialog);
    // The folder comes before the name, so that the name is selected in that folder.
    if (!folder_.isEmpty())
        dialog.setDirectory(folder_);
    if (!fileName_.isEmpty())
        dialog.selectFile(fileName_);
}

// On a cancel or an empty selection fileName_ stays as it was before the call.
bool CFileOpenSaveDialog::Run(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    fileName_ = files.first();
    return true;
}

bool CFileOpenDialog::ShowOpen() {
    fileName_.clear();
    chosenPaths_.clear();
    QFileDialog dialog(parent_);
    Prepare(dialog, false);
    // Multiple selection takes precedence: it accepts existing files only, whatever fileMustExist_
    // says.
    dialog.setFileMode(multiSelect_ ? QFileDialog::ExistingFiles
                                    : (fileMustExist_ ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    if (!Run(dialog))
        return false;
    // The full list is filled only with multiple selection; otherwise it stays empty and
    // GetChosenPath() has the result.
    if (multiSelect_)
        chosenPaths_ = dialog.selectedFiles();
    return true;
}

bool CFileSaveAsDialog::ShowSaveAs() {
    fileName_.clear();
    QFileDialog dialog(parent_);
    Prepare(dialog, false);
    dialog.setFileMode(QFileDialog::AnyFile);
    return Run(dialog);
}

// `offset` maps values to list positions: with 1, the value -1 is the first entry. `chosen` is
// held by reference, so it must stay alive while the user can change the list.
void CFileOpenSaveEncodeDialog::AddList(QFileDialog& dialog, int id, const QString& label, const QStringList& entries,
                                        int current, int offset, int& chosen) {
    auto* layout = qobject_cast<QGridLayout*>(dialog.layout());
    auto* list = new QComboBox(&dialog);
    list->addItems(entries);
    // A value outside the list goes to the nearest end: with 8 entries and offset 1, the value 9
    // gives position 10, is cut to 7, and `chosen` becomes 6.
    list->setCurrentIndex(std::clamp(current + offset, 0, static_cast<int>(entries.size()) - 1));
    TagControl(list, id);
    auto* caption = new QLabel(label, &dialog);
    caption->setBuddy(list);
    // The selection was made before the signal is connected, so the starting value has to be
    // written here.
    chosen = list->currentIndex() - offset;
    QObject::connect(list, &QComboBox::currentIndexChanged, &dialog,
                     [&chosen, offset](int index) { chosen = index - offset; });
    if (!layout) {
        dialog.layout()->addWidget(caption);
        dialog.layout()->addWidget(list);
        return;
    }
    // rowCount() is the first row below the existing ones, so a second call puts its list under
    // the first.
    const int row = layout->rowCount();
    layout->addWidget(caption, row, 0);
    layout->addWidget(list, row, 1);
}

// The type list has no offset because its "Auto" is 0; the encoding list needs 1 because its
// "Auto" is -1.
bool CFileOpenEncodeDialog::ShowOpen() {
    QFileDialog dialog(parent_);
    Prepare(dialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    int type = 0;
    int encoding = -1;
    AddList(dialog, IDC_OPEN_AS, QStringLiteral("Open &as:"), DocumentTypeNames(), 0, 0, type);
    AddList(dialog, IDC_ENCODING, QStringLiteral("&Encoding:"), LoadResString(kEncodingNamesId).split('\n'), -1, 1,
            encoding);
    if (!Run(dialog))
        return false;
    docType_ = type;
    encoding_ = encoding;
    return true;
}

bool CFileSaveAsEncodeDialog::ShowSaveAs(int encoding) {
    QFileDialog dialog(parent_);
    Prepare(dialog, true);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's dialog asks before replacing a file and wants an existing folder.
    int chosen = encoding;
    // The document's present encoding is preselected, so pressing OK without touching the list
    // keeps it.
    AddList(dialog, IDC_ENCODING, QStringLiteral("&Encoding:"), LoadResString(kEncodingNamesId).split('\n'), encoding,
            1, chosen);
    if (!Run(dialog))
        return false;
    encoding_ = chosen;
    return true;
}

// The callback builds a new dialog for each request. Returning false on a cancel leaves the
// request's name and encoding untouched.
void InstallSaveAsDialog() {
    CSimpleDocument::SetSaveAsPrompt([](SaveAsRequest& request) {
        CFileSaveAsEncodeDialog dialog(QApplication::activeWindow());
        for (int id : request.filterIds)
            dialog.AddFilter(id);
        // The name set here reaches Prepare() as the initial name and is replaced by the chosen
        // path on OK.
        dialog.SetFileName(request.initialName);
        dialog.SetTitle(request.replace ? QStringLiteral("Save As") : QStringLiteral("Save Copy As"));
        if (!dialog.ShowSaveAs(request.encoding))
            return false;
        request.chosenName = dialog.GetChosenPath();
        request.encoding = dialog.GetEncoding();
        return true;
    });
}
