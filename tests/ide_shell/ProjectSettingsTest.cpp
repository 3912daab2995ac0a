// Project/Settings and Project/Configurations in the main window, offscreen:
// each page's fields reach the project file, the target decides what the
// pages offer, values out of range are refused with nothing saved, changes
// mark what must be built again, the analysis pages check their intervals
// (also in a sheet of their own), and the configurations dialog adds,
// copies, removes and activates configurations.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

#include "QtText.h"
#include "ShellTestSupport.h"
#include "TempDir.h"
#include "platform/UserPrompts.h"
#include "platform/views/CommandManager.h"
#include "platform/views/DialogControls.h"
#include "platform/views/LinesListCtrl.h"
#include "project/ProjectFile.h"
#include "project/ProjectManager.h"
#include "project/ToolRunner.h"
#include "project/views/ConfigurationsDialog.h"
#include "project/views/PrjSettingsSheet.h"
#include "shell/MainFrame.h"
#include "shell/VelixApp.h"

namespace {

// How a test changes a control of a page.
enum class PageAct { Click, Type, Choose, Uncheck };

// The page caption is needed beside the control id because ids repeat between pages: IDC_PRJ_EXTRA
// is both a compiler and a configurator field, and IDC_PRJ_TASK_NAME is on both analyzer pages. A
// Click leaves the value unread.
struct Change {
    const char* page;
    int control;
    PageAct act;
    QString value;  // typed text, the chosen item's text, or the list row to uncheck
};

// One field: the change, then the configuration as the project file holds
// it afterwards.
struct PageFieldCase {
    // A null `stored` performs the change without a check of its own. It serves changes that show
    // only together with a later one, such as the two unchecked warnings that end up in a single
    // mask.
    Change change;
    std::function<QString(const CPrjConfiguration&)> stored;
    QString expected;
};

// Runs the real program object on a project in a temporary directory. A test calls Start() first,
// then opens a sheet with OpenSheet(), drives it with Perform() and PressOk(), and compares the
// file through Stored() or ProjectBytes(). Message boxes never need an answer from the test: their
// texts collect in `messages`.
class ProjectSettingsTest : public ::testing::Test {
protected:
    // The job kind, the project and the message handler are global state that would leak into the
    // next test. The handler also captures this fixture, so it has to be dropped before the
    // fixture is gone, yet it stays until the project is closed so that a message from closing is
    // still answered. The working directory is restored here because dir_, a member, is destroyed
    // only after this body.
    ~ProjectSettingsTest() override {
        GetToolRunner().SetJobKind(kJobIdle);
        GetProjectManager().CloseProject();
        SetMessageBoxHandler({});
        app_.reset();
        QDir::setCurrent(oldCurrent_);
    }

