// Search on large inputs, with the window on screen (offscreen platform):
//  - Replace All of a(i) by A(i) in a 100 MB source of 1,416,995 lines
//    (three lines of four hold the text, one of them twice) in an open
//    source view, and the one undo that takes it all back; each against sed
//    doing the same replacement on the same file, in rounds of this run:
//    CPU time (user and system) and the median of the rounds' ratios, the
//    memory of the process, and the worst gap of a 10 ms clock of the
//    window while each runs;
//  - Find in Files over a tree of 10,000 files made here (100 folders of 100
//    files, every tenth line a hit), listed in an output window on screen,
//    while the user-interface thread keeps a 10 ms timer going: the worst
//    gap between its ticks says whether the window stays live; against
//    grep -rn over the same tree.
//   bench_find_replace FOLDER [LINES] [FILES]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "BenchSupport.h"
#include "editors/FindInFiles.h"
#include "editors/FindText.h"
#include "editors/VelixDocument.h"
#include "editors/views/SourceEditView.h"
#include "platform/Messages.h"
#include "project/OutputWindowManager.h"

namespace {

double Seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

// User and system seconds of this process (or of its finished children).
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs a shell command and gives its wall time in seconds.
double Run(const std::string& command) {
    QElapsedTimer timer;
    timer.start();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "failed: %s\n", command.c_str());
    return Seconds(timer);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The CPU seconds of a shell command (its shell included).
double RunCpu(const std::string& command) {
    const double before = CpuSeconds(RUSAGE_CHILDREN);
    Run(command);
    return CpuSeconds(RUSAGE_CHILDREN) - before;
}

// The source of Replace All: Fortran-like lines of 70 to 72 bytes; returns
// how often a(i) occurs in it.
int WriteSource(const std::string& path, int lines) {
    static const char* const kForms[] = {"      a(i) = b(i) * 0.5 + c(i-1) * 0.25 + d(i+1)    ! line %10d\n",
                                         "      s = s + a(i)*a(i) - w(i)*w(i) + 2.0*q(i,j)    ! line %10d\n",
                                         "      grid(i,j) = (grid(i-1,j) + grid(i+1,j)) * 0.5   ! line %10d\n",
                                         "      IF (a(i) .GT. amax) amax = b(i) + 1.0E-3 * r   ! line %10d\n"};
    static const int kOccurrences[] = {1, 2, 0, 1};
    std::ofstream out(path, std::ios::binary);
    char line[160];
    int occurrences = 0;
    for (int i = 0; i < lines; ++i) {
        out.write(line, std::snprintf(line, sizeof line, kForms[i % 4], i));
        occurrences += kOccurrences[i % 4];
    }
    return occurrences;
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

// The worst gap between the ticks of a 10 ms clock of the window while
// `work` runs, in milliseconds.
template <class Work>
qint64 WorstGapDuring(Work work) {
    QElapsedTimer tick;
    qint64 worst = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&tick, &worst] { worst = std::max(worst, tick.restart()); });
    tick.start();
    clock.start(10);
    work();
    worst = std::max(worst, tick.elapsed());
    clock.stop();
    return worst;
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
    const int lines = argc > 2 ? std::atoi(argv[2]) : 1416995;
    const int files = argc > 3 ? std::atoi(argv[3]) : 10000;

