// The analyzer's views without windows: an open session over a scripted
// link, the documents the views would show, and the replies the session
// passes on. Each test feeds replies (good, malformed, for views that are
// not open) and looks at the documents, the requests sent back, the output
// window's points and the navigation history.
#include <gtest/gtest.h>

#include <QDir>

#include <memory>
#include <thread>
#include <vector>

#include "Ceiling.h"
#include "ScriptedLink.h"
#include "TempDir.h"
#include "editors/NavigateHistory.h"
#include "editors/VelixDocument.h"
#include "editors/VelixTableDoc.h"
#include "platform/UserPrompts.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "runtime/Analyzer.h"

namespace {

// Runs the analyzer's session on a worker thread over a scripted link, while the test thread calls
// the reply handlers directly and inspects the resulting documents. Hooks replace the windows:
// they create plain documents, record selections and reports, and answer the file chooser.
// Requests the analyzer makes are read back from the link as "number|text". A reply may thus open
// a document, fill it, or cause another request, and each test follows that chain. Setup must
// finish opening the session before a test starts, and teardown must end the worker before the
// hooks go.
bool WaitUntil(const std::function<bool()>& done) { return PollUntil(done, std::chrono::seconds(20)); }

// Each test gets its own link, worker and records, but the analyzer, output window, history and
// document hooks are shared by the process and are reset on both sides of a test.
class AnalyzerViewsTest : public ::testing::Test {
protected:
    // Installs the hooks before starting the worker, so the session never runs with some of them
    // missing.
    void SetUp() override {
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            boxes.append(text);
            return IDNO;
        });
        CAnalyzer& analyzer = GetAnalyzer();
        analyzer.Reset();
        analyzer.SetLink(&link);
        analyzer.SetTraceBaseName(QString());
        CAnalyzer::Hooks& hooks = analyzer.GetHooks();
        // Hands out plain pointers; the fixture keeps ownership, and the analyzer finds its open
        // views through this list.
        hooks.documents = [this] {
            QList<CSimpleDocument*> list;
            for (const auto& document : documents)
                list.append(document.get());
            return list;
        };
        hooks.newDocument = [this](bool table) -> CSimpleDocument* {
            if (table)
                documents.push_back(std::make_unique<CVelixTableDoc>());
            else
                documents.push_back(std::make_unique<CVelixDocument>());
            // The pointer stays valid when the vector grows, because only the owning pointers
            // move, not the documents.
            return documents.back().get();
        };
        hooks.selectLine = [this](CSimpleDocument&, int line) { selected.append(line); };
        // Records file name and line, such as "main.hop:4", and supplies a three-line text in
        // place of reading the file, so the source need not exist on disk.
        hooks.openSourceAt = [this](const QString& path, int line) -> CSimpleDocument* {
            opened.append(QStringLiteral("%1:%2").arg(QFileInfo(path).fileName()).arg(line));
            documents.push_back(std::make_unique<CVelixDocument>());
            auto* document = static_cast<CVelixDocument*>(documents.back().get());
            document->SetText(QStringLiteral("a\r\nb\r\nc"));
            return document;
        };
        // Looks the name up in the project only. Result 0 means found and needs an index above 0;
        // 3 makes the analyzer report that it cannot open the file.
        hooks.locateProjectSource = [](const QString& name, int& index, uint32_t) {
            index = GetProjectManager().Project().FindEntry(name);
            return index > 0 ? 0 : 3;
        };
        hooks.showReport = [this](CTableDocument&, int kind, int column, const QString& text, bool activate) {
            shownReports.append(QStringLiteral("%1 %2 %3 %4").arg(kind).arg(column).arg(text).arg(activate));
        };
        // Takes the last name as both choice and default, so a test can tell the chooser's answer
        // from the first entry.
        hooks.chooseRemoteFile = [this](const QStringList& names, QString& defaultName, QString& chosen) {
            chooserNames = names;
            chosen = names.last();
            defaultName = names.last();
            return true;
        };
        hooks.post = [this](int message, qintptr kind, const std::optional<QString>& text) {
            posted.append(QStringLiteral("%1 %2 %3").arg(message).arg(kind).arg(text.value_or(QString())));
        };
        // Without this a document's request for missing lines would not reach the analyzer, and
        // nothing would be sent.
        CVelixDocument::GetHooks().sendViewRange = [](int first, int count, CVelixDocument& document, bool marks) {
            GetAnalyzer().SendViewRange(first, count, document, marks);
        };
        GetOutputWindowManager().Reset(QString());
        // Carries a point picked in the output window back to the analyzer, which then selects the
        // line or asks for the view.
        GetOutputWindowManager().GetHooks().analyzerGoToLocation = [](const QString& file, int line, int kind) {
            GetAnalyzer().GoToLocation(file, line, kind);
        };
        GetNavigateHistory().Clear();
        // The monitor greets, the session opens and asks for the tasks.
        link.Push(2000, QStringLiteral("RUNHOST"));
        // Both greetings are queued before the worker starts, so the session can open without
        // waiting for the test.
        link.Push(2000, QStringLiteral("ready"));
        worker = std::thread([] { GetAnalyzer().SessionProc(kJobPerformanceAnalysis); });
        // Waits until the task-list request is out. Requests() drops exactly that first entry, so
        // a test that began earlier could lose or misplace one of its own.
        ASSERT_TRUE(WaitUntil([this] { return GetAnalyzer().IsInSession() && link.Sent().size() == 1; }));
    }

    // Closing the link lets the session procedure return, and only then can the join finish. The
    // link and hooks are detached after that, when no thread uses them any more.
    void TearDown() override {
        link.Close();
        worker.join();
        GetAnalyzer().Reset();
        GetAnalyzer().SetLink(nullptr);
        GetAnalyzer().GetHooks() = CAnalyzer::Hooks();
        CVelixDocument::GetHooks().sendViewRange = {};
        GetOutputWindowManager().GetHooks().analyzerGoToLocation = {};
        GetNavigateHistory().Clear();
        GetProjectManager().SetProjectOpen(false);
        SetMessageBoxHandler({});
    }

    // The requests sent after the session's own task-list request.
    QStringList Requests() const { return link.Sent().mid(1); }

    // Gives the newest document of the type, as later matches overwrite earlier ones, or null if
    // there is none. The report test relies on this to reach its second table.
    template <typename Document>
    Document* Only() {
        Document* found = nullptr;
        for (const auto& document : documents) {
            if (auto* typed = dynamic_cast<Document*>(document.get()))
                found = typed;
        }
        return found;
    }

    ScriptedLink link;
    std::thread worker;
    // Owns the documents the hooks create, in order of opening.
    std::vector<std::unique_ptr<CSimpleDocument>> documents;
    QStringList boxes;
    QList<int> selected;
    QStringList opened;
    QStringList shownReports;
    QStringList chooserNames;
    QStringList posted;
};