    // The program under its name, with a new project "model.prn" holding one
    // source; the settings sheet that New Project shows is closed unchanged.
    void Start(const char* name) {
        // Comes before the CVelixApp object, which is built on an application that must already
        // exist.
        EnsureApplication();
        app_ = std::make_unique<CVelixApp>(QString::fromLatin1(name));
        int exitCode = -1;
        // A fatal assertion leaves only the function it stands in, so a failure here ends Start()
        // while the calling test goes on.
        ASSERT_TRUE(app_->InitInstance({QString::fromLatin1(name), QStringLiteral("-n")}, exitCode));
        QApplication::processEvents();
        frame_ = app_->GetMainFrame();
        // Records the text and answers OK, so a refusal can be compared word for word and no box
        // waits for a user.
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            messages.append(text);
            return IDOK;
        });
        CProjectManager& manager = GetProjectManager();
        // Stands in for the file dialog: New Project gets the path in the temporary directory
        // whatever it asks for.
        manager.GetHooks().chooseFiles = [this](const FileChoice&) { return QStringList{ProjectPath()}; };
        QString shownTitle;
        // Has to be set up before the command runs, because Execute() returns only after the modal
        // sheet has closed. Rejecting the sheet leaves the new configuration with its defaults,
        // which the tests build on.
        WhenModalShown([&shownTitle](QWidget* sheet) {
            shownTitle = sheet->windowTitle();
            static_cast<QDialog*>(sheet)->reject();
        });
        ASSERT_TRUE(GetCommandManager().Execute(32870, frame_));
        ASSERT_TRUE(manager.IsProjectOpen());
        EXPECT_EQ(shownTitle, QStringLiteral("Project Settings - Configuration 'Debug'"));
        // Added to the project as an entry after the project's own entry 0; the rebuild test looks
        // it up by this path.
        ASSERT_TRUE(manager.AddFile(Q(dir_.Write("a.hop", "MAIN PART a\nEND\n")), false));
    }

    QString ProjectPath() const { return Q(dir_.File("model.prn")); }
    // A file that cannot be opened gives an empty array, which is why the tests that compare bytes
    // first assert that SaveProject() succeeded.
    QByteArray ProjectBytes() const {
        QFile file(ProjectPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The configurations as the project file holds them.
    QList<CPrjConfiguration> Stored() const {
        // Reads into a fresh project instead of the manager's, so a value that only reached memory
        // cannot pass for a saved one. Callers often take value(0), which yields a default
        // configuration if the list is empty, so a failed read shows as wrong values and not as a
        // crash.
        CProject read;
        read.CreateNew(ProjectPath());
        QString error;
        EXPECT_TRUE(ReadProjectFile(read, ProjectPath(), error)) << error.toStdString();
        return read.Configurations();
    }

    // Shows the sheet without running it modally, so the test keeps control between the steps.
    // Development mode gives four pages, otherwise there are the three analysis pages. The sheet
    // works on the active configuration, so a test that prepares values there must do it before
    // this call.
    std::unique_ptr<CPrjSettingsSheet> OpenSheet(bool developmentMode = true) {
        PrjSettingsContext context;
        context.developmentMode = developmentMode;
        auto sheet = std::make_unique<CPrjSettingsSheet>(context, frame_);
        sheet->SetConfiguration(&GetProjectManager().GetActiveConfiguration());
        sheet->show();
        return sheet;
    }

    // False has two causes: no page has the caption, or the current page refuses to be left. The
    // tests for refused values rely on the second, asking for a page known to exist.
    static bool ShowPage(CPropertySheet& sheet, const QString& caption) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            if (sheet.GetPage(i)->GetCaption() == caption)
                return sheet.SetActivePage(i);
        }
        return false;
    }
    // Searches the active page only, which settles ids that several pages share. The page must
    // therefore be shown first.
    static QWidget* Control(CPropertySheet& sheet, int id) { return FindControl(sheet.GetActivePage(), id); }

    // Acts as a user would, through clicks, keys and the signals they cause, so the page's own
    // change handling runs. The control must be enabled, which makes the order of changes matter:
    // a target that enables a field has to be chosen before the field is touched.
    static void Perform(CPropertySheet& sheet, const Change& change) {
        ASSERT_TRUE(ShowPage(sheet, QString::fromLatin1(change.page))) << change.page;
        // Lets the newly shown page finish its layout, since the clicks below are placed by the
        // control's size.
        QApplication::processEvents();
        QWidget* control = Control(sheet, change.control);
        ASSERT_NE(control, nullptr) << change.control;
        ASSERT_TRUE(control->isEnabled()) << change.control;
        switch (change.act) {
        // Aims 6 pixels from the left edge, on the box or radio mark. The middle of a control much
        // wider than its text could miss the part that reacts to a click.
        case PageAct::Click: QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2)); break;
        // Selecting all first makes the typed text replace the old one. An empty value needs the
        // Delete key, because keyClicks() with no characters would send nothing and leave the old
        // text. Keys are used rather than setText(), which does not emit textEdited.
        case PageAct::Type: {
            auto* edit = qobject_cast<QLineEdit*>(control);
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            if (change.value.isEmpty())
                QTest::keyClick(edit, Qt::Key_Delete);
            else
                QTest::keyClicks(edit, change.value);
            break;
        }
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user,
        // so the signal is sent by hand. An item that is not offered gives index -1 and fails
        // here.
        case PageAct::Choose: {
            auto* combo = qobject_cast<QComboBox*>(control);
            ASSERT_NE(combo, nullptr);
            const int index = combo->findText(change.value);
            ASSERT_GE(index, 0) << change.value.toStdString();
            combo->setCurrentIndex(index);
            Q_EMIT combo->activated(index);
            break;
        }
        // The click toggles the check mark, so the row must start out checked; the expectation at
        // the end catches one that did not.
        case PageAct::Uncheck: {
            auto* list = qobject_cast<CLinesListCtrl*>(control);
            ASSERT_NE(list, nullptr);
            const int row = change.value.toInt();
            // visualRect() is in viewport coordinates and a row scrolled out of view could not be
            // hit, so the row is brought into view before its rectangle is taken.
            list->scrollTo(list->Model()->index(row, 0));
            const QRect cell = list->visualRect(list->Model()->index(row, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 8, cell.center().y()));
            EXPECT_EQ(list->GetCheck(row), LL_UNCHECKED) << row;
            break;
        }
        }
    }

    // True only if the sheet has both closed and been accepted. A refused value leaves it visible,
    // and a disabled OK button ignores the click, so both give false.
    static bool PressOk(CPropertySheet& sheet) {
        QTest::mouseClick(sheet.GetOkButton(), Qt::LeftButton);
        return !sheet.isVisible() && sheet.result() == QDialog::Accepted;
    }

    TempDir dir_;
    // Taken when the fixture is built, before Start() runs the program, so it holds the directory
    // the test process began in.
    QString oldCurrent_ = QDir::currentPath();
    std::unique_ptr<CVelixApp> app_;
    CMainFrame* frame_ = nullptr;
    // Grows until a test clears it. Tests clear it just before the step they check, so comparing
    // the whole list also proves that no further message appeared.
    QStringList messages;
};

