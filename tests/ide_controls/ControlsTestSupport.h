#pragma once
// What the widget tests share: one application object for the whole test
// program (offscreen), and a way to act on a modal window once it is open.
#include "WidgetTestSupport.h"

// The application object lives from the first test that needs it to the end
// of the test program (see ControlsTestMain.cpp).
void EnsureApplication();
