// The analyzer's views on the user-interface thread: finding and making the
// documents of the view kinds, going to a place in them, asking the monitor
// for their contents and taking its replies in, the points of a jump, and
// the correctness analyzer's report tables.
#include "editors/NavigateHistory.h"
#include "editors/VelixDocument.h"
#include "editors/VelixTableDoc.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UserPrompts.h"
#include "project/OutputWindowManager.h"
#include "project/ProjectManager.h"
#include "runtime/Analyzer.h"
#include "runtime/Debugger.h"

namespace {

enum : int {
    IDS_CANNOT_OPEN_FILE = 213,
    IDS_NO_ERRORS = 312,
    IDS_ERRORS_REPORT_TITLE = 314,
    IDS_FULL_TABLE_TITLE = 315,
    IDS_ERRORS_REPORT_COLUMNS = 316,
    IDS_FULL_TABLE_COLUMNS = 317,
};
enum : int { kTextAndMarksHint = 501, kMarginHint = 503 };

struct ReportColumn {
    int32_t type;
    int32_t width;
    uint32_t flags;
};
constexpr uint32_t kKeyFlags = CColumn::SINGLERESIZE | CColumn::SORT | CColumn::FILTER;
constexpr uint32_t kCellFlags = kKeyFlags | CColumn::EDITOR;
// clang-format off
const ReportColumn kErrorsReportColumns[] = {
    {CColumn::INT, 25, kKeyFlags},     {CColumn::STRING, 350, kCellFlags}, {CColumn::INT, 70, kCellFlags},
    {CColumn::INT, 75, kCellFlags},    {CColumn::INT, 70, kCellFlags},
};
// The order is fixed by the column numbers FillFullErrorsTable writes to, 0 to 8. The last column
// is invisible and holds the group's details.
const ReportColumn kFullTableColumns[] = {
    {CColumn::INT, 25, kKeyFlags},     {CColumn::STRING, 200, kCellFlags}, {CColumn::INT, 75, kCellFlags},
    {CColumn::REAL, 70, kCellFlags},   {CColumn::INT, 70, kCellFlags},     {CColumn::INT, 70, kCellFlags},
    {CColumn::STRING, 150, kCellFlags}, {CColumn::STRING, 100, kCellFlags},
    {CColumn::STRING, 0, CColumn::INVISIBLE | CColumn::POPUP_WND},
};
// clang-format on

// Gives the table the report's columns unless it has them; the rows go.
template <size_t N>
void PrepareReportTable(CTableDocument& table, const ReportColumn (&columns)[N], int namesId) {
    if (table.GetRowCount() > 0)
        table.DeleteRows(0, table.GetRowCount());
    // Names and types decide, not widths, so a table that already has the report's columns keeps
    // the widths it has. A differing count makes same false at once, and the loop then never asks
    // for a column that is not there.
    bool same = table.GetColumnCount() == static_cast<int>(N);
    for (int i = 0; same && i < static_cast<int>(N); ++i)
        same =
            table.GetColumnNameText(i) == LoadStringLine(namesId, i) && table.GetColumnValueType(i) == columns[i].type;
    if (same)
        return;
    // The new columns go in front and push the old ones back, and the old ones are removed from
    // the highest index down so that the indexes still to come stay right. With 2 old columns and
    // 5 new ones, the old stand at 5 and 6 and go as 6, then 5.
    const int old = table.GetColumnCount();
    for (int i = 0; i < static_cast<int>(N); ++i)
        table.InsertColumn(i, LoadStringLine(namesId, i), columns[i].width, columns[i].flags, columns[i].type);
    for (int i = old - 1; i >= 0; --i)
        table.DeleteColumn(static_cast<int>(N) + i);
}

void SetOptionalInt(CTableDocument& table, int row, int column, const std::optional<int>& value) {
    if (value)
        table.SetCellInt(row, column, *value);
}

}  // namespace