// All changes go into one sheet and are saved by one OK, so a field that overwrites another is
// noticed. The target comes first in the table: under the default target the debug information and
// local debugging boxes are disabled, and Perform() would fail on them.
TEST_F(ProjectSettingsTest, EveryFieldOfTheDevelopmentPagesReachesTheProjectFile) {
    Start("Velix");
    const QList<PageFieldCase> fields = {
        // An MPI target keeps debug information: the box is offered again.
        {{"General", IDC_PRJ_TARGET, PageAct::Choose, "C MPI"},
         [](const CPrjConfiguration& c) { return Number(c.target); },
         Number(kProjectTargetCMPI)},
        {{"General", IDC_PRJ_RUSSIAN, PageAct::Click, {}},
         [](const CPrjConfiguration& c) { return Number(c.messagesLanguage); },
         "1"},
        {{"General", IDC_PRJ_DEBUG_INFO, PageAct::Click, {}},
         [](const CPrjConfiguration& c) { return Number(c.debugInfo); },
         "1"},
        {{"General", IDC_PRJ_OUTPUT_PATH, PageAct::Type, "out/mpi"},
         [](const CPrjConfiguration& c) { return c.outputPath; },
         "out/mpi"},
        {{"Compiler options", IDC_PRJ_USE_ALLOCATABLE, PageAct::Click, {}},
         [](const CPrjConfiguration& c) { return Number(c.dynamicAllocation); },
         "1"},
        {{"Compiler options", IDC_PRJ_EXTRA, PageAct::Type, "-x"},
         [](const CPrjConfiguration& c) { return c.compilerExtra; },
         "-x"},
        {{"Configurator options", IDC_PRJ_IDENTIFIER, PageAct::Type, "NX"},
         [](const CPrjConfiguration& c) { return c.identifier; },
         "NX"},
        {{"Configurator options", IDC_PRJ_OUTPUT_NAME, PageAct::Type, "run"},
         [](const CPrjConfiguration& c) { return c.outputName; },
         "run"},
        {{"Configurator options", IDC_PRJ_ERRORS_AS_WARNINGS, PageAct::Click, {}},
         [](const CPrjConfiguration& c) { return Number(c.errorsAsWarnings); },
         "1"},
        {{"Configurator options", IDC_PRJ_NO_INCLUDE, PageAct::Click, {}},
         [](const CPrjConfiguration& c) { return Number(c.noIncludeFiles); },
         "1"},
        {{"Configurator options", IDC_PRJ_PRINT_DETAILS, PageAct::Click, {}},
         [](const CPrjConfiguration& c) { return Number(c.printDetails); },
         "1"},
        {{"Configurator options", IDC_PRJ_NO_CONFIGURATOR_DEBUG, PageAct::Click, {}},
         [](const CPrjConfiguration& c) { return Number(c.noConfiguratorDebug); },
         "1"},
        {{"Configurator options", IDC_PRJ_EXTRA, PageAct::Type, "/q"},
         [](const CPrjConfiguration& c) { return c.configuratorExtra; },
         "/q"},
        {{"Configurator options", IDC_PRJ_WARNINGS, PageAct::Uncheck, "0"}, nullptr, {}},
        {{"Configurator options", IDC_PRJ_WARNINGS, PageAct::Uncheck, "12"},
         [](const CPrjConfiguration& c) { return Number(c.warningsMask); },
         "4097"},
        {{"Debug", IDC_PRJ_LOCAL, PageAct::Click, {}},
         [](const CPrjConfiguration& c) { return Number(c.localDebugging); },
         "1"},
        {{"Debug", IDC_PRJ_EXECUTABLE, PageAct::Type, "bin/run"},
         [](const CPrjConfiguration& c) { return c.debugExecutable; },
         "bin/run"},
        {{"Debug", IDC_PRJ_ARGUMENTS, PageAct::Type, "-np 4"},
         [](const CPrjConfiguration& c) { return c.monitorExtra; },
         "-np 4"},
        {{"Debug", IDC_PRJ_PORT, PageAct::Type, "2000"},
         [](const CPrjConfiguration& c) { return Number(c.localPort); },
         "2000"},
    };
    const auto sheet = OpenSheet();
    EXPECT_EQ(sheet->GetPageCount(), 4);
    // Filling the pages from the configuration must not count as a change.
    EXPECT_FALSE(sheet->GetApplyButton()->isEnabled());
    for (const PageFieldCase& field : fields)
        Perform(*sheet, field.change);
    EXPECT_TRUE(sheet->GetApplyButton()->isEnabled());

    // The read-only texts follow every change.
    ASSERT_TRUE(ShowPage(*sheet, QStringLiteral("Compiler options")));
    // The text combines fields of two pages: target and debug information from General, allocation
    // and extra text from this one. The typed extra options come last.
    EXPECT_EQ(static_cast<QLineEdit*>(Control(*sheet, IDC_PRJ_COMPILER_TEXT))->text(),
              QStringLiteral("-t CMPI -dyn-alloc -debug -x"));
    ASSERT_TRUE(ShowPage(*sheet, QStringLiteral("Configurator options")));
    // The mask has one bit for each unchecked row: rows 0 and 12 give 1 + 4096 = 4097. The
    // expected text begins with a blank, and the extra options again close it.
    EXPECT_EQ(static_cast<QLineEdit*>(Control(*sheet, IDC_PRJ_CONFIGURATOR_TEXT))->text(),
              QStringLiteral(" /rus /dtl /err /incl /nodebug /dwr=4097 /d=NX /p=run /q"));

    // The collected messages are printed on failure, since they say which value was refused.
    ASSERT_TRUE(PressOk(*sheet)) << messages.join('|').toStdString();
    EXPECT_TRUE(messages.isEmpty());
    const CPrjConfiguration stored = Stored().value(0);
    EXPECT_EQ(stored.name, QStringLiteral("Debug"));
    // The checks run over the same table that drove the changes, against a single read of the
    // file. The entry for warning row 0 has no getter and is covered by the mask of the entry
    // after it.
    for (const PageFieldCase& field : fields) {
        if (field.stored) {
            EXPECT_EQ(field.stored(stored), field.expected) << field.change.page << " " << field.change.control;
        }
    }
    // Memory and file must agree on the whole configuration, not just on the fields the table
    // names.
    EXPECT_TRUE(GetProjectManager().GetActiveConfiguration() == stored);
}

