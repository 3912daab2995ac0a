// Sorting and filtering a table of 1,000,000 rows and 8 columns in the table
// view, each to the first page drawn: sorting by a whole-number, a text and
// a real column, the second sort that reverses, an edit of the sorted column
// that sorts again, a filter on a text column and its undoing. The
// reference, measured in the same run on the same file: GNU sort ordering
// the file's lines by the same column (stable, as the view sorts), and grep
// finding the filter's lines; the view works on the open table, the tools
// read the file as well.
//   bench_table_sort_filter FOLDER [ROWS]
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "BenchSupport.h"
#include "editors/VelixTableDoc.h"
#include "editors/views/TableView.h"

namespace {

enum Column : int { kStation = 1, kValue = 5, kCount = 6, kNote = 7 };

// Seconds of `act` with the first page drawn after it.
double Measure(CTableView& view, const std::function<void()>& act) {
    QElapsedTimer timer;
    timer.start();
    act();
    view.viewport()->repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Seconds a tool takes over the file, in the C locale; -1 when it is missing
// or fails.
double ToolSeconds(const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return -1;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1)
        return -1;
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

struct Row {
    const char* what;
    double seconds;
    double reference;  // -1: none
    const char* referenceName;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_table_sort_filter FOLDER [ROWS]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const std::string path = std::string(argv[1]) + "/data.tbl";
    const long long size = WriteBenchTable(path, rows);
    const QString file = QString::fromStdString(path);

    CVelixTableDoc document;
    if (!document.OnOpenDocument(file))
        return 1;
    CVelixTableView view(document);
    view.resize(1200, 800);
    view.show();
    QApplication::processEvents();
    view.viewport()->repaint();
    const TableViewState& state = view.GetState();
    auto sortBy = [&](int column) { return Measure(view, [&] { view.SortByColumn(column); }); };
    auto sortTool = [&](const char* key, bool foldCase) {
        QStringList arguments = {QStringLiteral("-s"), QStringLiteral("-t,"), QString::fromLatin1(key)};
        if (foldCase)
            arguments.prepend(QStringLiteral("-f"));
        return ToolSeconds(QStringLiteral("sort"), arguments << file);
    };

    bool ordered = true;
    const double byCount = sortBy(kCount);
    for (int p = 1; p < state.GetDisplayedRowCount() && ordered; ++p)
        ordered = document.GetCellInt(state.GetRowAtPosition(p - 1), kCount) <=
                  document.GetCellInt(state.GetRowAtPosition(p), kCount);
    const double reversed = sortBy(kCount);
    const double edited = Measure(view, [&] {
        document.EditCells({{state.GetRowAtPosition(0), kCount, CTableCells::IntText(-1), -1}});
    });
    const bool editSorted = document.GetCellInt(state.GetRowAtPosition(rows - 1), kCount) == -1;
    const double byStation = sortBy(kStation);
    const double byValue = sortBy(kValue);
    const double filtered =
        Measure(view, [&] { view.SetColumnFilter(kNote, CColumnAttrs::CONTEXT, QStringLiteral("gap"), true, false); });
    const int shown = state.GetDisplayedRowCount();
    const double unfiltered = Measure(view, [&] { view.SetColumnFilter(kNote, 0, QString(), false, false); });
    const bool allBack = state.GetDisplayedRowCount() == rows;

    const double grep = ToolSeconds(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("gap"), file});
    const Row table[] = {
        {"sort by a whole-number column", byCount, sortTool("-k7,7n", false), "sort -s -t, -k7,7n"},
        {"the second sort, reversing", reversed, -1, nullptr},
        {"an edit of the sorted column, sorted again", edited, -1, nullptr},
        {"sort by a text column", byStation, sortTool("-k2,2", true), "sort -f -s -t, -k2,2"},
        {"sort by a real column", byValue, sortTool("-k6,6n", false), "sort -s -t, -k6,6n"},
        {"filter: a text in context", filtered, grep, "grep -c gap"},
        {"undo the filter", unfiltered, -1, nullptr},
    };
    std::printf("table sort and filter: %d rows x %d columns, %.1f MB, offscreen view 1200 x 800 (bound 2 s each)\n",
                document.GetRowCount(), document.GetColumnCount(), static_cast<double>(size) / 1e6);
    bool fast = true;
    for (const Row& row : table) {
        std::printf("  %-44s %6.2f s", row.what, row.seconds);
        if (row.reference > 0)
            std::printf("   reference %s %.2f s, ratio %.2f", row.referenceName, row.reference,
                        row.seconds / row.reference);
        std::printf("\n");
        fast = fast && row.seconds < 2.0;
    }
    std::printf("  the filter showed %d rows; all rows back after undoing it: %s\n", shown, allBack ? "yes" : "NO");
    if (!fast || !ordered || !editSorted || !allBack || shown <= 0 || shown >= rows) {
        std::printf("  FAILED\n");
        return 1;
    }
    return 0;
}