TEST_F(AnalyzerViewsTest, ListingOpensEmptyAndTakesItsLinesAsTheyCome) {
    CAnalyzer& analyzer = GetAnalyzer();
    // The reply gives 12 lines and the remote number 7, and the rest is the name, blanks included.
    // The document has its full length at once although no text has come yet.
    analyzer.OnOpenViewReply(kViewListing, QStringLiteral("12 7 my result.txt"));
    auto* listing = Only<CVelixDocument>();
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->GetLineCount(), 12);
    EXPECT_EQ(listing->GetViewName(), QStringLiteral("my result.txt"));
    EXPECT_EQ(listing->GetTitle(), QStringLiteral("my result.txt"));
    EXPECT_EQ(listing->GetRemoteNumber(), 7);
    EXPECT_TRUE(listing->IsReadOnly());
    EXPECT_TRUE(listing->IsAnalysisView());
    // Opening a view also enters it in the navigation history.
    ASSERT_NE(GetNavigateHistory().GetCurrent(), nullptr);
    EXPECT_EQ(GetNavigateHistory().GetCurrent()->text, QStringLiteral("my result.txt"));

    // Drawing lines 0-4 asks for them once; the answer fills them.
    listing->PrepareLines(0, 5);
    // The repeated call must send nothing, since these lines are already on request.
    listing->PrepareLines(0, 5);
    EXPECT_EQ(Requests(), QStringList{QStringLiteral("2005|\"my result.txt\" 0 5")});
    analyzer.OnLineValuesReply(kViewListing, QStringLiteral("\"my result.txt\" 0 2 1 0 alpha\r\nbeta"));
    EXPECT_EQ(listing->GetLines().GetLine(0), QStringLiteral("alpha"));
    EXPECT_EQ(listing->GetLines().GetLine(1), QStringLiteral("beta"));
    unsigned mark = 0;
    EXPECT_TRUE(listing->GetLineMark(0, mark));
    EXPECT_EQ(mark, 1u);
    // Replies that do not read, or name no open view, change nothing.
    for (const char* bad : {"\"my result.txt\" x 1 0 gamma", "\"other.txt\" 2 1 0 gamma", "my result.txt 2 1 0 gamma",
                            "\"my result.txt\" 2"})
        analyzer.OnLineValuesReply(kViewListing, QString::fromUtf8(bad));
    // The name fits, but the kind does not: a view is found by both together.
    analyzer.OnLineValuesReply(kViewTrace, QStringLiteral("\"my result.txt\" 2 1 0 gamma"));
    EXPECT_EQ(listing->GetLines().GetLine(2), QString());
    // A reply without its marks' count of values or texts leaves the rest.
    analyzer.OnLineValuesReply(kViewListing, QStringLiteral("\"my result.txt\" 2 3 0"));
    EXPECT_EQ(listing->GetLines().GetLine(2), QString());
    // A malformed open-view reply opens nothing.
    analyzer.OnOpenViewReply(kViewListing, QStringLiteral("12"));
    // Still the one listing from the start of the test.
    EXPECT_EQ(documents.size(), 1u);
}