// One sheet is taken through several targets, then a second one opens on a target missing from the
// list. Both the enabled state and the stored result are checked, as a disabled box could still be
// written.
TEST_F(ProjectSettingsTest, TheTargetDecidesWhatThePagesOffer) {
    Start("Velix");
    // A reference to the object the sheets write to, so the later assignment through it is what
    // the second sheet shows.
    CPrjConfiguration& active = GetProjectManager().GetActiveConfiguration();

    // Exactly the targets the compiler builds, in the page's order.
    auto sheet = OpenSheet();
    // Found while General, the first page, is still the active one, because Control() looks
    // nowhere else.
    auto* target = static_cast<QComboBox*>(Control(*sheet, IDC_PRJ_TARGET));
    QStringList offered;
    for (int i = 0; i < target->count(); ++i)
        offered << target->itemText(i);
    // Compares order as well as content, so a target added to the page or moved there has to be
    // changed here too.
    EXPECT_EQ(offered, (QStringList{"Fortran MPI", "Fortran 77", "C", "C MPI", "Fortran OpenMP", "C OpenMP", "CUDA"}));
    // The default target (C OpenMP) keeps no debug information, whatever the
    // new Debug configuration holds: the box shows what applying stores.
    auto* debugInfo = static_cast<QCheckBox*>(Control(*sheet, IDC_PRJ_DEBUG_INFO));
    EXPECT_EQ(target->currentText(), QStringLiteral("C OpenMP"));
    EXPECT_FALSE(debugInfo->isEnabled());
    EXPECT_FALSE(debugInfo->isChecked());
    // The box may differ from what the configuration holds, but showing it that way is not a
    // change by the user.
    EXPECT_FALSE(sheet->GetApplyButton()->isEnabled());
    Perform(*sheet, {"General", IDC_PRJ_TARGET, PageAct::Choose, "C MPI"});
    Perform(*sheet, {"General", IDC_PRJ_DEBUG_INFO, PageAct::Click, {}});
    // From here the tick is followed through two more targets: Fortran MPI keeps it, while C
    // OpenMP clears and disables the box.
    EXPECT_TRUE(debugInfo->isChecked());
    Perform(*sheet, {"General", IDC_PRJ_TARGET, PageAct::Choose, "Fortran MPI"});
    EXPECT_TRUE(debugInfo->isChecked()) << "an MPI target keeps it";
    Perform(*sheet, {"General", IDC_PRJ_TARGET, PageAct::Choose, "C OpenMP"});
    EXPECT_FALSE(debugInfo->isChecked());
    EXPECT_FALSE(debugInfo->isEnabled());
    // Threads per block and local debugging belong to CUDA and MPI.
    ASSERT_TRUE(ShowPage(*sheet, QStringLiteral("Compiler options")));
    // The target is C OpenMP again at this point, so these fields must be off although the sheet
    // has passed through MPI targets.
    EXPECT_FALSE(Control(*sheet, IDC_PRJ_THREADS)->isEnabled());
    ASSERT_TRUE(ShowPage(*sheet, QStringLiteral("Debug")));
    EXPECT_FALSE(Control(*sheet, IDC_PRJ_LOCAL)->isEnabled());
    EXPECT_FALSE(Control(*sheet, IDC_PRJ_EXECUTABLE)->isEnabled());
    Perform(*sheet, {"General", IDC_PRJ_TARGET, PageAct::Choose, "CUDA"});
    Perform(*sheet, {"Compiler options", IDC_PRJ_THREADS, PageAct::Type, "128"});
    // No -debug appears: the tick was cleared when the target went to C OpenMP, and choosing CUDA
    // does not bring it back.
    EXPECT_EQ(static_cast<QLineEdit*>(Control(*sheet, IDC_PRJ_COMPILER_TEXT))->text(),
              QStringLiteral("-t CCUDA -threads 128"));
    // An empty output name is stored as "velix".
    Perform(*sheet, {"Configurator options", IDC_PRJ_OUTPUT_NAME, PageAct::Type, {}});
    ASSERT_TRUE(PressOk(*sheet));
    EXPECT_EQ(Stored().value(0).target, int(kProjectTargetCCUDA));
    EXPECT_EQ(Stored().value(0).threadsPerBlock, 128);
    EXPECT_EQ(Stored().value(0).outputName, QStringLiteral("velix"));

    // A target the page does not offer (from a project file) shows as the
    // first item and stays until another is chosen.
    active.target = kProjectTargetFPVM;
    // The new sheet is built before the assignment destroys the old one, so pointers taken from
    // the first sheet, such as `target` and `debugInfo`, must not be used after this line.
    sheet = OpenSheet();
    EXPECT_EQ(static_cast<QComboBox*>(Control(*sheet, IDC_PRJ_TARGET))->currentText(), QStringLiteral("Fortran MPI"));
    // Another field is changed so that OK has something to store. The new path in the file proves
    // that the save took place, and the old target beside it that the box shown as Fortran MPI was
    // not written back.
    Perform(*sheet, {"General", IDC_PRJ_OUTPUT_PATH, PageAct::Type, "out"});
    ASSERT_TRUE(PressOk(*sheet));
    EXPECT_EQ(Stored().value(0).target, int(kProjectTargetFPVM));
    EXPECT_EQ(Stored().value(0).outputPath, QStringLiteral("out"));
}

// Each case puts a valid change on one page and a bad value on another, then expects the whole
// sheet to be refused: neither the file nor the configuration in memory may take the valid half.
TEST_F(ProjectSettingsTest, ValuesOutOfRangeAreRefusedAndNothingIsSaved) {
    Start("Velix");
    // An MPI target with local debugging on makes the port field editable. Zero threads passes the
    // CUDA check, so a refusal can only come from the value the case types.
    GetProjectManager().GetActiveConfiguration().target = kProjectTargetCMPI;
    GetProjectManager().GetActiveConfiguration().localDebugging = 1;
    GetProjectManager().GetActiveConfiguration().threadsPerBlock = 0;
    // The target is part of the case because it decides whether the field can be typed into: CUDA
    // for the threads, C MPI for the port.
    struct BadCase {
        QString target;
        Change change;
        QString message;
    };
    // The values sit just outside the limits: 1000001 against 1000000, and 32768 against 32767.
    // Text that is no number gets the same message as a number out of range. Since 1000001 is no
    // power of two either, its message also shows that the range is checked first.
    const QList<BadCase> cases = {
        {"CUDA",
         {"Compiler options", IDC_PRJ_THREADS, PageAct::Type, "-5"},
         "Please enter an integer between 0 and 1000000."},
        {"CUDA",
         {"Compiler options", IDC_PRJ_THREADS, PageAct::Type, "1000001"},
         "Please enter an integer between 0 and 1000000."},
        {"C MPI", {"Debug", IDC_PRJ_PORT, PageAct::Type, "32768"}, "Please enter an integer between 0 and 32767."},
        {"C MPI", {"Debug", IDC_PRJ_PORT, PageAct::Type, "port"}, "Please enter an integer between 0 and 32767."},
    };
    // Writes the values set in memory above, so `before` already contains them and any later
    // difference comes from a sheet.
    ASSERT_TRUE(GetProjectManager().SaveProject());
    const QByteArray before = ProjectBytes();
    for (const BadCase& bad : cases) {
        auto sheet = OpenSheet();
        // A change the sheet could apply comes first, on another page.
        Perform(*sheet, {"General", IDC_PRJ_TARGET, PageAct::Choose, bad.target});
        Perform(*sheet, bad.change);
        messages.clear();
        // Exactly one message is expected, and the sheet must stay open on the page with the bad
        // field.
        EXPECT_FALSE(PressOk(*sheet)) << bad.message.toStdString();
        EXPECT_EQ(messages, QStringList{bad.message});
        EXPECT_EQ(sheet->GetActivePage()->GetCaption(), QString::fromLatin1(bad.change.page));
        // Leaving the page is refused as well.
        messages.clear();
        // The target page exists, so false here means that the current page would not let go, with
        // the same message as for OK.
        EXPECT_FALSE(ShowPage(*sheet, QStringLiteral("General")));
        EXPECT_EQ(messages, QStringList{bad.message});
        sheet->reject();
        EXPECT_EQ(ProjectBytes(), before) << bad.message.toStdString();
        // In the CUDA cases the sheet had another target chosen, so this shows that the choice
        // stayed inside the sheet.
        EXPECT_EQ(GetProjectManager().GetActiveConfiguration().target, int(kProjectTargetCMPI));
    }
}

