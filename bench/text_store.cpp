// Loads and saves a source of 1,000,000 lines (about 60 MB) through the text
// store and prints the times and the memory the loaded text takes.
//   bench_text_store FOLDER [LINES]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "editors/FileLines.h"
#include "platform/Archive.h"
#include "platform/Files.h"

namespace {

// Lines of a Velix-like source in code page 1251, 58 characters on average
// (60 bytes with CR LF), written without holding the file in memory.
qint64 WriteSource(const std::string& path, int lines) {
    // The shapes differ in length, leading blanks, tabs and bytes above 0x7F, and the empty one
    // yields a line of just a space, the number and padding: i = 4 gives " 4", four spaces and CR
    // LF, 8 bytes.
    static const char* const kShapes[] = {
        "      COMPUTE x(i,j) = (y(i-1,j) + y(i+1,j)) * 0.25 + z(i,j);",
        "   ! \xEF\xF0\xE8\xEC\xE5\xF0 \xEA\xEE\xEC\xEC\xE5\xED\xF2\xE0\xF0\xE8\xFF to the loop",
        "\tDOMAIN d = (i = 1 .. n, j = 1 .. m);",
        "      ASSUME u(k) = 0 ON bound(k); ITERATION t UNTIL err < eps.",
        "",
        "      OUTPUT \"velix.dat\" u(i,j) FORMAT (5E14.6), res, count.",
    };
    // Binary mode keeps each CR LF as written, so the bytes counted below match those in the file.
    std::ofstream out(path, std::ios::binary);
    qint64 bytes = 0;
    for (int i = 0; i < lines; ++i) {
        std::string line = kShapes[i % 6];
        line += " ";
        line += std::to_string(i);
        // Pads with 0 to 16 trailing spaces, which a save has to keep for the copy to compare
        // equal.
        line.append(static_cast<size_t>(i % 17), ' ');
        line += "\r\n";
        // The last line loses its CR LF, so the round trip also covers a text that ends without a
        // line break.
        if (i + 1 == lines)
            line.resize(line.size() - 2);
        out << line;
        bytes += static_cast<qint64>(line.size());
    }
    return bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_text_store FOLDER [LINES]\n");
        return 1;
    }
    const std::string folder = argv[1];
    const int lines = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const std::string source = folder + "/source.hop";
    const std::string copy = folder + "/copy.hop";
    const qint64 size = WriteSource(source, lines);

    CFileLines store;
    // The empty store already exists here, so the growth measured from this baseline comes from
    // loading.
    ResetPeak();
    const long before = StatusKb("VmRSS");
    QElapsedTimer timer;
    // The block ends before the clock is read, so the load time includes destroying the archive
    // and then the file it reads from; the store outlives both.
    timer.start();
    {
        QFile file(QString::fromStdString(source));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        Archive archive(file, Archive::Load);
        store.Load(archive, CP_ACP);
    }
    const double loadSeconds = timer.nsecsElapsed() / 1e9;
    // Both figures are taken before the save, which therefore adds nothing to them.
    const long after = StatusKb("VmRSS");
    const long peak = StatusKb("VmHWM");

    timer.restart();
    QString error;
    const bool saved = WriteFileAtomically(
        QString::fromStdString(copy),
        [&](QIODevice& device) {
            Archive archive(device, Archive::Store);
            store.Save(archive, CP_ACP);
            archive.Flush();
        },
        &error);
    const double saveSeconds = timer.nsecsElapsed() / 1e9;
    // Compared after the save time is taken, and skipped when the save failed.
    const bool same = saved && SameFiles(source, copy);

    const double mb = size / 1e6;
    const double textRatio = (after - before) * 1024.0 / size;
    // Unlike textRatio, this does not subtract the baseline: a peak of 180,000 kB over a 60 MB
    // file gives 3.07, within the bound.
    const double peakRatio = peak * 1024.0 / size;
    std::printf("text store: %d lines, %.1f MB (code page 1251, CR LF)\n", store.GetLineCount(), mb);
    std::printf("  load  %.2f s  (%.0f MB/s)\n", loadSeconds, mb / loadSeconds);
    std::printf("  save  %.2f s  (%.0f MB/s), %s\n", saveSeconds, mb / saveSeconds,
                same ? "byte for byte the same file" : "DIFFERENT FILE");
    std::printf(
        "  memory of the loaded text %.0f MB = %.2f x the file; "
        "peak of the whole process %.0f MB = %.2f x the file (bound 3.5)\n",
        (after - before) / 1024.0, textRatio, peak / 1024.0, peakRatio);
    std::remove(source.c_str());
    std::remove(copy.c_str());
    // Only a differing copy or too high a peak fails the run; the times are just reported.
    if (!same || peakRatio > 3.5) {
        std::printf("  FAILED\n");
        return 1;
    }
    return 0;
}
