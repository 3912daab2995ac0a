#pragma once
// What the window tests share: one application object for the whole test
// program (offscreen), with the configuration and runtime folders in a
// folder of the test's own, so that no test touches the user's settings.
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

#include "WidgetTestSupport.h"
#include "shell/VelixApp.h"

// Makes the application object on first use (see ShellTestMain.cpp).
void EnsureApplication();
// The configuration folder the tests use ($XDG_CONFIG_HOME).
QString TestConfigFolder();

// The application started under one of its names, with its main window.
class Environment {
public:
    explicit Environment(const char* programName, QStringList files = {}) {
        EnsureApplication();
        app_ = std::make_unique<CVelixApp>(QString::fromLatin1(programName));
        int exitCode = -1;
        files.prepend(QString::fromLatin1(programName));
        EXPECT_TRUE(app_->InitInstance(files, exitCode));
        QApplication::processEvents();
    }
    CVelixApp& App() { return *app_; }
    CMainFrame& Frame() { return *app_->GetMainFrame(); }

private:
    std::unique_ptr<CVelixApp> app_;
};
