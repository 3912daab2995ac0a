#pragma once
// One application object for the view tests of this program, deleted before
// the program ends so that what it holds (fonts among it) is freed.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

inline std::unique_ptr<QApplication>& Application() {
    static std::unique_ptr<QApplication> application;
    return application;
}

class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { Application().reset(); }
};

// Registered once for the whole program, before the tests run.
inline ::testing::Environment* const kViewTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

inline void App() {
    static int argc = 1;
    static char name[] = "test_ide_editor_views";
    static char* argv[] = {name, nullptr};
    if (!Application())
        Application() = std::make_unique<QApplication>(argc, argv);
}