void CAnalyzer::FillErrorsReport(CTableDocument& table, const QString& text) {
    PrepareReportTable(table, kErrorsReportColumns, IDS_ERRORS_REPORT_COLUMNS);
    for (const ErrorsReportRow& entry : ParseErrorsReport(text)) {
        const int row = table.AppendRowInt(table.GetRowCount() + 1);
        table.SetCellText(row, 1, entry.name);
        SetOptionalInt(table, row, 2, entry.errors);
        SetOptionalInt(table, row, 3, entry.processes);
        SetOptionalInt(table, row, 4, entry.sources);
    }
}

void CAnalyzer::FillFullErrorsTable(CTableDocument& table, const QString& text) {
    PrepareReportTable(table, kFullTableColumns, IDS_FULL_TABLE_COLUMNS);
    int number = 0;
    for (const ErrorGroup& group : ParseFullErrorsTable(text)) {
        ++number;
        // The group's row is made before its occurrences are looked at, so a group without any
        // still shows its name. The number counts groups, not rows: three occurrences and then one
        // give 1, 1, 1, 2.
        const int first = table.AppendRowInt(number);
        table.SetCellText(first, 1, group.name);
        table.SetCellText(first, 8, group.details);
        for (int i = 0; i < group.occurrences.size(); ++i) {
            const ErrorOccurrence& occurrence = group.occurrences[i];
            int row = first;
            // The first occurrence fills the group's own row. Later ones get a row that repeats
            // number, name and details and is joined upward in columns 0 and 1.
            if (i > 0) {
                row = table.AppendRowInt(number);
                table.SetCellText(row, 1, group.name);
                table.SetCellText(row, 8, group.details);
                table.SetUnionUp(row, 0, true);
                table.SetUnionUp(row, 1, true);
            }
            SetOptionalInt(table, row, 2, occurrence.process);
            if (occurrence.time)
                table.SetCellReal(row, 3, *occurrence.time);
            SetOptionalInt(table, row, 4, occurrence.source);
            SetOptionalInt(table, row, 5, occurrence.event);
            table.SetCellText(row, 6, occurrence.place);
            table.SetCellText(row, 7, occurrence.function);
        }
    }
}

// Looks through the open documents in the hook's order and takes the first that fits; with create
// it also makes a missing one and brings the result to the front. Reports are matched by kind
// alone, even when their analysis has ended, so a caller that needs a live one tests
// IsAnalysisView. The result is null when nothing fits and create is false or no hook can make a
// document.
CSimpleDocument* CAnalyzer::FindAnalyzerView(int kind, const QString& name, bool create, int number) {
    const bool table = kind == kViewErrorsReport || kind == kViewFullErrorsTable;
    CSimpleDocument* found = nullptr;
    const QList<CSimpleDocument*> documents = hooks_.documents ? hooks_.documents() : QList<CSimpleDocument*>();
    for (CSimpleDocument* document : documents) {
        if (table) {
            auto* report = dynamic_cast<CVelixTableDoc*>(document);
            if (report && report->GetAnalysisKind() == kind) {
                found = report;
                break;
            }
            continue;
        }
        auto* source = dynamic_cast<CVelixDocument*>(document);
        if (!source || source->GetAnalysisKind() != kind)
            continue;
        if (kind == kViewCallStack) {
            // The one call-stack listing is taken whatever it showed.
            if ((source->IsAnalysisView() && source->GetViewName() == name) || create)
                found = source;
            break;
        }
        if (source->IsAnalysisView()) {
            if (source->GetViewName() == name) {
                found = source;
                break;
            }
            continue;
        }
        // A view of an ended session is taken up again for the same content.
        if ((kind == kViewListing || kind == kViewSource) && number >= 0 && source->GetViewName() == name &&
            source->GetRemoteNumber() == number) {
            // Marks the old document as an analysis view again, so that later replies find it by
            // name. Lookups with number -1 do not get here and so never revive one.
            source->EnterAnalysisView(kind, name, number);
            found = source;
            break;
        }
    }
    if (!found && create && hooks_.newDocument) {
        found = hooks_.newDocument(table);
        if (auto* report = dynamic_cast<CVelixTableDoc*>(found)) {
            report->SetAnalysisKind(kind);
            report->SetReadOnly(true);
        } else if (auto* source = dynamic_cast<CVelixDocument*>(found)) {
            source->SetAnalysisKind(kind);
            source->SetReadOnly(kind == kViewListing || kind == kViewTrace || kind == kViewCallStack);
        }
    }
    if (found && create && hooks_.activate)
        hooks_.activate(*found);
    return found;
}