TEST_F(AnalyzerViewsTest, RemoteLinesAreAskedForInRunsOfOriginalNumbers) {
    CAnalyzer& analyzer = GetAnalyzer();
    analyzer.OnOpenViewReply(kViewTrace, QStringLiteral("20 1 heat.0.trc"));
    auto* trace = Only<CVelixDocument>();
    ASSERT_NE(trace, nullptr);
    std::vector<int> original(20);
    for (int i = 0; i < 20; ++i)
        original[i] = i < 5 ? i : i + 5;
    trace->SetOriginalLines(original);
    // Ten shown lines cover originals 0 to 4 and 10 to 14. A request names one unbroken range, so
    // the gap splits them into "0 5" and "10 5".
    trace->PrepareLines(0, 10);
    EXPECT_EQ(Requests(),
              (QStringList{QStringLiteral("2014|\"heat.0.trc\" 0 5"), QStringLiteral("2014|\"heat.0.trc\" 10 5")}));
}

TEST_F(AnalyzerViewsTest, SourceFromTheProjectOrAMessage) {
    CAnalyzer& analyzer = GetAnalyzer();
    // A line count of -1 means that the monitor has no text to offer, so the source is looked for
    // in the project, and here it is not found.
    analyzer.OnOpenViewReply(kViewSource, QStringLiteral("-1 0 main.hop"));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Can not open file \"main.hop\"")});
    EXPECT_TRUE(documents.empty());

    TempDir temp;
    CProjectManager& projects = GetProjectManager();
    projects.Project().CreateNew(QString::fromStdString(temp.File("p.prn")));
    projects.Project().AddEntry(QStringLiteral("main.hop"));
    projects.SetProjectOpen(true);
    GetAnalyzer().GoToLocation(QStringLiteral("main.hop"), 4, kViewSource);
    EXPECT_EQ(Requests(), QStringList{QStringLiteral("2016|\"main.hop\"")});
    analyzer.OnOpenViewReply(kViewSource, QStringLiteral("-1 0 main.hop"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("main.hop:4")});
    auto* source = Only<CVelixDocument>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->IsAnalysisView());
    EXPECT_EQ(source->GetAnalysisKind(), kViewSource);
    EXPECT_EQ(source->GetViewName(), QStringLiteral("main.hop"));
    // The pending line is used up by the opening; left set, it would move the next view that
    // opens.
    EXPECT_EQ(analyzer.GetPendingLine(), 0);
}

