// One application object for the widget tests, deleted before the program
// ends so that what it holds is freed.
#include <gtest/gtest.h>

#include <memory>

#include "ControlsTestSupport.h"

namespace {

std::unique_ptr<QApplication>& Application() {
    static std::unique_ptr<QApplication> application;
    return application;
}

class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { Application().reset(); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "test_ide_controls";
    static char* argv[] = {name, nullptr};
    if (!Application())
        Application() = std::make_unique<QApplication>(argc, argv);
}