// Shows a place at once when its view is open, otherwise asks the monitor to open it; the line
// then waits in pendingLine_ until OnOpenViewReply takes it. Outside a session nothing happens.
void CAnalyzer::GoToLocation(const QString& name, int line, int kind) {
    if (!inSession_)
        return;
    if (CSimpleDocument* document = FindAnalyzerView(kind, name, false, -1)) {
        if (hooks_.activate)
            hooks_.activate(*document);
        auto* source = dynamic_cast<CVelixDocument*>(document);
        if (source && kind != kViewCallStack) {
            // The line counts in the original text, and may stand elsewhere in the document by
            // now. When the document has no such line, the number is used as it is.
            const int at = source->FindLineByOriginal(line);
            if (hooks_.selectLine)
                hooks_.selectLine(*source, at < 0 ? line : at);
        }
        GetNavigateHistory().PushPoint(kind, name, line, 0);
        if (source)
            source->OfferJumpInfoBuild();
        return;
    }
    // The call-stack request takes the bare name; the other three send it in quotes.
    const QString quoted = QStringLiteral("\"%1\"").arg(name);
    int code = 0;
    switch (kind) {
    case kViewListing: code = kAnlOpenListing; break;
    case kViewTrace: code = kAnlOpenTrace; break;
    case kViewSource: code = kAnlOpenSource; break;
    case kViewCallStack: code = kAnlOpenCallStack; break;
    default: return;
    }
    // Stored before the request goes out, because the reply's handler reads it.
    pendingLine_ = line;
    SendOrReport(code, kind == kViewCallStack ? name : quoted);
}

