#include "shell/VelixApp.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiSubWindow>

#include <mutex>

#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/UserPrompts.h"
#include "platform/views/CommandManager.h"
#include "platform/views/PrintFramework.h"
#include "project/ToolRunner.h"
#include "shell/AboutDialog.h"
#include "shell/ChildFrame.h"
#include "shell/CommandRules.h"
#include "shell/MainFrame.h"
#include "shell/SettingsFile.h"
#include "shell/WorkspaceManager.h"

namespace {

CVelixApp* application = nullptr;

constexpr int kTableTemplateId = 132;

std::mutex remoteDescriptionMutex;
QString remoteDescription;
constexpr int kCannotOpenFileId = 213;  // "Can not open file \"%s\""

QString CannotOpenFileText(const QString& absolutePath) {
    return LoadResString(kCannotOpenFileId).replace(QStringLiteral("%s"), absolutePath);
}

DocumentTemplate ReadTemplate(int resourceId) {
    // "\ntext\ntext\nVelix Source Files (*.hop)\n.hop\nVelix.Document\nVelix Source File"
    DocumentTemplate entry;
    entry.resourceId = resourceId;
    entry.filterName = LoadStringLine(resourceId, 3);
    entry.extension = LoadStringLine(resourceId, 4);
    return entry;
}

}  // namespace

bool IsDevelopmentModeName(const QString& programPath) {
    // A name like "Velix.exe" loses its extension; "Velix" has none to lose.
    QString name = QFileInfo(programPath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name.compare(QLatin1String("Velix"), Qt::CaseInsensitive) == 0;
}

QStringList FilesOnCommandLine(const QStringList& arguments) {
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        if (word.isEmpty() || word.startsWith(QLatin1Char('-')) ||
            word.compare(QLatin1String("/dde"), Qt::CaseInsensitive) == 0)
            continue;
        files.append(word);
    }
    return files;
}

CVelixApp* GetVelixApp() { return application; }

QString GetRemoteDescription() {
    std::lock_guard<std::mutex> lock(remoteDescriptionMutex);
    return remoteDescription;
}

void SetRemoteDescription(const QString& description) {
    std::lock_guard<std::mutex> lock(remoteDescriptionMutex);
    remoteDescription = description;
}

CVelixApp::CVelixApp(const QString& programPath) : developmentMode_(IsDevelopmentModeName(programPath)) {
    application = this;
}

CVelixApp::~CVelixApp() {
    GetCommandManager().SetApplicationTarget(nullptr);
    frame_.reset();
    application = nullptr;
}

QString CVelixApp::GetModeName() const {
    return developmentMode_ ? QStringLiteral("Velix") : QStringLiteral("Analysis");
}

QString CVelixApp::GetVersionText() {
    return QStringLiteral("Version 2.01 build at ") + QString::fromLatin1(__DATE__).simplified();
}

bool CVelixApp::InitInstance(const QStringList& arguments, int& exitCode) {
    exitCode = 0;
    programFolder_ = ProgramDirectory();
    settingsPath_ = SettingsFilePath();
    templates_ = {ReadTemplate(GetSourceTemplateResourceId()), ReadTemplate(kTableTemplateId)};

    // A second start hands its files to the environment that runs already.
    const QStringList files = FilesOnCommandLine(arguments);
    const QString channelName = OpenChannelName(GetModeName());
    if (!files.isEmpty() && OpenFileChannel::SendPaths(channelName, files)) {
        // The running one opens regular files only and answers nothing of
        // the others: they are reported here, as a first start reports them.
        for (const QString& file : files) {
            const QString absolute = AbsolutePath(file);
            if (IsRegularFile(absolute))
                continue;
            ShowMessageBox(CannotOpenFileText(absolute), MB_OK | MB_ICONEXCLAMATION);
            exitCode = 1;
        }
        return false;
    }

    GetCommandManager().SetApplicationTarget(this);
    frame_ = std::make_unique<CMainFrame>(*this);
    frame_->show();
    channel_ = std::make_unique<OpenFileChannel>();
    channel_->Listen(channelName, [this](const QStringList& paths) {
        for (const QString& path : paths)
            OpenDocumentFile(path);
        if (frame_) {
            frame_->raise();
            frame_->activateWindow();
        }
    });

    // Project files open with this program from the desktop.
    if (developmentMode_)
        RegisterProjectFileType(QCoreApplication::applicationFilePath());

    // The settings come first: a table named on the command line is read
    // with the table separator they hold, so that a save writes it back as
    // it was. A file that cannot be opened is reported and the start goes on.
    frame_->LoadSettings();
    for (const QString& file : files)
        OpenDocumentFile(file);
    // The last project is reopened only when nothing at all was asked for
    // on the command line.
    if (arguments.size() <= 1)
        GetWorkspaceManager().ReopenLastProject();
    return true;
}

QMdiSubWindow* CVelixApp::OpenDocumentFile(const QString& path) {
    if (!frame_)
        return nullptr;
    const QString absolute = AbsolutePath(path);
    if (!IsRegularFile(absolute)) {
        const QString text = CannotOpenFileText(absolute);
        AppendOutputLine(text);
        ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    return frame_->OpenDocument(absolute);
}

void CVelixApp::OnAppAbout() {
    CAboutDlg dialog(frame_.get(), GetVersionText(), GetToolRunner().GetCompilerVersion(), GetRemoteDescription());
    dialog.exec();
}

bool CVelixApp::OnCommand(int id) {
    switch (id) {
    case ID_APP_ABOUT: OnAppAbout(); return true;
    case ID_FILE_PRINT_SETUP: FilePrintSetup(frame_.get()); return true;
    case ID_FILE_NEW:
        if (frame_)
            frame_->NewDocument();
        return true;
    default: return false;
    }
}

bool CVelixApp::OnUpdateCommand(int id, CommandState& /*state*/) {
    return id == ID_APP_ABOUT || id == ID_FILE_NEW || id == ID_FILE_PRINT_SETUP;
}