// A CUDA block's threads are a power of two up to 1024, as the compiler
// takes them: another number is refused in the sheet, whether typed on the
// page or left there from before the target became a CUDA one; 0 leaves the
// choice to the compiler.
TEST_F(ProjectSettingsTest, ACudaTargetTakesThreadsPerBlockThatArePowersOfTwo) {
    Start("Velix");
    CPrjConfiguration& active = GetProjectManager().GetActiveConfiguration();
    active.target = kProjectTargetCMPI;
    active.threadsPerBlock = 0;
    ASSERT_TRUE(GetProjectManager().SaveProject());
    const QString refused = QStringLiteral("The number of threads per block must be a power of two, at most 1024.");
    // The refused values fail for different reasons: 2048 is a power of two but above 1024, while
    // 100 and 3 are not powers of two. 1000000 is the largest number the plain range check lets
    // through, so it must be stopped by this rule. Among the accepted ones, 1 is the zeroth power
    // of two and 1024 the limit itself.
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {{"100", false}, {"3", false},  {"2048", false}, {"1000000", false},
                 {"1024", true}, {"128", true}, {"1", true},     {"0", true}};
    // The refused values come first and are rejected, so those sheets all start from C MPI with 0
    // threads. After the first accepted value the stored target is CUDA, and choosing it again is
    // harmless.
    for (const auto& c : cases) {
        auto sheet = OpenSheet();
        Perform(*sheet, {"General", IDC_PRJ_TARGET, PageAct::Choose, "CUDA"});
        Perform(*sheet, {"Compiler options", IDC_PRJ_THREADS, PageAct::Type, QString::fromLatin1(c.typed)});
        messages.clear();
        EXPECT_EQ(PressOk(*sheet), c.taken) << c.typed;
        EXPECT_EQ(messages, c.taken ? QStringList() : QStringList{refused}) << c.typed;
        // A refused sheet is closed by reject(), so its value does not reach the configuration the
        // next sheet opens on.
        if (!c.taken) {
            EXPECT_FALSE(ShowPage(*sheet, QStringLiteral("General"))) << c.typed << ": the page keeps the field";
            sheet->reject();
            continue;
        }
        EXPECT_EQ(Stored()[0].threadsPerBlock, QString::fromLatin1(c.typed).toInt());
    }

    // A count a C target kept: the sheet says so when the target turns to
    // CUDA, on the page of the count.
    active.target = kProjectTargetCMPI;
    // 96 is 64 + 32, so it is no power of two, but it lies within the plain range. Only the rule
    // for CUDA can refuse it.
    active.threadsPerBlock = 96;
    auto sheet = OpenSheet();
    Perform(*sheet, {"General", IDC_PRJ_TARGET, PageAct::Choose, "CUDA"});
    messages.clear();
    // The test never opens the page of the count, so the sheet must check pages the user did not
    // visit and bring the failing one forward, as the caption below shows.
    EXPECT_FALSE(PressOk(*sheet));
    EXPECT_EQ(messages, QStringList{refused});
    EXPECT_EQ(sheet->GetActivePage()->GetCaption(), QStringLiteral("Compiler options"));
    sheet->reject();
}

// A port above 32767 read from the project file is kept through the sheet.
TEST_F(ProjectSettingsTest, APortReadFromTheProjectFileIsKeptThroughTheSheet) {
    Start("Velix");
    // Above the 32767 that the port field accepts when typed. It is set in memory, in place of
    // reading a file that holds it, and nothing in the sheet is touched before OK.
    GetProjectManager().GetActiveConfiguration().localPort = 40000;
    auto sheet = OpenSheet();
    messages.clear();
    EXPECT_TRUE(PressOk(*sheet));
    EXPECT_EQ(messages, QStringList());
    EXPECT_EQ(GetProjectManager().GetActiveConfiguration().localPort, 40000);
}

// Entry 0 is the project itself, and its flag stands for configuring; the source has a flag of its
// own. The three cases cover a change that marks both, one that marks only the project, and one
// that marks neither.
TEST_F(ProjectSettingsTest, AChangeMarksWhatMustBeBuiltAgain) {
    Start("Velix");
    CProject& project = GetProjectManager().Project();
    const auto clearFlags = [&project] {
        for (int i = 0; i < project.GetEntryCount(); ++i)
            project.SetRebuildFlag(i, 0);
    };
    const auto flags = [&project] {
        QList<int> all;
        for (int i = 0; i < project.GetEntryCount(); ++i)
            all.append(project.GetRebuildFlag(i));
        return all;
    };
    const int source = project.FindEntry(Q(dir_.File("a.hop")));
    // Index 0 belongs to the project, so a source that was found has a higher index.
    ASSERT_GT(source, 0);
    struct FlagCase {
        Change change;
        bool sources;  // every entry marked, or only the project's configuring
        bool configure;
    };
    const QList<FlagCase> cases = {
        {{"General", IDC_PRJ_TARGET, PageAct::Choose, "Fortran 77"}, true, true},
        {{"Configurator options", IDC_PRJ_OUTPUT_NAME, PageAct::Type, "other"}, false, true},
        {{"General", IDC_PRJ_OUTPUT_PATH, PageAct::Type, "out"}, false, false},
    };
    // Each sheet opens on the configuration the case before it left: the output path, for
    // instance, is changed while the target is already Fortran 77.
    for (const FlagCase& c : cases) {
        // Without this, flags set by an earlier case would still be 1 and a case that must mark
        // nothing would fail.
        clearFlags();
        auto sheet = OpenSheet();
        Perform(*sheet, c.change);
        ASSERT_TRUE(PressOk(*sheet));
        EXPECT_EQ(project.GetRebuildFlag(source), c.sources ? 1 : 0) << c.change.control;
        EXPECT_EQ(project.GetRebuildFlag(0), c.configure ? 1 : 0) << c.change.control;
    }
    // OK with nothing changed marks nothing.
    clearFlags();
    auto sheet = OpenSheet();
    ASSERT_TRUE(PressOk(*sheet));
    // Compares the flags of all entries with a list of zeros of the same length, so a mark on any
    // entry is found.
    EXPECT_EQ(flags(), QList<int>(project.GetEntryCount(), 0));
}

