// File/Options in the main window, offscreen: each page's fields reach their
// owners and the settings file, values out of range are refused with nothing
// applied, the open views learn what changed, and the pages follow the mode.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "QtText.h"
#include "ShellTestSupport.h"
#include "TempDir.h"
#include "editors/DocumentView.h"
#include "editors/EditorOptions.h"
#include "editors/SimpleDocument.h"
#include "platform/Colors.h"
#include "platform/Files.h"
#include "platform/UserPrompts.h"
#include "platform/views/ColorComboBox.h"
#include "platform/views/CommandManager.h"
#include "platform/views/DialogControls.h"
#include "project/ToolRunner.h"
#include "runtime/MonitorConnection.h"
#include "shell/ChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/OptionsSheet.h"
#include "shell/SettingsFile.h"
#include "shell/VelixApp.h"
#include "shell/WorkspaceManager.h"

namespace {

// Records the hints a document sends its views.
class HintRecorder : public DocumentView {
public:
    void OnUpdate(int hint) override { hints.append(hint); }
    QList<int> hints;
};

// How a test changes a control of the sheet.
enum class Act { Click, Type, EditText, ChooseColour };

struct FieldCase {
    const char* page;
    int control;
    Act act;
    QString value;  // typed text; for a colour the list line and the colour index "line:index"
    // The value the settings file holds afterwards, as text.
    std::function<QString(const VelixSettings&, const CToolRunner&)> stored;
    QString expected;
};

class OptionsSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        savedSettings_ = std::make_unique<VelixSettings>(GetSettings());
        savedEditor_ = GetEditorOptions();
        CToolRunner& runner = GetToolRunner();
        savedRunner_ = {runner.compilerDirectory, runner.configuratorDirectory};
        savedFlags_ = {runner.promptBeforeSaving, runner.rebuildOnSettingsChange, runner.detailedOutput,
                       runner.beepThreshold};
        savedMonitor_ = GetMonitorConnection().Options();
        // Every test starts from the defaults, whatever ran before.
        QFile::remove(SettingsFilePath());
        GetSettings() = VelixSettings(ProgramDirectory());
        SetEditorOptions(EditorOptions());
        const CToolRunner defaults;
        runner.promptBeforeSaving = defaults.promptBeforeSaving;
        runner.rebuildOnSettingsChange = defaults.rebuildOnSettingsChange;
        runner.detailedOutput = defaults.detailedOutput;
        runner.beepThreshold = defaults.beepThreshold;
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            messages.append(text);
            return IDOK;
        });
    }

    void TearDown() override {
        app_.reset();
        GetSettings() = *savedSettings_;
        SetEditorOptions(savedEditor_);
        CToolRunner& runner = GetToolRunner();
        runner.compilerDirectory = savedRunner_[0];
        runner.configuratorDirectory = savedRunner_[1];
        runner.promptBeforeSaving = savedFlags_[0];
        runner.rebuildOnSettingsChange = savedFlags_[1];
        runner.detailedOutput = savedFlags_[2];
        runner.beepThreshold = savedFlags_[3];
        GetMonitorConnection().Options() = savedMonitor_;
        QFile::remove(SettingsFilePath());
        SetMessageBoxHandler({});
    }

    CMainFrame& Start(const char* name) {
        app_ = std::make_unique<CVelixApp>(QString::fromLatin1(name));
        int exitCode = -1;
        EXPECT_TRUE(app_->InitInstance({QString::fromLatin1(name), QStringLiteral("-n")}, exitCode));
        QApplication::processEvents();
        return *app_->GetMainFrame();
    }

    // Shows the page with that caption; false when the sheet has none.
    static bool ShowPage(COptionsSheet& sheet, const QString& caption) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            if (sheet.GetPage(i)->GetCaption() == caption)
                return sheet.SetActivePage(i);
        }
        return false;
    }

    static void Perform(COptionsSheet& sheet, const FieldCase& field) {
        ASSERT_TRUE(ShowPage(sheet, QString::fromLatin1(field.page))) << field.page;
        // The page shown lays its controls out first.
        QApplication::processEvents();
        QWidget* control = FindControl(sheet.GetActivePage(), field.control);
        ASSERT_NE(control, nullptr) << field.control;
        switch (field.act) {
        // On the box or button itself: a wide control ends in empty space.
        case Act::Click: QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2)); break;
        case Act::Type: {
            auto* edit = qobject_cast<QLineEdit*>(control);
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, field.value);
            break;
        }
        case Act::EditText: qobject_cast<QComboBox*>(control)->setEditText(field.value); break;
        case Act::ChooseColour: {
            const QStringList parts = field.value.split(QLatin1Char(':'));
            auto* names = static_cast<QListWidget*>(FindControl(sheet.GetActivePage(), IDC_OPT_COLOUR_NAMES));
            names->setCurrentRow(parts[0].toInt());
            auto* colour = static_cast<QComboBox*>(control);
            colour->setCurrentIndex(parts[1].toInt());
            Q_EMIT colour->activated(parts[1].toInt());
            break;
        }
        }
    }

    // Presses OK; true when the sheet closed.
    static bool PressOk(COptionsSheet& sheet) {
        QTest::mouseClick(sheet.GetOkButton(), Qt::LeftButton);
        return !sheet.isVisible() && sheet.result() == QDialog::Accepted;
    }

    // The settings as the file holds them after the frame wrote it.
    void ExpectStored(CMainFrame& frame, const QList<FieldCase>& fields) {
        ASSERT_TRUE(frame.SaveSettings());
        VelixSettings read(ProgramDirectory());
        CToolRunner runner;
        QString error;
        ASSERT_TRUE(LoadSettingsFile(SettingsFilePath(), read, runner, &error)) << error.toStdString();
        for (const FieldCase& field : fields)
            EXPECT_EQ(field.stored(read, runner), field.expected) << field.page << " " << field.control;
    }

    TempDir dir_;
    std::unique_ptr<CVelixApp> app_;
    QStringList messages;

