#pragma once
// What the window tests share: one application object for the whole test
// program (offscreen), with the configuration and runtime folders in a
// folder of the test's own, so that no test touches the user's settings.
#include <QString>

#include "WidgetTestSupport.h"

// Makes the application object on first use (see ShellTestMain.cpp).
void EnsureApplication();
// The configuration folder the tests use ($XDG_CONFIG_HOME).
QString TestConfigFolder();
