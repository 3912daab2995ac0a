// One application object for the window tests, deleted before the program
// ends so that what it holds is freed.
#include <gtest/gtest.h>

#include <memory>

#include "ShellTestSupport.h"
#include "TempDir.h"

namespace {

// Members are destroyed in reverse order, so the application goes before the folder it uses, just
// as in TearDown.
struct TestState {
    std::unique_ptr<TempDir> folder;
    std::unique_ptr<QApplication> application;
};

TestState& State() {
    static TestState state;
    return state;
}

class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        State().application.reset();
        State().folder.reset();
    }
};

// Registered during static initialisation, ahead of the test run. GoogleTest takes ownership of
// the object and deletes it.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace

QString TestConfigFolder() {
    if (!State().folder) {
        State().folder = std::make_unique<TempDir>();
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(State().folder->File("config")));
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(State().folder->Path()));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(State().folder->File("data")));
    }
    return QString::fromStdString(State().folder->File("config"));
}

void EnsureApplication() {
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "test_ide_shell";
    static char* argv[] = {name, nullptr};
    // The folder variables have to be set before the application is built and can read them.
    TestConfigFolder();
    if (!State().application)
        State().application = std::make_unique<QApplication>(argc, argv);
}
