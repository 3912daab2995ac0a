// The Velix environment. Started as "Velix" it is the development
// environment, under any other name (the build makes a link VelixAnalysis)
// the analysis environment.
#include <QApplication>
#include <QTimer>

#include "platform/views/PromptDialog.h"
#include "shell/MainFrame.h"
#include "shell/VelixApp.h"

int main(int argc, char* argv[]) {
    // The mode comes from the name the program was started under, so argv[0]
    // and not the resolved executable path.
    const QString programName = QString::fromLocal8Bit(argc > 0 ? argv[0] : "Velix");
    QApplication application(argc, argv);
    // From here on a message box asks the user instead of answering Cancel.
    InstallPromptDialog();
    CVelixApp app(programName);
    // Each mode keeps its own window layout (its bars differ).
    application.setApplicationName(app.IsDevelopmentMode() ? QStringLiteral("Velix") : QStringLiteral("VelixAnalysis"));
    int exitCode = 0;
    if (!app.InitInstance(application.arguments(), exitCode))
        return exitCode;
    // For smoke tests: open the main window and close it again at once.
    if (qEnvironmentVariableIsSet("VELIX_QUIT_AFTER_START"))
        QTimer::singleShot(0, app.GetMainFrame(), &QWidget::close);
    return application.exec();
}
