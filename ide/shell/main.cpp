// The Velix environment. Started as "Velix" it is the development
// environment, under any other name (the build makes a link VelixAnalysis)
// the analysis environment.
#include <QApplication>
#include <QTimer>

#include <cstring>

#include "platform/CrashReport.h"
#include "platform/views/PromptDialog.h"
#include "shell/CrashReportViewer.h"
#include "shell/MainFrame.h"
#include "shell/VelixApp.h"

#ifdef VELIX_TEST_HOOKS
#include "TestHooks.h"
#endif

int main(int argc, char* argv[]) {
    // Started again by a failing environment: show its report.
    if (argc == 2 && std::strcmp(argv[1], kCrashReportOption) == 0) {
#ifdef VELIX_TEST_HOOKS
        return RunCrashReportViewer(argc, argv, TestHookReportShown);
#else
        return RunCrashReportViewer(argc, argv);
#endif
    }
    // The mode comes from the name the program was started under, so argv[0]
    // and not the resolved executable path.
    const QString programName = QString::fromLocal8Bit(argc > 0 ? argv[0] : "Velix");
    QApplication application(argc, argv);
    // From here on a message box asks the user instead of answering Cancel.
    InstallPromptDialog();
    CVelixApp app(programName);
    // A fault from here on is reported before the environment ends.
    const QByteArray versionText = CVelixApp::GetVersionText().toLocal8Bit();
    const QByteArray modeName = app.GetModeName().toLocal8Bit();
    InstallCrashHandler({versionText.constData(), modeName.constData()});
    // Each mode keeps its own window layout (its bars differ).
    application.setApplicationName(app.IsDevelopmentMode() ? QStringLiteral("Velix") : QStringLiteral("VelixAnalysis"));
    int exitCode = 0;
    if (!app.InitInstance(application.arguments(), exitCode))
        return exitCode;
    // For smoke tests: open the main window and close it again at once.
    if (qEnvironmentVariableIsSet("VELIX_QUIT_AFTER_START"))
        QTimer::singleShot(0, app.GetMainFrame(), &QWidget::close);
#ifdef VELIX_TEST_HOOKS
    TestHookStarted(*app.GetMainFrame());
#endif
    return application.exec();
}
