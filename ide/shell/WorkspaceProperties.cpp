// The Properties command of the project and parts panes: what the selected
// entry or part is, its file's time and checksum, its output file; a file
// entry's kind may be changed there.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/SharedHelpers.h"
#include "platform/UserPrompts.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "project/views/ProjectPanes.h"
#include "project/views/Properties.h"
#include "shell/WorkspaceManager.h"

namespace {

// Numbers of string resources and of lines within them; they must agree with the resource table.
enum : int {
    IDS_ENTRY_KIND_NAMES = 164,
    IDS_PART_KIND_NAMES = 167,
    IDS_FILE_MISSING = 210,
    IDS_NOT_VELIX = 217,
    // The rows' names: lines of string 165.
    kRowType = 0,
    kRowName = 1,
    kRowOutput = 2,
    kRowModified = 3,
    kRowSource = 4,
    kRowCheckSum = 5,
};

// An empty path and a file that does not exist give the same "missing" text. The C locale keeps
// the month names in English whatever the user's locale is.
QString ModifiedText(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return LoadResString(IDS_FILE_MISSING);
    return QLocale::c().toString(info.lastModified(), QStringLiteral("dd MMMM yyyy. HH:mm:ss"));
}

QString Absolute(const QString& path) {
    const CProject& project = GetProjectManager().Project();
    return QDir::isAbsolutePath(path) ? path : project.LocateFile(path);
}

}  // namespace

// The kind from the hook decides which rows appear and whether path, output and index get filled;
// the rows after that are built from these. Only a file entry sets typeLine, which is what later
// allows a change to be stored.
void CWorkspaceManager::ShowSelectedProperties() {
    QString text;
    const int kind = hooks_.selectedItem ? hooks_.selectedItem(text) : 0;
    if (kind <= 0)
        return;
    CProjectManager& manager = GetProjectManager();
    CProject& project = manager.Project();
    CToolRunner& runner = GetToolRunner();
    manager.SetProjectDirectory();
    const bool fortran = manager.IsProjectOpen() && manager.GetActiveConfiguration().IsFortranTarget();

    CProperties dialog(QApplication::activeWindow());
    QString path = text;
    QString output;
    int outputKind = 0;
    int index = -1;
    int typeLine = -1;
    if (kind == kSourceFolder) {
        dialog.AddResourceLine(kRowType, IDS_ENTRY_KIND_NAMES, 1);
    } else if (kind == kSourceProjectFile) {
        dialog.AddResourceLine(kRowType, IDS_ENTRY_KIND_NAMES, 0);
        path = manager.GetProjectFilePath();
        // Index 0 asks for the output of the project itself; entries count from 1, hence the index
        // > 0 tests below.
        output = runner.GetOutputFileName(0, outputKind, true);
    } else if (kind <= kSourceOther) {
        path = Absolute(text);
        index = project.FindEntry(path);
        typeLine = GetSourceTypeNameLine(static_cast<SourceType>(kind));
        dialog.AddChoice(kRowType, IDS_ENTRY_KIND_NAMES, typeLine, 2, 8);
        if ((kind == kSourceVelix || kind == kSourceFortran || kind == kSourceC) && index > 0)
            output = runner.GetOutputFileName(index, outputKind, true);
    } else {
        const int line = kind == 14 ? (fortran ? 4 : 5) : kind > 16 ? 7 : kind - 10;
        dialog.AddResourceLine(kRowType, IDS_PART_KIND_NAMES, line);
    }
    dialog.AddString(kRowName, text);

    if (kind >= 10 && kind <= 15) {
        QString file;
        int line = 0;
        // The text is a part's name here, not a path. Without a selected part the path stays empty
        // and the time row shows the "missing" text.
        path.clear();
        if (GetPartsBar() && GetPartsBar()->GetSelectedPart(file, line)) {
            QString longPath;
            path = GetLongPath(file, longPath) > 0 ? longPath : Absolute(file);
            index = project.FindEntry(path);
            if (index > 0)
                output = runner.GetOutputFileName(index, outputKind, true);
            dialog.AddString(kRowSource, FormatText(QStringLiteral("%s (%d)"), {path, line}));
        }
    }
    if (kind >= kSourceProjectFile && kind <= 15) {
        dialog.AddString(kRowModified, ModifiedText(path));
        uint32_t sum = 0;
        // A sum of 0 gets no row, nor does the project file.
        if (kind != kSourceProjectFile && QFileInfo::exists(path) && GetFileCheckSum(path, sum) && sum > 0)
            dialog.AddNumber(kRowCheckSum, static_cast<long>(sum));
        if (kind != kSourceHeader && kind != kSourceCHeader && kind != kSourceVelixHeader && kind != kSourceOther) {
            dialog.AddString(kRowOutput, output);
            // An empty output name bypasses Absolute, which would otherwise try to locate an empty
            // path in the project.
            dialog.AddString(kRowModified, ModifiedText(output.isEmpty() ? QString() : Absolute(output)));
        }
    }
    // Parts, folders and the project file leave typeLine at -1, and a file that is no project
    // entry has no positive index, so OK changes nothing for them.
    if (dialog.exec() != QDialog::Accepted || typeLine < 0 || index <= 0)
        return;
    const int chosen = dialog.GetItemValue(0);
    if (chosen == typeLine || CProjectManager::IsJobRunning())
        return;
    const QString& stored = project.GetEntryPath(index);
    if (chosen == 2 && !(stored.size() >= 4 && stored.endsWith(QLatin1String(".hop"), Qt::CaseInsensitive))) {
        ShowMessageBox(LoadResString(IDS_NOT_VELIX), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    project.SetEntryKind(index, GetSourceTypeOfNameLine(chosen));
    // Saved at once, then the tree is refilled so that the pane shows the entry under its new
    // kind.
    manager.SaveProject();
    if (GetProjectBar())
        GetProjectBar()->FillTree();
}