    // ---- Replace All ----
    const std::string source = folder + "/big.for";
    const int occurrences = WriteSource(source, lines);
    const long long sourceBytes = static_cast<long long>(QFileInfo(QString::fromStdString(source)).size());
    // The window turns its event loop at each report of a long edit, as the
    // main frame's progress window does.
    CVelixDocument::GetHooks().progress = [](CSimpleDocument&, int) { QCoreApplication::processEvents(); };
    CVelixDocument document;
    if (!document.OnOpenDocument(QString::fromStdString(source)))
        return 1;
    CSourceEditView view(document);
    view.resize(1000, 800);
    view.show();
    QApplication::processEvents();
    const long openedKb = StatusKb("VmRSS");
    // Rounds of sed, Replace All and its undo in turn: each round's ratios
    // are taken between runs that met the same load, and their medians
    // judged. The first round's texts are checked.
    constexpr int kRounds = 3;
    const std::string sedCommand = "sed -e 's/a(i)/A(i)/g' '" + source + "' > '" + folder + "/sed.for'";
    std::vector<double> replaceRatios;
    std::vector<double> undoRatios;
    bool allReplaced = true;
    bool sameAsSed = true;
    bool sameBytes = true;
    qint64 replaceGap = 0;
    qint64 undoGap = 0;
    long replacePeakKb = 0;
    long undoPeakKb = 0;
    for (int round = 1; round <= kRounds; ++round) {
        const double sedCpu = std::max(RunCpu(sedCommand), 1e-3);

        ResetPeak();
        int replaced = 0;
        double cpu = CpuSeconds(RUSAGE_SELF);
        const qint64 roundReplaceGap = WorstGapDuring([&] {
            replaced = view.GetEditor().ReplaceAll(QStringLiteral("a(i)"), QStringLiteral("A(i)"), false, true);
            view.viewport()->repaint();
        });
        const double replaceCpu = CpuSeconds(RUSAGE_SELF) - cpu;
        const long replacedKb = StatusKb("VmRSS");
        const long roundReplacePeakKb = StatusKb("VmHWM");
        allReplaced = allReplaced && replaced == occurrences;
        if (round == 1) {
            const std::string replacedCopy = folder + "/replaced.for";
            document.DoSave(QString::fromStdString(replacedCopy), false);
            sameAsSed = SameFiles(replacedCopy, folder + "/sed.for");
        }

        ResetPeak();
        cpu = CpuSeconds(RUSAGE_SELF);
        const qint64 roundUndoGap = WorstGapDuring([&] {
            view.GetEditor().OnCommand(ID_EDIT_UNDO);
            view.viewport()->repaint();
        });
        const double undoCpu = CpuSeconds(RUSAGE_SELF) - cpu;
        const long roundUndoPeakKb = StatusKb("VmHWM");
        if (round == 1) {
            const std::string restored = folder + "/restored.for";
            document.DoSave(QString::fromStdString(restored), false);
            sameBytes = SameFiles(source, restored);
        }

        replaceRatios.push_back(replaceCpu / sedCpu);
        undoRatios.push_back(undoCpu / sedCpu);
        replaceGap = std::max(replaceGap, roundReplaceGap);
        undoGap = std::max(undoGap, roundUndoGap);
        replacePeakKb = std::max(replacePeakKb, roundReplacePeakKb);
        undoPeakKb = std::max(undoPeakKb, roundUndoPeakKb);
        std::printf(
            "Round %d: sed CPU %.2f s; Replace All CPU %.2f s (x %.2f), window's worst gap %lld ms, %ld MB after "
            "it (peak %ld); undo CPU %.2f s (x %.2f), worst gap %lld ms, peak %ld MB\n",
            round, sedCpu, replaceCpu, replaceRatios.back(), static_cast<long long>(roundReplaceGap), replacedKb / 1024,
            roundReplacePeakKb / 1024, undoCpu, undoRatios.back(), static_cast<long long>(roundUndoGap),
            roundUndoPeakKb / 1024);
    }
    const double replaceRatio = Median(replaceRatios);
    const double undoRatio = Median(undoRatios);
    std::printf("Replace All of a(i) by A(i), %d lines (%.1f MB), %d replaced: %s; the undo: %s\n", lines,
                static_cast<double>(sourceBytes) / 1e6, occurrences,
                sameAsSed && allReplaced ? "the text sed gives" : "A TEXT OTHER THAN SED'S",
                sameBytes ? "the file written back byte for byte" : "THE UNDONE TEXT DIFFERS");
    std::printf(
        "  %ld MB open; medians of %d rounds against sed on the same file: Replace All x %.2f, undo x %.2f "
        "(limit 2)\n",
        openedKb / 1024, kRounds, replaceRatio, undoRatio);
    CVelixDocument::GetHooks().progress = {};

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
    QElapsedTimer timer;
    timer.start();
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
    // A long edit shows its progress after half a second and turns the
    // event loop at least every tenth after that.
    constexpr qint64 kEditGapMs = 600;
    const bool memoryKept = replacePeakKb <= openedKb * 13 / 10 && undoPeakKb <= openedKb * 13 / 10;
    const bool ok = allReplaced && sameAsSed && sameBytes && replaceRatio <= 2 && undoRatio <= 2 &&
                    replaceGap <= kEditGapMs && undoGap <= kEditGapMs && memoryKept &&
                    listed == static_cast<long long>(files) * 5 && outputLines == listed + 3 && worstGap < 500;
    std::printf("%s\n", ok ? "all replaced as sed does within x 2 of its time, undone byte for byte, peaks within "
                             "1.3 x the open document, every hit listed, window live (edits' gaps <= 0.6 s, "
                             "Find in Files' < 0.5 s)"
                           : "A CHECK FAILED");
    return ok ? 0 : 1;
}