private:
    std::unique_ptr<VelixSettings> savedSettings_;
    EditorOptions savedEditor_;
    QStringList savedRunner_;
    QList<int32_t> savedFlags_;
    MonitorConnectionOptions savedMonitor_;
};

TEST_F(OptionsSheetTest, EveryFieldReachesItsOwnerAndTheSettingsFile) {
    CMainFrame& frame = Start("Velix");
    const QString compiler = Q(dir_.Path());
    QDir(compiler).mkpath(QStringLiteral("monitor"));
    const QString monitor = compiler + QStringLiteral("/monitor");
    const QList<FieldCase> fields = {
        {"General",
         IDC_OPT_RELOAD_PROJECT,
         Act::Click,
         {},
         [](const VelixSettings& s, const CToolRunner&) { return Number(s.workspace.reloadLastProject); },
         "0"},
        {"General",
         IDC_OPT_RELOAD_DOCUMENTS,
         Act::Click,
         {},
         [](const VelixSettings& s, const CToolRunner&) { return Number(s.workspace.reloadDocuments); },
         "0"},
        {"General",
         IDC_OPT_CLOSE_DOCUMENTS,
         Act::Click,
         {},
         [](const VelixSettings& s, const CToolRunner&) { return Number(s.workspace.closeDocuments); },
         "0"},
        {"General",
         IDC_OPT_TABBED_DOCUMENTS,
         Act::Click,
         {},
         [](const VelixSettings& s, const CToolRunner&) { return Number(s.documentTabMode); },
         "0"},
        {"General", IDC_OPT_RECENT_FILES, Act::Type, "9",
         [](const VelixSettings& s, const CToolRunner&) { return Number(s.workspace.recentFilesShown); }, "9"},
        {"General", IDC_OPT_RECENT_PROJECTS, Act::Type, "16",
         [](const VelixSettings& s, const CToolRunner&) { return Number(s.workspace.recentProjectsShown); }, "16"},
        {"Editor", IDC_OPT_TAB_SIZE, Act::Type, "24",
         [](const VelixSettings& s, const CToolRunner&) { return Number(s.editor.tabSize); }, "24"},
        {"Editor", IDC_OPT_COLOUR, Act::ChooseColour, "5:11",  // Bookmark, blue
         [](const VelixSettings& s, const CToolRunner&) { return Number(s.editor.colours[COLOUR_BOOKMARK]); },
         Number(0xFF0000)},
        {"Editor",
         IDC_OPT_NEVER_RELOAD,
         Act::Click,
         {},
         [](const VelixSettings& s, const CToolRunner&) { return Number(s.editor.externalChangeAnswer); },
         "2"},
        {"Editor", IDC_OPT_FONT_FACE, Act::EditText, "Velix Mono",
         [](const VelixSettings& s, const CToolRunner&) { return s.editor.fontFace; }, "Velix Mono"},
        {"Editor", IDC_OPT_FONT_SIZE, Act::EditText, "240",
         [](const VelixSettings& s, const CToolRunner&) { return Number(s.editor.fontSize); }, "240"},
        {"Build",
         IDC_OPT_PROMPT_SAVE,
         Act::Click,
         {},
         [](const VelixSettings&, const CToolRunner& r) { return Number(r.promptBeforeSaving); },
         "1"},
        {"Build",
         IDC_OPT_REBUILD_ON_CHANGE,
         Act::Click,
         {},
         [](const VelixSettings&, const CToolRunner& r) { return Number(r.rebuildOnSettingsChange); },
         "0"},
        {"Build",
         IDC_OPT_DETAILED_OUTPUT,
         Act::Click,
         {},
         [](const VelixSettings&, const CToolRunner& r) { return Number(r.detailedOutput); },
         "0"},
        {"Build", IDC_OPT_BEEP_SECONDS, Act::Type, "30",
         [](const VelixSettings&, const CToolRunner& r) { return Number(r.beepThreshold); }, "30"},
        {"Directories", IDC_OPT_COMPILER_DIR, Act::Type, compiler,
         [](const VelixSettings&, const CToolRunner& r) { return r.compilerDirectory; }, compiler},
        {"Directories", IDC_OPT_CONFIGURATOR_DIR, Act::Type, compiler,
         [](const VelixSettings&, const CToolRunner& r) { return r.configuratorDirectory; }, compiler},
        {"Directories", IDC_OPT_MONITOR_DIR, Act::Type, monitor,
         [](const VelixSettings& s, const CToolRunner&) { return s.monitor.monitorDirectory; }, monitor},
    };
    COptionsSheet sheet(true, &frame);
    sheet.show();
    for (const FieldCase& field : fields)
        Perform(sheet, field);
    EXPECT_TRUE(sheet.GetApplyButton()->isEnabled());
    ASSERT_TRUE(PressOk(sheet)) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.isEmpty());
    // The owners hold the values at once.
    EXPECT_EQ(frame.GetDocumentTabMode(), 0);
    EXPECT_EQ(GetEditorOptions().fontSize, 240);
    EXPECT_EQ(GetTabSize(), 24);
    EXPECT_EQ(GetToolRunner().beepThreshold, 30);
    EXPECT_EQ(GetMonitorConnection().Options().monitorDirectory, monitor);
    ExpectStored(frame, fields);
}

