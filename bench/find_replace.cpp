// Search on large inputs, with the window on screen (offscreen platform):
//  - Replace All over a source of 1,000,000 lines (every line holds the word
//    once, so 1,000,000 replacements) in an open source view, and the one
//    undo that takes it all back; against sed doing the same replacement
//    on the file;
//  - Find in Files over a tree of 10,000 files made here (100 folders of 100
//    files, every tenth line a hit), listed in an output window on screen,
//    while the user-interface thread keeps a 10 ms timer going: the worst
//    gap between its ticks says whether the window stays live; against
//    grep -rn over the same tree.
//   bench_find_replace FOLDER [LINES] [FILES]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "editors/FindInFiles.h"
#include "editors/FindText.h"
#include "editors/SourceDocument.h"
#include "editors/views/SourceEditView.h"
#include "platform/Messages.h"
#include "project/OutputWindowManager.h"

namespace {

double Seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

// Runs a shell command and gives its wall time in seconds.
double Run(const std::string& command) {
    QElapsedTimer timer;
    timer.start();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "failed: %s\n", command.c_str());
    return Seconds(timer);
}

void WriteSource(const std::string& path, int lines) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < lines; ++i)
        out << "      COMPUTE grid(i,j) = (grids(i-1,j) + y(i+1,j)) * 0.25 + z(i,j). ! " << i << "\r\n";
}

void WriteTree(const std::string& root, int files) {
    const int perFolder = 100;
    for (int f = 0; f < files; ++f) {
        const std::string folder = root + "/dir" + std::to_string(f / perFolder);
        if (f % perFolder == 0)
            QDir().mkpath(QString::fromStdString(folder));
        std::ofstream out(folder + "/part" + std::to_string(f) + ".hop", std::ios::binary);
        for (int line = 0; line < 50; ++line)
            out << (line % 10 == 3 ? "  COMPUTE grid(i) = grid(i) + 1.\r\n" : "  ASSUME x(i) = y(i) * 2.\r\n");
    }
}

bool SameFile(const std::string& a, const std::string& b) {
    std::ifstream left(a, std::ios::binary);
    std::ifstream right(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(left), {}, std::istreambuf_iterator<char>(right), {});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_find_replace FOLDER [LINES] [FILES]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string folder = argv[1];
    const int lines = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int files = argc > 3 ? std::atoi(argv[3]) : 10000;

    // ---- Replace All ----
    const std::string source = folder + "/big.hop";
    WriteSource(source, lines);
    CSourceDocument document;
    if (!document.OnOpenDocument(QString::fromStdString(source)))
        return 1;
    CSourceEditView view(document);
    view.resize(1000, 800);
    view.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    const int replaced = view.GetEditor().ReplaceAll(QStringLiteral("grid"), QStringLiteral("mesh"), true, true);
    view.viewport()->repaint();
    const double replaceSeconds = Seconds(timer);
    const bool allReplaced =
        replaced == lines && document.GetLines().GetLine(lines - 1).contains(QLatin1String("mesh("));
    timer.restart();
    view.GetEditor().OnCommand(ID_EDIT_UNDO);
    view.viewport()->repaint();
    const double undoSeconds = Seconds(timer);
    const std::string restored = folder + "/restored.hop";
    document.DoSave(QString::fromStdString(restored), false);
    const bool sameBytes = SameFile(source, restored);
    const double sedSeconds = Run("sed -e 's/\\bgrid\\b/mesh/g' '" + source + "' > '" + folder + "/sed.hop'");
    std::printf("Replace All, %d lines, %d replaced: %.2f s (with the view's repaint); one undo %.2f s, %s\n", lines,
                replaced, replaceSeconds, undoSeconds,
                sameBytes ? "the file written back byte for byte" : "THE UNDONE TEXT DIFFERS");
    std::printf("  sed on the same file %.2f s: ratio Replace All / sed %.1f\n", sedSeconds,
                replaceSeconds / std::max(sedSeconds, 1e-3));

    // ---- Find in Files ----
    const std::string tree = folder + "/tree";
    WriteTree(tree, files);
    CSourceDocument output;
    output.SetText(QString());
    CSourceEditView outputView(output);
    outputView.resize(1000, 400);
    outputView.show();
    // The output window's manager feeds the document on screen, on the
    // window's own thread, as in the environment.
    COutputWindowManager& manager = GetOutputWindowManager();
    manager.GetHooks().showOutputView = [&output](const QString& text) {
        output.SetText(text);
        return true;
    };
    TextMailbox mail;
    manager.GetHooks().appendToDocument = [&output, &outputView, &mail](const QString& text) {
        if (mail.Put(text))
            QMetaObject::invokeMethod(
                &outputView, [&output, &mail] { output.AppendText(mail.Take(), 0); }, Qt::QueuedConnection);
    };
    CFindInFilesEngine& engine = GetFindInFiles();
    CFindInFilesEngine::Hooks& hooks = engine.GetHooks();
    hooks.reset = [&manager](const QString& header) { manager.Reset(header); };
    hooks.appendText = [&manager](const QString& text) { manager.AppendText(text); };
    hooks.addPoints = [&manager](const QList<FoundLine>& found) { manager.AddPoints(found); };
    FindState& state = GetFindState();
    state.findHistory = QStringList{QStringLiteral("grid")};
    state.folderHistory = QStringList{QString::fromStdString(tree)};
    state.maskHistory = QStringList{QStringLiteral("*.hop")};
    state.findOptions = FIND_SUBFOLDERS | FIND_WHOLE_WORD | FIND_MATCH_CASE;

    // The window's own clock: a 10 ms timer whose worst gap is measured.
    QElapsedTimer tick;
    qint64 worstGap = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&tick, &worstGap] { worstGap = std::max(worstGap, tick.restart()); });
    timer.restart();
    engine.Start();
    tick.start();
    clock.start(10);
    while (engine.IsRunning())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    engine.Wait();
    QApplication::processEvents();
    const double findSeconds = Seconds(timer);
    clock.stop();
    const int outputLines = output.GetLineCount();
    const long long listed = manager.GetPointCount();
    const QString last = manager.GetOutputLine(manager.GetLineCount() - 1);
    const double grepSeconds = Run("grep -rnw --include='*.hop' grid '" + tree + "' > '" + folder + "/grep.txt'");
    std::printf(
        "Find in Files, %d files in %d folders, %lld lines listed: %.2f s into the output window "
        "(%d lines shown); worst gap of the window's 10 ms clock %lld ms; %s\n",
        files, (files + 99) / 100, listed, findSeconds, outputLines, static_cast<long long>(worstGap),
        qPrintable(last));
    std::printf("  grep -rnw on the same tree %.2f s: ratio Find in Files / grep %.1f\n", grepSeconds,
                findSeconds / std::max(grepSeconds, 1e-3));
    hooks = CFindInFilesEngine::Hooks();
    manager.GetHooks() = COutputWindowManager::Hooks();
    const bool ok = allReplaced && sameBytes && listed == static_cast<long long>(files) * 5 &&
                    outputLines == listed + 3 && worstGap < 500;
    std::printf("%s\n", ok ? "all replaced, undone byte for byte, every hit listed, window live (gap < 0.5 s)"
                           : "A CHECK FAILED");
    return ok ? 0 : 1;
}