TEST_F(AnalyzerViewsTest, ATraceLinesDetailsComeOnceWhenItsFoldFirstOpens) {
    // Only this test needs the detail requests, so the hook is set here and cleared at its end.
    CVelixDocument::GetHooks().sendViewLine = [](int head, CVelixDocument& document) {
        GetAnalyzer().SendViewLine(head, document);
    };
    CAnalyzer& analyzer = GetAnalyzer();
    analyzer.OnOpenViewReply(kViewTrace, QStringLiteral("4 1 heat.0.trc"));
    auto* trace = Only<CVelixDocument>();
    ASSERT_NE(trace, nullptr);
    analyzer.OnLineValuesReply(kViewTrace, QStringLiteral("\"heat.0.trc\" 0 4 0 2 0 0 start\r\nsend\r\nwait\r\nend"));
    // The marked line heads a closed fold; opening it puts a placeholder
    // under it and asks for the details.
    EXPECT_EQ(trace->GetFoldKind(1), FOLD_HEAD);
    trace->SetFoldExpanded(1, true);
    // Four lines plus the placeholder.
    EXPECT_EQ(trace->GetLineCount(), 5);
    EXPECT_EQ(Requests().last(), QStringLiteral("2024|\"heat.0.trc\" 1"));
    // Kept to show later that reopening the fold sends no second request.
    const int asked = static_cast<int>(Requests().size());
    // Details for another head, or that do not read, change nothing.
    analyzer.OnInsertLinesReply(kViewTrace, QStringLiteral("\"heat.0.trc\" 3 1 elsewhere"));
    analyzer.OnInsertLinesReply(kViewTrace, QStringLiteral("\"heat.0.trc\" x"));
    EXPECT_EQ(trace->GetLineCount(), 5);
    analyzer.OnInsertLinesReply(kViewTrace, QStringLiteral("\"heat.0.trc\" 1 2 to 3, 4 bytes\nat 0.25 s"));
    QStringList lines;
    for (int i = 0; i < trace->GetLineCount(); ++i)
        lines.append(trace->GetLines().GetLine(i));
    EXPECT_EQ(lines, (QStringList{"start", "send", "to 3, 4 bytes", "at 0.25 s", "wait", "end"}));
    EXPECT_EQ(trace->GetFoldKind(2), FOLD_MEMBER);
    // The last detail line has its own kind, which marks where the fold ends.
    EXPECT_EQ(trace->GetFoldKind(3), FOLD_LAST_MEMBER);
    // Closing and opening it again asks for nothing: the details are there.
    trace->SetFoldExpanded(1, false);
    trace->SetFoldExpanded(1, true);
    EXPECT_EQ(Requests().size(), asked);
    EXPECT_EQ(trace->GetLineCount(), 6);
    CVelixDocument::GetHooks().sendViewLine = {};
}

TEST_F(AnalyzerViewsTest, GoingToAnOpenTraceSelectsTheOriginalLine) {
    CAnalyzer& analyzer = GetAnalyzer();
    analyzer.GoToLocation(QStringLiteral("heat.1.trc"), 6, kViewTrace);
    EXPECT_EQ(Requests(), QStringList{QStringLiteral("2012|\"heat.1.trc\"")});
    analyzer.OnOpenViewReply(kViewTrace, QStringLiteral("30 2 heat.1.trc"));
    // The wanted line was remembered from the call before the view existed, and is selected once
    // the reply opens it.
    EXPECT_EQ(selected, QList<int>{6});
    auto* trace = Only<CVelixDocument>();
    ASSERT_NE(trace, nullptr);
    std::vector<int> original(30);
    // Shown line i stands for original line i + 10.
    for (int i = 0; i < 30; ++i)
        original[i] = i + 10;
    trace->SetOriginalLines(original);
    const int back = GetNavigateHistory().GetBackCount();
    analyzer.GoToLocation(QStringLiteral("heat.1.trc"), 15, kViewTrace);
    EXPECT_EQ(selected, (QList<int>{6, 5}));
    // The jump adds one step back, so the user can return to the place left.
    EXPECT_EQ(GetNavigateHistory().GetBackCount(), back + 1);
    EXPECT_EQ(Requests().size(), 1);
}