TEST_F(OptionsSheetTest, TheAnalysisModeAddsTheAnalyzerPageAndTheTracer) {
    CMainFrame& frame = Start("VelixAnalysis");
    const QString tracer = Q(dir_.Path());
    const QList<FieldCase> fields = {
        {"Performance Analyzer",
         IDC_OPT_JUMP_ALWAYS,
         Act::Click,
         {},
         [](const VelixSettings& s, const CToolRunner&) { return Number(s.analyzer.jumpInfoAnswer); },
         "2"},
        {"Directories", IDC_OPT_TRACER_DIR, Act::Type, tracer,
         [](const VelixSettings& s, const CToolRunner&) { return s.monitor.tracerDirectory; }, tracer},
    };
    COptionsSheet sheet(false, &frame);
    sheet.show();
    EXPECT_EQ(sheet.GetPageCount(), 5);
    for (const FieldCase& field : fields)
        Perform(sheet, field);
    ASSERT_TRUE(PressOk(sheet));
    ExpectStored(frame, fields);

    // The development mode has four pages and no tracer row.
    COptionsSheet development(true, &frame);
    development.show();
    EXPECT_EQ(development.GetPageCount(), 4);
    ASSERT_TRUE(ShowPage(development, QStringLiteral("Directories")));
    EXPECT_FALSE(FindControl(development.GetActivePage(), IDC_OPT_TRACER_DIR)->isVisible());
    EXPECT_TRUE(FindControl(development.GetActivePage(), IDC_OPT_MONITOR_DIR)->isVisible());
}