TEST_F(ProjectSettingsTest, NothingIsAppliedWhileAJobRuns) {
    Start("Velix");
    ASSERT_TRUE(GetProjectManager().SaveProject());
    const QByteArray before = ProjectBytes();
    // Only the job kind is set and no tool is started; the fixture's destructor returns it to
    // idle.
    GetToolRunner().SetJobKind(kJobCompile);
    // Alt+F7's command shows the sheet, whose OK is off.
    bool okEnabled = true;
    bool applyEnabled = true;
    // Runs inside the command's modal loop. An assertion that fails in it leaves only the
    // callback, not the test.
    WhenModalShown([&](QWidget* shown) {
        auto* sheet = qobject_cast<CPrjSettingsSheet*>(shown);
        ASSERT_NE(sheet, nullptr);
        // Gives the sheet a change to apply, so a disabled Apply button is due to the job and not
        // to an untouched sheet.
        Perform(*sheet, {"General", IDC_PRJ_OUTPUT_PATH, PageAct::Type, "elsewhere"});
        okEnabled = sheet->GetOkButton()->isEnabled();
        applyEnabled = sheet->GetApplyButton()->isEnabled();
        // Calling accept() goes past the disabled button, so the unchanged file and path below
        // show that the sheet itself declines too. If it stays open it must be rejected, or
        // Execute() would never return.
        sheet->accept();
        if (sheet->isVisible())
            sheet->reject();
    });
    ASSERT_TRUE(GetCommandManager().Execute(32874, frame_));
    EXPECT_FALSE(okEnabled);
    EXPECT_FALSE(applyEnabled);
    EXPECT_EQ(ProjectBytes(), before);
    EXPECT_NE(GetProjectManager().GetActiveConfiguration().outputPath, QStringLiteral("elsewhere"));
}

// The intervals page checks its rows when it is left, so each case fills the list and then asks
// for another page. The last case must be one that is accepted, because its rows are what the
// second half saves and reads back.
TEST_F(ProjectSettingsTest, TheAnalysisPagesCheckTheirIntervals) {
    Start("VelixAnalysis");
    auto sheet = OpenSheet(false);
    ASSERT_EQ(sheet->GetPageCount(), 3);
    CPrjAnalyzerInterval* page = sheet->GetIntervalsPage();
    CLinesListCtrl* list = page->GetList();
    // Rows typed into the empty last row, each [file, first, last, in use].
    struct Row {
        int first;
        int last;
        bool inUse;
    };
    struct IntervalCase {
        QList<Row> rows;
        QString message;  // empty: accepted
    };
    const QList<IntervalCase> cases = {
        {{{12, 12, true}}, {}},
        {{{12, 11, true}}, "First line must be less or equal than last line."},
        {{{10, 20, true}, {15, 30, true}}, "Two intervals partially overlapped: at lines 1 and 2."},
        {{{10, 20, true}, {10, 20, true}}, "Two intervals are equivalent: at lines 1 and 2."},
        {{{10, 20, true}, {15, 30, false}}, {}},
    };
    for (const IntervalCase& c : cases) {
        // The intervals are kept in the analysis page's settings, so they are emptied there and
        // Load() then rebuilds the list. This also removes the rows of a refused case, which would
        // otherwise still block leaving the page.
        sheet->GetAnalysisPage()->Settings().intervals.clear();
        ASSERT_TRUE(ShowPage(*sheet, QStringLiteral("Analyzer Intervals")));
        page->Load();
        for (const Row& row : c.rows) {
            // The list keeps an empty row at its end. Its index is taken before typing, since
            // filling it makes a new empty row follow.
            const int at = list->GetItemCount() - 1;
            page->EditCell(at, 0);
            ASSERT_NE(list->GetActiveEdit(), nullptr);
            list->GetActiveEdit()->setText(QStringLiteral("a.hop"));
            list->EndEdit(false);
            // The editor is asked for again after each EditCell(), as ending an edit finishes the
            // previous one.
            for (int column : {1, 2}) {
                page->EditCell(at, column);
                ASSERT_NE(list->GetActiveEdit(), nullptr);
                list->GetActiveEdit()->setText(Number(column == 1 ? row.first : row.last));
                list->EndEdit(false);
            }
            // A new row starts in use, so one click on the check mark of its first column turns it
            // off.
            if (!row.inUse) {
                const QRect cell = list->visualRect(list->Model()->index(at, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 8, cell.center().y()));
            }
        }
        messages.clear();
        const bool left = ShowPage(*sheet, QStringLiteral("Performance Analyzer options"));
        EXPECT_EQ(left, c.message.isEmpty()) << c.message.toStdString();
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // Ends an editor that may still be open after a refusal, so the next case starts with no
        // cell being edited.
        list->EndEdit(true);
    }
    // The accepted last case reaches the project file, as does an empty task
    // name refused first.
    Perform(*sheet, {"Performance Analyzer options", IDC_PRJ_TASK_NAME, PageAct::Type, {}});
    messages.clear();
    // An empty task name is typed without complaint and refused only at OK, so the same sheet can
    // go on once a name is entered.
    EXPECT_FALSE(PressOk(*sheet));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Please enter a task name")});
    Perform(*sheet, {"Performance Analyzer options", IDC_PRJ_TASK_NAME, PageAct::Type, "solver"});
    Perform(*sheet, {"Correctness Analyzer options", IDC_PRJ_TASK_NAME, PageAct::Type, "trace"});
    ASSERT_TRUE(PressOk(*sheet));
    // Taken as a copy, because the list returned by Stored() is a temporary.
    const AnalysisSettings stored = Stored().value(0).analysis;
    EXPECT_EQ(stored.taskName, QStringLiteral("solver"));
    EXPECT_EQ(stored.correctnessTask, QStringLiteral("trace"));
    // The interval out of use is saved as well, with `disabled` set; being out of use exempts it
    // from the overlap check but does not drop it.
    ASSERT_EQ(stored.intervals.size(), 2);
    EXPECT_EQ(stored.intervals[1].firstLine, 15);
    EXPECT_NE(stored.intervals[1].disabled, 0);
}

