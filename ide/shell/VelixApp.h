#pragma once
// The application object: the mode the environment runs in, chosen once from
// the name the program was started under, the program folder, the settings
// file's path, the document templates, and the start-up sequence that makes
// the main frame, opens the files named on the command line (or hands them
// to an environment that already runs) and loads the settings.
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/Commands.h"

class CMainFrame;
class OpenFileChannel;
class QMdiSubWindow;

// True when the program name (without folder and extension) is "Velix" in
// any case: the development environment. Any other name: the analysis one.
bool IsDevelopmentModeName(const QString& programPath);

// A document template: what its string resource says of the files it takes.
struct DocumentTemplate {
    int resourceId = 0;
    QString filterName;  // "Velix Source Files (*.hop)"
    QString extension;   // ".hop"; empty for a template that takes any file
};

class CVelixApp : public CommandTarget {
public:
    explicit CVelixApp(const QString& programPath);
    ~CVelixApp() override;

    bool IsDevelopmentMode() const { return developmentMode_; }
    // 128 in the development mode, 130 in the analysis mode.
    int GetMainFrameResourceId() const { return developmentMode_ ? 128 : 130; }
    // 273 in the development mode, 275 in the analysis mode.
    int GetStandardToolBarResourceId() const { return developmentMode_ ? 273 : 275; }
    // The source documents' template: 129 or 131; the tables' is 132.
    int GetSourceTemplateResourceId() const { return developmentMode_ ? 129 : 131; }
    // The mode's name, as the crash report and the open channel use it.
    QString GetModeName() const;

    const QString& GetProgramFolder() const { return programFolder_; }
    const QString& GetSettingsPath() const { return settingsPath_; }
    const QList<DocumentTemplate>& GetDocumentTemplates() const { return templates_; }

    // The start-up sequence. False when the environment is to end at once
    // with `exitCode` (0 when a running environment took the files).
    bool InitInstance(const QStringList& arguments, int& exitCode);
    CMainFrame* GetMainFrame() const { return frame_.get(); }

    // Opens a file named on the command line, through the open channel or
    // dropped on the window; null (after telling the user) when it fails.
    QMdiSubWindow* OpenDocumentFile(const QString& path);

    // "Version 2.01 build at " and the build date.
    static QString GetVersionText();

    // The About box, modal.
    void OnAppAbout();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

private:
    bool developmentMode_;
    QString programFolder_;
    QString settingsPath_;
    QList<DocumentTemplate> templates_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<OpenFileChannel> channel_;
};

// The application object; null before it exists.
CVelixApp* GetVelixApp();

// The description the run-time component gives of itself (two lines), shown
// by the About box; empty until the monitor sends one. Any thread.
QString GetRemoteDescription();
void SetRemoteDescription(const QString& description);

// The files a command line names: every argument after the program's name
// that is no switch ("/dde", or a word that begins with '-').
QStringList FilesOnCommandLine(const QStringList& arguments);
