// The source view on a source of 1,000,000 lines: the time from opening the
// file to its last page shown after Ctrl+End, the time a keystroke at line
// 500,000 takes with its repaint, and how many lines the colouring lexes
// again after an edit.
//   bench_source_view FOLDER [LINES]
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "editors/SourceDocument.h"
#include "editors/views/SourceEditView.h"

namespace {

// A Velix source with comments, block comments and keywords.
void WriteSource(const std::string& path, int lines) {
    static const char* const kShapes[] = {
        "      COMPUTE x(i,j) = (y(i-1,j) + y(i+1,j)) * 0.25 + z(i,j).",
        "   ! a comment about the loop",
        "\tDOMAIN d = (i = 1 .. n, j = 1 .. m). /* a block",
        "      comment that closes */ ASSUME u(k) = 0 ON bound(k).",
        "",
        "      OUTPUT \"velix.dat\" u(i,j), res, count.",
    };
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < lines; ++i)
        out << kShapes[i % 6] << ' ' << i << (i + 1 < lines ? "\r\n" : "");
}

void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_source_view FOLDER [LINES]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const std::string path = std::string(argv[1]) + "/big.hop";
    WriteSource(path, lines);

    QElapsedTimer timer;
    timer.start();
    CSourceDocument document;
    if (!document.OnOpenDocument(QString::fromStdString(path)))
        return 1;
    document.SetDocType(DOCTYPE_AUTO);
    const double loadMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    CSourceEditView view(document);
    view.resize(1000, 800);
    view.show();
    view.setFocus();
    QApplication::processEvents();
    Key(&view, Qt::Key_End, Qt::ControlModifier);
    view.viewport()->repaint();
    const double openMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const long long lexedToEnd = document.GetLexStateCache().GetLexedLines();
    const bool atEnd = view.GetEditor().GetCaretLine() == lines - 1;

    // Keystrokes at line 500,000, each with its repaint.
    view.GetEditor().SetCaret(lines / 2, 6, true);
    view.viewport()->repaint();
    std::vector<double> keystrokes;
    const long long lexedBefore = document.GetLexStateCache().GetLexedLines();
    for (int i = 0; i < 41; ++i) {
        timer.restart();
        Key(&view, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        view.viewport()->repaint();
        keystrokes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    const long long lexedByTyping = document.GetLexStateCache().GetLexedLines() - lexedBefore;

    // Opening a block comment on a line without one changes the states of
    // the lines below up to the next end of a comment, five lines further.
    const long long beforeComment = document.GetLexStateCache().GetLexedLines();
    view.GetEditor().SetCaret(lines / 2 + 2, 0, true);
    Key(&view, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
    Key(&view, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
    view.viewport()->repaint();
    const long long lexedByComment = document.GetLexStateCache().GetLexedLines() - beforeComment;

    std::printf(
        "source view, %d lines: open and show the last page after Ctrl+End %.0f ms (%s; loading %.0f ms, "
        "%lld lines lexed)\n",
        lines, openMs, atEnd ? "caret on the last line" : "CARET NOT AT THE END", loadMs, lexedToEnd);
    std::printf("keystroke at line %d with its repaint: median %.2f ms, worst %.2f ms (41 keys)\n", lines / 2,
                Median(keystrokes), *std::max_element(keystrokes.begin(), keystrokes.end()));
    std::printf(
        "lines lexed again: %lld for 41 keystrokes that change no state, %lld after opening a block comment "
        "that the text closes five lines below (%d rows shown)\n",
        lexedByTyping, lexedByComment, view.GetEditor().GetVisibleLineCount());
    const bool ok = atEnd && openMs < 1500 && Median(keystrokes) < 16;
    std::printf("%s\n", ok ? "within the limits (1.5 s, 16 ms)" : "OVER THE LIMITS");
    return 0;
}