TEST_F(OptionsSheetTest, ValuesOutOfRangeAreRefusedAndNothingIsApplied) {
    CMainFrame& frame = Start("Velix");
    const QString missing = Q(dir_.File("no-such-folder"));
    struct BadCase {
        FieldCase field;
        QString message;
    };
    const auto none = [](const VelixSettings&, const CToolRunner&) { return QString(); };
    const QList<BadCase> cases = {
        {{"General", IDC_OPT_RECENT_FILES, Act::Type, "0", none, {}}, "Please enter an integer between 1 and 16."},
        {{"General", IDC_OPT_RECENT_PROJECTS, Act::Type, "17", none, {}}, "Please enter an integer between 1 and 16."},
        {{"Editor", IDC_OPT_TAB_SIZE, Act::Type, "25", none, {}}, "Please enter an integer between 1 and 24."},
        {{"Editor", IDC_OPT_FONT_SIZE, Act::EditText, "241", none, {}}, "Please enter an integer between 1 and 240."},
        {{"Editor", IDC_OPT_TAB_SIZE, Act::Type, "x", none, {}}, "Please enter an integer between 1 and 24."},
        {{"Build", IDC_OPT_BEEP_SECONDS, Act::Type, "-1", none, {}},
         "Please enter an integer between 0 and 2147483647."},
        {{"Directories", IDC_OPT_COMPILER_DIR, Act::Type, missing, none, {}},
         "The folder \"" + missing + "\" does not exist."},
    };
    for (const BadCase& bad : cases) {
        const OptionValues owners = OptionValues::FromOwners();
        COptionsSheet sheet(true, &frame);
        sheet.show();
        // A change the sheet could apply comes first, on the General page.
        Perform(sheet, {"General", IDC_OPT_TABBED_DOCUMENTS, Act::Click, {}, none, {}});
        Perform(sheet, bad.field);
        messages.clear();
        EXPECT_FALSE(PressOk(sheet)) << bad.message.toStdString();
        EXPECT_EQ(messages, QStringList{bad.message});
        // The page keeps the focus on the field.
        EXPECT_EQ(sheet.GetActivePage()->GetCaption(), QString::fromLatin1(bad.field.page));
        EXPECT_TRUE(sheet.isVisible());
        sheet.reject();
        const OptionValues after = OptionValues::FromOwners();
        EXPECT_EQ(after.documentTabMode, owners.documentTabMode);
        EXPECT_EQ(after.tabSize, owners.tabSize);
        EXPECT_EQ(after.compilerDirectory, owners.compilerDirectory);
        EXPECT_EQ(after.recentFilesShown, owners.recentFilesShown);
        EXPECT_EQ(frame.GetDocumentTabMode(), owners.documentTabMode);
    }
}