// Uses a plain CPropertySheet, so the steps that CPrjSettingsSheet would take are done by hand:
// copying the settings, adding the pages and loading them. OK must still write to the active
// configuration, but leave the project file alone.
TEST_F(ProjectSettingsTest, AnalysisPagesInASheetOfTheirOwnWorkOnTheActiveConfiguration) {
    Start("VelixAnalysis");
    ASSERT_TRUE(GetProjectManager().SaveProject());
    const QByteArray before = ProjectBytes();
    PrjSettingsContext context;
    context.developmentMode = false;
    CPropertySheet sheet(QStringLiteral("Analyzer"), frame_);
    auto* analysis = new CPrjAnalysis(nullptr, context);
    auto* correctness = new CPrjCorrectAnalys(nullptr, context);
    // Must come before Load(), which fills the controls from these settings.
    analysis->Settings() = GetProjectManager().GetActiveConfiguration().analysis;
    // With names supplied, the page offers a list of tasks in place of the text field, which is
    // why the field is expected to be hidden below.
    analysis->SetTaskNames({QStringLiteral("first"), QStringLiteral("second")});
    sheet.AddPage(analysis);
    // Gets the analysis page's own settings rather than a copy of the configuration, so both pages
    // work on one set of intervals.
    sheet.AddPage(new CPrjAnalyzerInterval(nullptr, context, analysis->Settings()));
    sheet.AddPage(correctness);
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        static_cast<CPrjSettingsPage*>(sheet.GetPage(i))->Load();
    sheet.show();
    // The monitor's tasks are offered; the task becomes the first of them.
    EXPECT_FALSE(Control(sheet, IDC_PRJ_TASK_NAME)->isVisible());
    Perform(sheet, {"Performance Analyzer options", IDC_PRJ_TASK_LIST, PageAct::Choose, "second"});
    Perform(sheet, {"Performance Analyzer options", IDC_PRJ_LEVEL, PageAct::Type, "3"});
    EXPECT_TRUE(sheet.GetApplyButton()->isEnabled());
    Perform(sheet, {"Correctness Analyzer options", IDC_PRJ_TASK_NAME, PageAct::Type, "trace"});
    ASSERT_TRUE(PressOk(sheet));
    // Read from the manager, since the sheet was never handed a configuration: the pages must have
    // found the active one themselves.
    const AnalysisSettings& active = GetProjectManager().GetActiveConfiguration().analysis;
    EXPECT_EQ(active.taskName, QStringLiteral("second"));
    EXPECT_EQ(active.level, 3);
    EXPECT_EQ(active.correctnessTask, QStringLiteral("trace"));
    EXPECT_EQ(ProjectBytes(), before) << "these pages do not save the project";
}

// ---- Configurations ----------------------------------------------------------