TEST_F(AnalyzerViewsTest, PointListOfAJumpBecomesTheOutputsMessages) {
    CAnalyzer& analyzer = GetAnalyzer();
    // This name is one of the entries in the reply, so that entry is taken without asking the
    // user.
    analyzer.SetTraceBaseName(QStringLiteral("heat.1.trc"));
    analyzer.OnPointListReply(kViewSource, QStringLiteral("\"main.hop\" 12 2 \"heat.0.trc\" 4 9 \"heat.1.trc\" 7 8"));
    EXPECT_TRUE(chooserNames.isEmpty());
    const QList<ErrAttrib> messages = GetOutputWindowManager().GetMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].file1, QStringLiteral("heat.1.trc"));
    EXPECT_EQ(messages[0].firstLine1, 7);
    EXPECT_EQ(messages[0].firstViewKind, kViewTrace);
    // The second place of a message is the point the jump started from, the same for each message
    // of the list.
    EXPECT_EQ(messages[0].file2, QStringLiteral("main.hop"));
    EXPECT_EQ(messages[0].firstLine2, 12);
    EXPECT_EQ(messages[0].secondViewKind, kViewSource);
    // The first point is shown: the trace is not open, so it is asked for.
    EXPECT_EQ(Requests(), QStringList{QStringLiteral("2012|\"heat.1.trc\"")});
    EXPECT_EQ(analyzer.GetPendingLine(), 7);

    // Neither entry is the base name: the chooser decides, and its default stays.
    analyzer.SetTraceBaseName(QStringLiteral("wave.0.trc"));
    analyzer.OnPointListReply(kViewSource, QStringLiteral("\"main.hop\" 12 2 \"heat.0.trc\" 4 \"heat.2.trc\" 3"));
    EXPECT_EQ(chooserNames, (QStringList{QStringLiteral("heat.0.trc"), QStringLiteral("heat.2.trc")}));
    EXPECT_EQ(analyzer.GetTraceBaseName(), QStringLiteral("heat.2.trc"));
    EXPECT_EQ(GetOutputWindowManager().GetMessages().size(), 1);
    // A head code that names no view kind is dropped.
    analyzer.OnPointListReply(kViewSource, QStringLiteral("\"main.hop\" 12 3 \"heat.0.trc\" 4"));
    EXPECT_EQ(GetOutputWindowManager().GetMessages().size(), 1);
}

TEST_F(AnalyzerViewsTest, ReportsBecomeTablesAndShowAgain) {
    CAnalyzer& analyzer = GetAnalyzer();
    // The task name goes into the report's title and into the message about no errors.
    analyzer.SetTaskName(QStringLiteral("ring"));
    analyzer.OnErrorsTableReply(kViewErrorsReport, QStringLiteral("\"E1\" 3 2 1 \"E2\" 1 1 1"));
    auto* report = Only<CVelixTableDoc>();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetTitle(), QStringLiteral("ring Errors report"));
    EXPECT_TRUE(report->IsReadOnly());
    EXPECT_TRUE(report->IsAnalysisView());
    ASSERT_EQ(report->GetColumnCount(), 5);
    ASSERT_EQ(report->GetRowCount(), 2);
    EXPECT_EQ(report->GetColumnNameText(1), QStringLiteral("Error Code: name"));
    // Column 0 holds the row number counted from 1, so row 1 shows 2; the name and the three
    // numbers fill the other four columns.
    EXPECT_EQ(report->GetCellText(1, 0), QStringLiteral("2"));
    EXPECT_EQ(report->GetCellText(0, 1), QStringLiteral("E1"));
    EXPECT_EQ(report->GetCellInt(0, 2), 3);
    EXPECT_EQ(report->GetCellInt(0, 4), 1);
    // A second reply replaces the rows and keeps the columns.
    analyzer.OnErrorsTableReply(kViewErrorsReport, QStringLiteral("\"E9\" 7 7 7"));
    // The open report is found and filled again instead of a second one being created.
    EXPECT_EQ(documents.size(), 1u);
    EXPECT_EQ(report->GetColumnCount(), 5);
    ASSERT_EQ(report->GetRowCount(), 1);
    EXPECT_EQ(report->GetCellText(0, 1), QStringLiteral("E9"));

    analyzer.OnErrorsTableReply(kViewFullErrorsTable,
                                QStringLiteral("(\"E1\" w \"lost\" (0 1.5 2 17 \"a.hop:4\" MPI_Send) "
                                               "(1 2.5 2 3 \"a.hop:9\" MPI_Recv) (2 3.5 1 5 \"b.hop:1\" MPI_Bcast))"));
    // Now the newest table, which must be a different one: the two kinds of report each have their
    // own document.
    auto* full = Only<CVelixTableDoc>();
    ASSERT_NE(full, report);
    EXPECT_EQ(full->GetColumnCount(), 9);
    ASSERT_EQ(full->GetRowCount(), 3);
    EXPECT_FALSE(full->IsUnionUp(0, 0));
    // All three occurrences belong to E1, so the first two columns of rows 1 and 2 join the cell
    // above and show the error once. Column 2 differs by occurrence and stays separate.
    for (int row : {1, 2}) {
        EXPECT_TRUE(full->IsUnionUp(row, 0));
        EXPECT_TRUE(full->IsUnionUp(row, 1));
        EXPECT_FALSE(full->IsUnionUp(row, 2));
    }
    EXPECT_EQ(full->GetCellText(1, 6), QStringLiteral("a.hop:9"));
    EXPECT_EQ(full->GetCellText(2, 7), QStringLiteral("MPI_Bcast"));
    EXPECT_EQ(full->GetCellText(0, 8), QStringLiteral("lost"));
    // The details are kept as a hidden column, so they travel with the row without taking room in
    // the table.
    EXPECT_TRUE(full->GetColumnFlags(8) & CColumn::INVISIBLE);

    // Shown again, filtered by a name: the open table answers at once.
    shownReports.clear();
    analyzer.RestoreReportView(kViewFullErrorsTable, 1, QStringLiteral("E1"));
    // The text after the kind is empty, hence the trailing blank. No request goes to the monitor
    // because the data is already in the open table.
    EXPECT_EQ(posted, QStringList{QStringLiteral("1185 5 ")});
    // Plays the posted message's part: an empty text means show the open table again, not replace
    // its rows.
    analyzer.OnErrorsTableReply(kViewFullErrorsTable, QString());
    EXPECT_EQ(shownReports, QStringList{QStringLiteral("5 1 E1 1")});
    // The column and name apply to one showing only, and -1 says that none is waiting.
    EXPECT_EQ(analyzer.GetReportColumn(), -1);

    // No errors: the message names the task, the tables stay.
    analyzer.OnErrorsTableReply(kViewErrorsReport, QStringLiteral("No errors were found."));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("There were no errors in task <ring>")});
    // The single row E9 from the second reply is still there.
    EXPECT_EQ(report->GetRowCount(), 1);
}