TEST_F(OptionsSheetTest, TheOpenViewsLearnWhatChanged) {
    CMainFrame& frame = Start("Velix");
    CChildFrame* window = frame.OpenDocument(Q(dir_.Write("a.hop", "MAIN PART a.\nEND PART.\n")));
    ASSERT_NE(window, nullptr);
    HintRecorder recorder;
    window->GetDocument().AddView(&recorder);
    struct HintCase {
        FieldCase change;
        std::vector<int> hints;
    };
    const auto none = [](const VelixSettings&, const CToolRunner&) { return QString(); };
    const QList<HintCase> cases = {
        // Only the Bookmark colour: the marks, not the colouring.
        {{"Editor", IDC_OPT_COLOUR, Act::ChooseColour, "5:12", none, {}}, {HINT_MARGIN}},
        {{"Editor", IDC_OPT_COLOUR, Act::ChooseColour, "6:12", none, {}}, {HINT_COLOURING}},
        {{"Editor", IDC_OPT_TAB_SIZE, Act::Type, "3", none, {}}, {HINT_TEXT_AND_MARKS}},
        {{"Editor", IDC_OPT_FONT_SIZE, Act::EditText, "11", none, {}}, {HINT_FONT}},
        {{"General", IDC_OPT_CLOSE_DOCUMENTS, Act::Click, {}, none, {}}, {}},
    };
    for (const HintCase& hint : cases) {
        recorder.hints.clear();
        COptionsSheet sheet(true, &frame);
        sheet.show();
        Perform(sheet, hint.change);
        ASSERT_TRUE(PressOk(sheet));
        EXPECT_EQ(std::vector<int>(recorder.hints.begin(), recorder.hints.end()), hint.hints)
            << hint.change.value.toStdString();
    }
    window->GetDocument().RemoveView(&recorder);
}

// The recent-file items of the menu bar, as "id text", top to bottom.
QStringList RecentFileItems(const QList<QMenu*>& menus) {
    QStringList items;
    for (QMenu* menu : menus) {
        for (QAction* action : menu->actions()) {
            if (action->menu())
                items += RecentFileItems({action->menu()});
            else if (const int id = CommandManager::CommandOf(action); id >= 32773 && id <= 32788)
                items << QStringLiteral("%1 %2").arg(id).arg(action->text());
        }
    }
    return items;
}

TEST_F(OptionsSheetTest, AnEmptyFaceKeepsTheFontAndTheRecentListsFollowTheirSizes) {
    CMainFrame& frame = Start("Velix");
    const QString face = GetEditorOptions().fontFace;
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        files.append(Q(dir_.Write("f" + std::to_string(i) + ".hop", "")));
        GetWorkspaceManager().AddRecentFile({files.last(), 3, -1});
    }
    const auto none = [](const VelixSettings&, const CToolRunner&) { return QString(); };
    COptionsSheet sheet(true, &frame);
    sheet.show();
    Perform(sheet, {"Editor", IDC_OPT_FONT_FACE, Act::EditText, "", none, {}});
    Perform(sheet, {"General", IDC_OPT_RECENT_FILES, Act::Type, "2", none, {}});
    ASSERT_TRUE(PressOk(sheet));
    EXPECT_EQ(GetEditorOptions().fontFace, face);
    EXPECT_EQ(RecentFileItems(frame.GetMenus()),
              (QStringList{QStringLiteral("32787 ") + files[5], QStringLiteral("32788 ") + files[4]}));
}

TEST(OptionsSheetFaces, OnlyFixedPitchFamiliesNotBegunByAListedOne) {
    const QStringList fixed = {QStringLiteral("Lucida Console"), QStringLiteral("Lucida"), QStringLiteral("@Mono"),
                               QStringLiteral("Courier New"), QStringLiteral("courier")};
    const QStringList families = fixed + QStringList{QStringLiteral("Arial")};
    EXPECT_EQ(ChooseFaceNames(families, [&fixed](const QString& family) { return fixed.contains(family); }),
              (QStringList{QStringLiteral("Lucida Console"), QStringLiteral("Courier New")}));
}

}  // namespace