class ConfigurationsTest : public ProjectSettingsTest {
protected:
    static QStringList Names(const CPrjConfigurations& dialog) {
        QStringList names;
        for (int row = 0; row < dialog.GetList()->GetItemCount(); ++row)
            names << dialog.GetList()->GetItemText(row, 0);
        return names;
    }
    // Goes through the selection model and replaces any earlier selection with the whole row, so
    // the buttons act on exactly one configuration.
    static void SelectRow(CPrjConfigurations& dialog, int row) {
        dialog.GetList()->selectionModel()->select(dialog.GetList()->Model()->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The cast is unchecked, so the id must belong to a push button of the dialog.
    static QPushButton* Button(CPrjConfigurations& dialog, int id) {
        return static_cast<QPushButton*>(FindControl(&dialog, id));
    }
    // Add... with the names typed in turn; the last one is taken, the others
    // must be refused. Copies from the configuration named `source`.
    void Add(CPrjConfigurations& dialog, const QStringList& typed, const QString& source) {
        QStringList refused;
        // Registered before the click on Add..., which returns only when the inner dialog has
        // closed. That is also why the callback may hold references to locals of this function.
        WhenModalShown([&](QWidget* shown) {
            auto* add = qobject_cast<CAddConfigurDialog*>(shown);
            ASSERT_NE(add, nullptr);
            auto* combo = static_cast<QComboBox*>(FindControl(add, IDC_CONFIGURATION_SOURCE));
            combo->setCurrentIndex(combo->findText(source));
            auto* name = static_cast<QLineEdit*>(FindControl(add, IDC_CONFIGURATION_NAME));
            for (const QString& text : typed) {
                // Cleared for each name so that the recorded text contains only the message of
                // that attempt.
                messages.clear();
                name->setText(text);
                QTest::mouseClick(static_cast<QPushButton*>(FindControl(add, IDOK)), Qt::LeftButton);
                // A dialog that is still visible after OK has refused the name.
                if (add->isVisible())
                    refused << text + ": " + messages.join('|');
            }
            // If even the last name was refused, the dialog is closed here; otherwise the click
            // that opened it would not return.
            if (add->isVisible())
                add->reject();
        });
        QTest::mouseClick(Button(dialog, IDC_CONFIGURATION_ADD), Qt::LeftButton);
        // All names but the last are expected as refusals, in the order typed. With a single name
        // the list stays empty, so that name must be taken at once.
        QStringList expected;
        for (int i = 0; i + 1 < typed.size(); ++i)
            expected << typed[i] + ": Invalid name for a configuration";
        EXPECT_EQ(refused, expected);
    }
};

// The first dialog is cancelled and the second kept. Between the two the project must be
// unchanged, which shows that the dialog edits its own copy of the configurations.
TEST_F(ConfigurationsTest, AddCopyRemoveAndActivateReachTheProjectFileOnlyOnOk) {
    Start("Velix");
    CProject& project = GetProjectManager().Project();
    // Release gets values of its own so that a copy made from the wrong source can be told apart.
    // They are set before the dialog is built, because it copies the configurations.
    project.Configurations()[1].outputName = QStringLiteral("rel");
    project.Configurations()[1].target = kProjectTargetCMPI;

    CPrjConfigurations dialog(frame_);
    dialog.show();
    EXPECT_EQ(Names(dialog), (QStringList{"Debug", "Release"}));
    // Image 1 marks the active configuration and 0 the others.
    EXPECT_EQ(dialog.GetList()->GetItemImage(0), 1) << "the active one";
    EXPECT_EQ(dialog.GetList()->GetItemImage(1), 0);
    // An empty name, one that exists in another case, then one with blanks.
    Add(dialog, {"", "   ", "debug", "  MPI run  "}, QStringLiteral("Release"));
    // The blanks around the name are cut off while the one inside stays: "  MPI run  " becomes
    // "MPI run".
    ASSERT_EQ(Names(dialog), (QStringList{"Debug", "Release", "MPI run"}));
    // Refers into the dialog's list, so it is used only before the removals below.
    const CPrjConfiguration& added = dialog.GetConfigurations()[2];
    // The output path is the one value that follows the new name; the others checked here come
    // from the source.
    EXPECT_EQ(added.outputPath, QStringLiteral("MPI run"));
    EXPECT_EQ(added.outputName, QStringLiteral("rel"));
    EXPECT_EQ(added.target, int(kProjectTargetCMPI));
    EXPECT_EQ(added.debugExecutable, project.Configurations()[1].debugExecutable);
    EXPECT_EQ(project.Configurations().size(), 2) << "nothing reaches the project before OK";

    // Set Active by the button, then remove the active last one: the one
    // before it becomes active.
    SelectRow(dialog, 2);
    ASSERT_TRUE(Button(dialog, IDC_CONFIGURATION_SET_ACTIVE)->isEnabled());
    QTest::mouseClick(Button(dialog, IDC_CONFIGURATION_SET_ACTIVE), Qt::LeftButton);
    EXPECT_EQ(dialog.GetActive(), 2);
    // The selected row is now the active one, so there is nothing left to set.
    EXPECT_FALSE(Button(dialog, IDC_CONFIGURATION_SET_ACTIVE)->isEnabled());
    // Row 2 is still selected. It is both active and last, so the active index steps back from 2
    // to 1.
    QTest::mouseClick(Button(dialog, IDC_CONFIGURATION_REMOVE), Qt::LeftButton);
    EXPECT_EQ(dialog.GetActive(), 1);
    EXPECT_EQ(dialog.GetList()->GetItemImage(1), 1);
    // Removing a row before the active one moves the active index with it.
    SelectRow(dialog, 0);
    // The active configuration is Release at index 1. With Debug removed before it, it stays
    // active but its index becomes 0.
    QTest::mouseClick(Button(dialog, IDC_CONFIGURATION_REMOVE), Qt::LeftButton);
    EXPECT_EQ(Names(dialog), QStringList{"Release"});
    EXPECT_EQ(dialog.GetActive(), 0);
    // With one left Remove is off and OK stays on.
    SelectRow(dialog, 0);
    EXPECT_FALSE(Button(dialog, IDC_CONFIGURATION_REMOVE)->isEnabled());
    EXPECT_TRUE(Button(dialog, IDOK)->isEnabled());
    dialog.reject();
    EXPECT_EQ(project.Configurations().size(), 2) << "Cancel leaves the project";

    // Again, kept with OK: the file holds both and the new one is active.
    CPrjConfigurations kept(frame_);
    kept.show();
    Add(kept, {"MPI"}, QStringLiteral("Debug"));
    SelectRow(kept, 2);
    QTest::mouseClick(Button(kept, IDC_CONFIGURATION_SET_ACTIVE), Qt::LeftButton);
    // accept() only closes the dialog; ApplyToProject() is the step that hands the configurations
    // to the project and writes the file.
    kept.accept();
    kept.ApplyToProject();
    QStringList stored;
    for (const CPrjConfiguration& configuration : Stored())
        stored << configuration.name;
    EXPECT_EQ(stored, (QStringList{"Debug", "Release", "MPI"}));
    EXPECT_EQ(project.GetActiveConfigurationIndex(), 2);
    // The active index points at the added configuration, whose output path was set from its name.
    EXPECT_EQ(GetProjectManager().GetActiveConfiguration().outputPath, QStringLiteral("MPI"));
}

TEST_F(ConfigurationsTest, TheCommandRewritesTheFileEvenWithoutChanges) {
    Start("Velix");
    // With the file gone, the read below can succeed only if the command wrote it anew, although
    // the dialog is confirmed without a change.
    ASSERT_TRUE(QFile::remove(ProjectPath()));
    WhenModalShown([](QWidget* shown) {
        auto* dialog = qobject_cast<CPrjConfigurations*>(shown);
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(static_cast<QPushButton*>(FindControl(dialog, IDOK)), Qt::LeftButton);
    });
    ASSERT_TRUE(GetCommandManager().Execute(32894, frame_));
    // Debug and Release, the two configurations of a new project.
    EXPECT_EQ(Stored().size(), 2);
    // Without a project the command is off.
    GetProjectManager().CloseProject();
    // Both commands work on the open project, so the settings command is checked along with the
    // configurations one.
    EXPECT_FALSE(GetCommandManager().QueryState(32894, frame_).enabled);
    EXPECT_FALSE(GetCommandManager().QueryState(32874, frame_).enabled);
}

}  // namespace