TEST_F(AnalyzerViewsTest, CallStackListingIsReplacedWhateverItShowed) {
    CAnalyzer& analyzer = GetAnalyzer();
    // After the name and the count, each entry gives file, line, length of the function text and
    // the text itself. The length 6 covers "main()", so a text can be cut out without quotes.
    analyzer.OnOpenViewReply(kViewCallStack, QStringLiteral("stack0 1 \"main.hop\" 12 6 main()"));
    auto* stack = Only<CVelixDocument>();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetTitle(), QStringLiteral("Call Stack"));
    // One line more than there are entries, as the two entries below make three lines.
    EXPECT_EQ(stack->GetLineCount(), 2);
    // A zero character parts the file name from the line number and function.
    EXPECT_EQ(stack->GetLines().GetLine(0), QStringLiteral("main.hop") + QChar(0) + QStringLiteral("12 main()"));
    // The new listing has another name, yet it goes into the same document: there is one call
    // stack view at a time, found by kind.
    analyzer.OnOpenViewReply(kViewCallStack, QStringLiteral("stack1 2 \"a.hop\" 3 4 f(x) \"b.hop\" 9 1 g"));
    EXPECT_EQ(documents.size(), 1u);
    EXPECT_EQ(stack->GetViewName(), QStringLiteral("stack1"));
    EXPECT_EQ(stack->GetLineCount(), 3);
    // A line of the listing jumps to its source line.
    unsigned mark = 0;
    // With false the line only tells that it can be activated; the single request checked below
    // comes from the call with true.
    EXPECT_TRUE(stack->ActivateLine(false, 0, mark));
    CVelixDocument::GetHooks().goToLocation = [](const QString& name, int line, int kind) {
        GetAnalyzer().GoToLocation(name, line, kind);
    };
    EXPECT_TRUE(stack->ActivateLine(true, 0, mark));
    CVelixDocument::GetHooks().goToLocation = {};
    EXPECT_EQ(Requests(), QStringList{QStringLiteral("2016|\"a.hop\"")});
    EXPECT_EQ(analyzer.GetPendingLine(), 2);
    // A count beyond the entries that came makes no more lines than that.
    analyzer.OnOpenViewReply(kViewCallStack, QStringLiteral("stack2 1000000000 \"a.hop\" 3 4 f(x)"));
    // One entry came, so there are two lines, whatever the count of 1000000000 claims; sizing by
    // the count would ask for an enormous document.
    EXPECT_EQ(stack->GetLineCount(), 2);
}

}  // namespace