void CAnalyzer::OnOpenViewReply(int kind, const QString& text) {
    // Taken and cleared before anything can fail, so that a dropped reply does not leave its line
    // to the next view.
    const int line = pendingLine_.exchange(0);
    OpenViewReply reply;
    if (kind == kViewCallStack) {
        reply.name = text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    } else {
        const std::optional<OpenViewReply> parsed = ParseOpenViewReply(text);
        if (!parsed)
            return;
        reply = *parsed;
    }
    // 3 means that the project has no such source, and it stays 3 for listings and traces, which
    // are not looked up.
    int located = 3;
    int entry = -1;
    CProjectManager& projects = GetProjectManager();
    if (kind == kViewSource && projects.IsProjectOpen() && hooks_.locateProjectSource)
        located =
            hooks_.locateProjectSource(reply.name, entry, reply.number > 0 ? static_cast<uint32_t>(reply.number) : 0u);
    // Two cases do without a remote view: the monitor has no text, or the project's own file
    // matches. A file that is modified or has another checksum (1 or 2) is opened only when the
    // monitor has no text; otherwise the monitor's text gets a view of its own.
    if (kind != kViewCallStack && (reply.lineCount < 0 || located == 0)) {
        if (located == 3) {
            ShowMessageBox(FormatText(LoadResString(IDS_CANNOT_OPEN_FILE), {reply.name}), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        projects.SetProjectDirectory();
        const QString path = projects.Project().GetEntryPath(entry);
        CSimpleDocument* opened = hooks_.openSourceAt ? hooks_.openSourceAt(path, line) : nullptr;
        if (auto* source = dynamic_cast<CVelixDocument*>(opened)) {
            // Registered under the monitor's name, not the path, since requests and replies go by
            // that name.
            source->EnterAnalysisView(kViewSource, reply.name, reply.number);
            // The place is recorded as for a listing, so that Back returns
            // from the project's own file too.
            GetNavigateHistory().PushPoint(kViewSource, reply.name, line, reply.number);
            source->OfferJumpInfoBuild();
        }
        return;
    }
    CSimpleDocument* document = FindAnalyzerView(kind, reply.name, true, reply.number);
    auto* source = dynamic_cast<CVelixDocument*>(document);
    if (!source)
        return;
    if (kind == kViewCallStack) {
        source->LoadCallStackText(text);
    } else {
        source->PrepareRemoteView(reply.name, reply.lineCount, reply.number);
        if (line > 0 && hooks_.selectLine)
            hooks_.selectLine(*source, line);
    }
    GetNavigateHistory().PushPoint(kind, reply.name, line, reply.number);
    source->OfferJumpInfoBuild();
}

void CAnalyzer::SendViewRange(int first, int count, CSourceDocument& document, bool marks) {
    if (!inSession_)
        return;
    auto* source = dynamic_cast<CVelixDocument*>(&document);
    if (!source)
        return;
    int code = 0;
    switch (source->GetAnalysisKind()) {
    case kViewListing: code = kAnlListingLines; break;
    case kViewTrace: code = marks ? kAnlTraceMarks : kAnlTraceLines; break;
    case kViewSource:
        // Source marks are asked for only once jumpInfoState_ has left 0; the lines themselves do
        // not wait for it.
        if (marks && jumpInfoState_ == 0)
            return;
        code = marks ? kAnlSourceMarks : kAnlSourceLines;
        break;
    default: return;
    }
    // For first 100 and count 50 in a view named demo the request reads "demo" 100 50, the same
    // form of head that ParseLinesReply takes from a reply.
    SendOrReport(code, QStringLiteral("\"%1\" %2 %3").arg(document.GetViewName()).arg(first).arg(count));
}

void CAnalyzer::SendViewLine(int head, CSourceDocument& document) {
    SendOrReport(kAnlTraceDetails, QStringLiteral("\"%1\" %2").arg(document.GetViewName()).arg(head));
}

void CAnalyzer::SendViewPosition(CSourceDocument& document, int line, int mark) {
    if (!inSession_)
        return;
    auto* source = dynamic_cast<CVelixDocument*>(&document);
    if (!source)
        return;
    int code = 0;
    switch (source->GetAnalysisKind()) {
    case kViewListing: code = kAnlListingJump; break;
    case kViewTrace: code = kAnlTraceJump; break;
    case kViewSource: code = kAnlSourceJump; break;
    default: return;
    }
    SendOrReport(code, QStringLiteral("\"%1\" %2 %3").arg(document.GetViewName()).arg(line).arg(mark));
}

// The reply's view among the open ones; null when the reply does not read
// or names none.
CVelixDocument* CAnalyzer::FindReplyView(int kind, const QString& text, LinesReply& reply) {
    const std::optional<LinesReply> parsed = ParseLinesReply(text);
    if (!parsed)
        return nullptr;
    reply = *parsed;
    // The lookup does not create, so a reply that comes after its view was closed is dropped.
    return dynamic_cast<CVelixDocument*>(FindAnalyzerView(kind, reply.name, false, -1));
}

void CAnalyzer::OnLineValuesReply(int kind, const QString& text) {
    LinesReply parsed;
    CVelixDocument* source = FindReplyView(kind, text, parsed);
    if (!source)
        return;
    const LinesReply* reply = &parsed;
    // The marks are taken first because the call returns the text that SetRemoteLines then needs.
    const QString lines = source->SetLineMarksFromText(reply->first, reply->count, reply->rest);
    source->SetRemoteLines(reply->first, reply->count, lines);
}

void CAnalyzer::OnLineValuesRefreshReply(int kind, const QString& text) {
    LinesReply reply;
    CVelixDocument* source = FindReplyView(kind, text, reply);
    if (!source)
        return;
    // The returned text is dropped: a refresh changes the marks and leaves the lines as they are,
    // and then updates the views of this document alone.
    source->SetLineMarksFromText(reply.first, reply.count, reply.rest);
    if (hooks_.updateViews)
        hooks_.updateViews(kTextAndMarksHint, source);
}

void CAnalyzer::OnInsertLinesReply(int kind, const QString& text) {
    LinesReply reply;
    if (CVelixDocument* source = FindReplyView(kind, text, reply))
        source->SetOriginalLineText(reply.first, reply.rest);
}

void CAnalyzer::OnPointListReply(int kind, const QString& text) {
    const std::optional<PointListReply> reply = ParsePointListReply(text);
    if (!reply)
        return;
    int use = 0;
    if (reply->entries.size() > 1) {
        // With several files the one that is the current trace base wins without a question: for
        // entries run1 and run2 and the base run2, use becomes 1. An empty base skips the search
        // and leads to the chooser.
        const QString base = GetTraceFileName(-1);
        use = -1;
        for (int i = 0; i < reply->entries.size() && use < 0 && !base.isEmpty(); ++i) {
            if (reply->entries[i].file == base)
                use = i;
        }
        if (use < 0) {
            QStringList names;
            for (const PointEntry& entry : reply->entries)
                names.append(entry.file);
            QString chosen;
            // Cancel returns before ClearPoints, so the points of the last jump stay.
            if (!ChooseRemoteFile(names, chosen))
                return;
            use = 0;
            for (int i = 0; i < reply->entries.size(); ++i) {
                if (reply->entries[i].file == chosen) {
                    use = i;
                    break;
                }
            }
        }
    }
    const PointEntry& entry = reply->entries[use];
    COutputWindowManager& output = GetOutputWindowManager();
    output.ClearPoints();
    output.AddErrPoint(reply->name, reply->line);
    for (int line : entry.lines) {
        // Each message pairs two places: the first is where the jump can go, the second is where
        // it was asked for, with kind as its view kind.
        ErrAttrib message;
        message.firstOutputLine = message.lastOutputLine = -1;
        message.file1 = entry.file;
        message.firstLine1 = message.lastLine1 = line;
        message.firstViewKind = reply->entryKind;
        message.file2 = reply->name;
        message.firstLine2 = message.lastLine2 = reply->line;
        message.secondViewKind = kind;
        message.analyzerMessage = 1;
        output.AddMessage(message);
        output.AddErrPoint(entry.file, line);
    }
    // Null updates all documents, since the cleared and the new points may lie in any of them.
    if (hooks_.updateViews)
        hooks_.updateViews(kMarginHint, nullptr);
    if (!entry.lines.isEmpty())
        output.GoToPoint(0, false);
}

void CAnalyzer::RestoreReportView(int kind, int column, const QString& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reportText_ = text;
    }
    reportColumn_ = column;
    CSimpleDocument* document = FindAnalyzerView(kind, QString(), false, -1);
    // Only a table of the running analysis is shown again as it is, by a posted message without
    // text. A leftover table is not enough: StartJob then asks for the report anew.
    if (document && document->IsAnalysisView()) {
        Post(WM_ANALYZER_ERRORS_TABLE, kind);
        return;
    }
    StartJob(kind == kViewFullErrorsTable ? kJobFullErrorsTable : kJobErrorsReport, 0);
}

void CAnalyzer::OnErrorsTableReply(int kind, const QString& text) {
    // Used for one reply: afterwards -1 stands for no column, and showReport then clears the
    // table's filter.
    const int column = reportColumn_.exchange(-1);
    const QString task = GetTaskName();
    if (IsNoErrorsText(text)) {
        ShowMessageBox(FormatText(LoadResString(IDS_NO_ERRORS), {task}), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // An empty text asks for the existing table and so must not create one. With text the lookup
    // itself brings the table to the front, which is why showReport is told to activate only for
    // an empty text.
    auto* table = dynamic_cast<CVelixTableDoc*>(FindAnalyzerView(kind, QString(), !text.isEmpty(), -1));
    if (!table)
        return;
    table->SetAnalysisView(true);
    const bool full = kind == kViewFullErrorsTable;
    table->SetTitle(FormatText(LoadResString(full ? IDS_FULL_TABLE_TITLE : IDS_ERRORS_REPORT_TITLE), {task}));
    if (!text.isEmpty()) {
        if (full)
            FillFullErrorsTable(*table, text);
        else
            FillErrorsReport(*table, text);
        table->SetModifiedFlag(false);
    }
    QString shownText;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied under the lock so that the hook runs without it; mutex_ is not recursive, and a
        // hook that came back for a guarded text would deadlock.
        shownText = reportText_;
    }
    if (hooks_.showReport)
        hooks_.showReport(*table, kind, column, shownText, text.isEmpty());
    // The text goes in the name's place and the column in the line's, the values RestoreReportView
    // takes.
    GetNavigateHistory().PushPoint(kind, shownText, column, 0);
}
