// The "Remote Connection" dialog as a person uses it: choosing an entry,
// the "As server" box and the fields it hides, the sound file's controls,
// and Connect with good and bad parameters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "platform/UserPrompts.h"
#include "platform/views/DialogControls.h"
#include "runtime/MonitorConnection.h"
#include "runtime/views/DialogConnection.h"

namespace {

// One application object, deleted before the program ends.
std::unique_ptr<QApplication>& Application() {
    // Created on the first call and empty until EnsureApplication fills it, so no order of static
    // initialisation matters.
    static std::unique_ptr<QApplication> application;
    return application;
}

// Qt allows one application object per process, so repeated calls from the fixtures keep the first
// one.
void EnsureApplication() {
    // QApplication keeps a reference to argc and uses argv for its whole life, so both must be
    // static rather than locals of this call.
    static int argc = 1;
    static char name[] = "test_ide_monitor_views";
    static char* argv[] = {name, nullptr};
    if (!Application())
        Application() = std::make_unique<QApplication>(argc, argv);
}

class ApplicationEnvironment : public ::testing::Environment {
public:
    // GoogleTest runs this after the last test, while main is still active, so Qt shuts down
    // before static objects are destroyed. Resetting an empty pointer does nothing, which covers a
    // run where no test needed the application.
    void TearDown() override { Application().reset(); }
};

// Registration happens while statics are initialised, before the tests start. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// A control of another class than Control comes back as null, and the recorded failure carries the
// id that was asked for.
template <typename Control>
Control* Find(QWidget* dialog, int id) {
    auto* control = qobject_cast<Control*>(FindControl(dialog, id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

class DialogConnectionTest : public ::testing::Test {
protected:
    // The application has to exist before any widget is built, hence the first call.
    void SetUp() override {
        EnsureApplication();
        // Entry 0 is a client connection with an address and no sound. Entry 1 listens as server
        // on port 80, has no address and carries a sound file. The tests refer to both by these
        // positions.
        connection_.Options().connections = {
            {QStringLiteral("cluster"), QStringLiteral("node1.example"), 1600, 0, 0, QString()},
            {QStringLiteral("inbound"), QString(), 80, 1, 1, QStringLiteral("/snd/ready.wav")},
        };
        // Messages are recorded and answered with OK at once, because a real modal box would wait
        // for a person and stall the run.
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            boxes_.append(text);
            return IDOK;
        });
    }
    // The handler captured this fixture, which GoogleTest destroys after each test, so it must be
    // gone before then.
    void TearDown() override { SetMessageBoxHandler({}); }

    // Opens the dialog and shows it (offscreen).
    std::unique_ptr<CDialogConnection> Open() {
        auto dialog = std::make_unique<CDialogConnection>(connection_);
        // show() returns at once, unlike exec(). It is also what makes the visibility checks
        // meaningful: a child's isVisible() is false as long as its window is not shown.
        dialog->show();
        return dialog;
    }
    // Selecting all and pressing Delete empties the field first, so the text replaces a default
    // such as 1500 instead of extending it. An empty text therefore leaves the field empty. Real
    // key events are sent, so the field's own input handling takes part.
    void Type(QWidget* dialog, int id, const QString& text) {
        auto* edit = Find<QLineEdit>(dialog, id);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    // Made anew for each test, and it outlives the dialogs, which are locals of the test bodies.
    CMonitorConnection connection_;
    // The texts of the messages shown, in order; an empty list proves that none appeared.
    QStringList boxes_;
};

TEST_F(DialogConnectionTest, StartsWithTheCurrentEntryOrAnEmptyRecord) {
    auto dialog = Open();
    EXPECT_EQ(Find<QComboBox>(dialog.get(), IDC_CONNECTION_NAME)->count(), 2);
    EXPECT_EQ(Find<QComboBox>(dialog.get(), IDC_CONNECTION_NAME)->currentText(), QString());
    // 1500 belongs to neither entry (they have 1600 and 80), so it can only be the default of an
    // empty record.
    EXPECT_EQ(Find<QLineEdit>(dialog.get(), IDC_CONNECTION_PORT)->text(), QStringLiteral("1500"));
    EXPECT_FALSE(Find<QLineEdit>(dialog.get(), IDC_SOUND_FILE)->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(dialog.get(), IDC_BROWSE_SOUND)->isEnabled());

    // Index 1 is "inbound". It is set before the second dialog opens, and that dialog must start
    // with this entry's values.
    connection_.Options().currentConnection = 1;
    auto current = Open();
    EXPECT_EQ(Find<QComboBox>(current.get(), IDC_CONNECTION_NAME)->currentText(), QStringLiteral("inbound"));
    EXPECT_TRUE(Find<QCheckBox>(current.get(), IDC_AS_SERVER)->isChecked());
    // The dialog itself is shown, so false here means that the field was hidden on purpose.
    EXPECT_FALSE(Find<QLineEdit>(current.get(), IDC_SERVER_ADDRESS)->isVisible());
    EXPECT_FALSE(Find<QLabel>(current.get(), IDC_SERVER_ADDRESS_LABEL)->isVisible());
    EXPECT_TRUE(Find<QLineEdit>(current.get(), IDC_SOUND_FILE)->isEnabled());
    EXPECT_EQ(Find<QLineEdit>(current.get(), IDC_SOUND_FILE)->text(), QStringLiteral("/snd/ready.wav"));
}

TEST_F(DialogConnectionTest, ChoosingAnEntryLoadsItsFields) {
    auto dialog = Open();
    auto* names = Find<QComboBox>(dialog.get(), IDC_CONNECTION_NAME);
    names->setCurrentIndex(0);
    // Qt sends activated only when a person picks an item, not on setCurrentIndex, so the test has
    // to send it itself.
    emit names->activated(0);
    EXPECT_EQ(Find<QLineEdit>(dialog.get(), IDC_SERVER_ADDRESS)->text(), QStringLiteral("node1.example"));
    EXPECT_EQ(Find<QLineEdit>(dialog.get(), IDC_CONNECTION_PORT)->text(), QStringLiteral("1600"));
    EXPECT_TRUE(Find<QLineEdit>(dialog.get(), IDC_SERVER_ADDRESS)->isVisible());
}

TEST_F(DialogConnectionTest, AsServerSwitchesThePortAndHidesTheAddress) {
    auto dialog = Open();
    auto* asServer = Find<QCheckBox>(dialog.get(), IDC_AS_SERVER);
    // Space toggles a check box as it would from the keyboard, so the dialog's reaction to the
    // click runs too.
    QTest::keyClick(asServer, Qt::Key_Space);
    EXPECT_EQ(Find<QLineEdit>(dialog.get(), IDC_CONNECTION_PORT)->text(), QStringLiteral("80"));
    EXPECT_FALSE(Find<QLineEdit>(dialog.get(), IDC_SERVER_ADDRESS)->isVisible());
    QTest::keyClick(asServer, Qt::Key_Space);
    // The port was not typed in either state, so this covers the change from 1500 to 80 and back,
    // not what happens to a port entered by hand.
    EXPECT_EQ(Find<QLineEdit>(dialog.get(), IDC_CONNECTION_PORT)->text(), QStringLiteral("1500"));
    EXPECT_TRUE(Find<QLineEdit>(dialog.get(), IDC_SERVER_ADDRESS)->isVisible());

    QTest::keyClick(Find<QCheckBox>(dialog.get(), IDC_PLAY_SOUND), Qt::Key_Space);
    EXPECT_TRUE(Find<QLineEdit>(dialog.get(), IDC_SOUND_FILE)->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(dialog.get(), IDC_BROWSE_SOUND)->isEnabled());
}

// Each case spoils one parameter and keeps the others good, so a failure points at that
// parameter's check.
TEST_F(DialogConnectionTest, BadParametersKeepTheDialogOpen) {
    struct Case {
        const char* name;
        const char* entryName;
        const char* address;
        const char* port;
    };
    // clang-format off
    const Case cases[] = {
        {"port too large", "lab", "host", "70000"},
        {"port not a number", "lab", "host", "15x"},
        {"negative port", "lab", "host", "-1"},
        {"no name", "", "host", "1500"},
        {"no address", "lab", "", "1500"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The comparison below expects exactly one message, so those of earlier cases must go.
        boxes_.clear();
        auto dialog = Open();
        // No entry is current, so the name starts blank and needs no clearing. An empty entry name
        // sends no keys and leaves it blank.
        QTest::keyClicks(Find<QComboBox>(dialog.get(), IDC_CONNECTION_NAME), QString::fromUtf8(c.entryName));
        Type(dialog.get(), IDC_SERVER_ADDRESS, QString::fromUtf8(c.address));
        // The odd characters have to reach the field. If it dropped the x of "15x" or the minus of
        // "-1", the valid ports 15 and 1 would remain and no message would come.
        Type(dialog.get(), IDC_CONNECTION_PORT, QString::fromUtf8(c.port));
        dialog->accept();
        EXPECT_TRUE(dialog->isVisible()) << c.name;
        // Rejected is also the result a dialog starts with, so this shows that accept() stopped
        // before finishing the dialog.
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << c.name;
        EXPECT_EQ(boxes_, QStringList{QStringLiteral(
                              "All parameters must filled;\nparameter 'Port' must be integer between 0 and 65535.")})
            << c.name;
        EXPECT_EQ(connection_.Options().connections.size(), 2) << c.name;
    }
}

// The three blocks share one connection and build on each other: the list has 2 entries after the
// first and 3 after the second, and the third changes entry 1.
TEST_F(DialogConnectionTest, ConnectReplacesOrAddsTheEntry) {
    {
        // A typed name that an entry has: that entry is replaced.
        auto dialog = Open();
        QTest::keyClicks(Find<QComboBox>(dialog.get(), IDC_CONNECTION_NAME), QStringLiteral("cluster"));
        Type(dialog.get(), IDC_SERVER_ADDRESS, QStringLiteral("node2.example"));
        Type(dialog.get(), IDC_CONNECTION_PORT, QStringLiteral("1700"));
        dialog->accept();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // An assertion that stops the test, since the lines below index into the list.
        ASSERT_EQ(connection_.Options().connections.size(), 2);
        EXPECT_EQ(connection_.Options().currentConnection, 0);
        EXPECT_EQ(connection_.Options().connections[0].address, QStringLiteral("node2.example"));
        EXPECT_EQ(connection_.Options().connections[0].port, 1700);
    }
    {
        // A new name, listening as server without an address: a new entry.
        auto dialog = Open();
        auto* names = Find<QComboBox>(dialog.get(), IDC_CONNECTION_NAME);
        // The first block left entry 0 current, so the dialog opens with its name filled in.
        // Without clearing, the keys would add to that name.
        names->clearEditText();
        // Differs from "cluster" only in its capital, so this also proves that names are matched
        // with regard to case.
        QTest::keyClicks(names, QStringLiteral("Cluster"));
        QTest::keyClick(Find<QCheckBox>(dialog.get(), IDC_AS_SERVER), Qt::Key_Space);
        dialog->accept();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        ASSERT_EQ(connection_.Options().connections.size(), 3);
        EXPECT_EQ(connection_.Options().currentConnection, 2);
        const ConnectParameters& added = connection_.Options().connections[2];
        EXPECT_EQ(added.name, QStringLiteral("Cluster"));
        // No port was typed in this block; 80 comes from ticking the box.
        EXPECT_EQ(added.port, 80);
        EXPECT_EQ(added.asServer, 1);
    }
    {
        // The chosen entry is the one changed, even after its fields change.
        auto dialog = Open();
        // Entry 2 is current when this dialog opens, so ending at index 1 shows that the choice in
        // the list decides which entry is written.
        auto* names = Find<QComboBox>(dialog.get(), IDC_CONNECTION_NAME);
        names->setCurrentIndex(1);
        emit names->activated(1);
        Type(dialog.get(), IDC_CONNECTION_PORT, QStringLiteral("8080"));
        dialog->accept();
        EXPECT_EQ(connection_.Options().currentConnection, 1);
        EXPECT_EQ(connection_.Options().connections[1].port, 8080);
        // The sound file was not touched in the dialog and must survive the rewrite of the entry.
        EXPECT_EQ(connection_.Options().connections[1].soundFile, QStringLiteral("/snd/ready.wav"));
    }
    // Covers all three blocks: no successful connect may show a message.
    EXPECT_TRUE(boxes_.isEmpty());
}

}  // namespace
