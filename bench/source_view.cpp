// The source view on a source of 1,000,000 lines: the CPU time from opening
// the file to its last page shown after Ctrl+End, the CPU time a keystroke
// at line 500,000 takes with its repaint against a QPlainTextEdit holding
// the same text (keystrokes taken in turns, so that both see the same
// machine), and how many lines the colouring lexes again after an edit.
//   bench_source_view FOLDER [LINES [KEYS]]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "editors/EditorOptions.h"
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

// CPU time in milliseconds: of the process (all its threads), or of the
// calling thread.
double CpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The thread's CPU time of one keystroke with the repaint it causes.
double TimedKey(QWidget* target, QWidget* painted, int key, const QString& text) {
    const double start = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    Key(target, key, Qt::NoModifier, text);
    painted->repaint();
    return CpuMs(CLOCK_THREAD_CPUTIME_ID) - start;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_source_view FOLDER [LINES [KEYS]]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int keys = argc > 3 ? std::atoi(argv[3]) : 201;
    const std::string path = std::string(argv[1]) + "/big.hop";
    WriteSource(path, lines);

    QElapsedTimer timer;
    timer.start();
    const double openStart = CpuMs();
    CSourceDocument document;
    if (!document.OnOpenDocument(QString::fromStdString(path)))
        return 1;
    document.SetDocType(DOCTYPE_AUTO);
    const double loadCpuMs = CpuMs() - openStart;
    CSourceEditView view(document);
    view.resize(1000, 800);
    view.show();
    view.setFocus();
    QApplication::processEvents();
    Key(&view, Qt::Key_End, Qt::ControlModifier);
    view.viewport()->repaint();
    const double openCpuMs = CpuMs() - openStart;
    const double openMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const long long lexedToEnd = document.GetLexStateCache().GetLexedLines();
    const bool atEnd = view.GetEditor().GetCaretLine() == lines - 1;

    // The reference: Qt's plain text editor with the same text, the same
    // window size and font family, its cursor at the same place.
    const double plainStart = CpuMs();
    QPlainTextEdit plain;
    {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        plain.setPlainText(QString::fromLatin1(file.readAll()));
    }
    const EditorOptions options = GetEditorOptions();
    QFont font(options.fontFace);
    font.setPixelSize(std::max(options.fontSize, 1));
    font.setStyleHint(QFont::Monospace);
    plain.setFont(font);
    plain.setLineWrapMode(QPlainTextEdit::NoWrap);
    plain.resize(1000, 800);
    plain.show();
    QApplication::processEvents();
    plain.moveCursor(QTextCursor::End);
    plain.viewport()->repaint();
    const double plainOpenCpuMs = CpuMs() - plainStart;
    QTextCursor cursor(plain.document()->findBlockByNumber(lines / 2));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 6);
    plain.setTextCursor(cursor);
    plain.centerCursor();
    plain.viewport()->repaint();

    // Keystrokes at line 500,000, each with its repaint, in turns.
    view.GetEditor().SetCaret(lines / 2, 6, true);
    view.viewport()->repaint();
    std::vector<double> ours;
    std::vector<double> reference;
    const long long lexedBefore = document.GetLexStateCache().GetLexedLines();
    // An "x" and a Backspace in turn keep the line as long as it was, so
    // that neither view scrolls sideways.
    for (int i = 0; i < keys; ++i) {
        const int key = i % 2 == 0 ? Qt::Key_X : Qt::Key_Backspace;
        const QString text = i % 2 == 0 ? QStringLiteral("x") : QString();
        ours.push_back(TimedKey(&view, view.viewport(), key, text));
        reference.push_back(TimedKey(&plain, plain.viewport(), key, text));
    }
    const long long lexedByTyping = document.GetLexStateCache().GetLexedLines() - lexedBefore;
    const bool sameLine = view.GetEditor().GetCaretLine() == lines / 2 && plain.textCursor().blockNumber() == lines / 2;

    // Opening a block comment on a line without one changes the states of
    // the lines below up to the next end of a comment, five lines further.
    const long long beforeComment = document.GetLexStateCache().GetLexedLines();
    view.GetEditor().SetCaret(lines / 2 + 2, 0, true);
    Key(&view, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
    Key(&view, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
    view.viewport()->repaint();
    const long long lexedByComment = document.GetLexStateCache().GetLexedLines() - beforeComment;

    const double keyMs = Median(ours);
    const double referenceMs = Median(reference);
    std::printf(
        "source view, %d lines: open and show the last page after Ctrl+End %.0f ms of CPU, %.0f ms of wall time "
        "(%s; loading %.0f ms of CPU, %lld lines lexed); QPlainTextEdit %.0f ms of CPU, ratio %.2f\n",
        lines, openCpuMs, openMs, atEnd ? "caret on the last line" : "CARET NOT AT THE END", loadCpuMs, lexedToEnd,
        plainOpenCpuMs, openCpuMs / plainOpenCpuMs);
    std::printf(
        "keystroke at line %d with its repaint, CPU time: median %.3f ms, worst %.3f ms; QPlainTextEdit median "
        "%.3f ms, worst %.3f ms; ratio %.2f (%d keys each%s)\n",
        lines / 2, keyMs, *std::max_element(ours.begin(), ours.end()), referenceMs,
        *std::max_element(reference.begin(), reference.end()), keyMs / referenceMs, keys,
        sameLine ? "" : ", NOT ON THE SAME LINE");
    std::printf(
        "lines lexed again: %lld for %d keystrokes (an x and a Backspace in turn) that change no state, %lld after "
        "opening a block comment "
        "that the text closes five lines below (%d rows shown)\n",
        lexedByTyping, keys, lexedByComment, view.GetEditor().GetVisibleLineCount());
    const bool ok = atEnd && sameLine && openCpuMs <= 1500 && keyMs <= 1.5 * referenceMs;
    std::printf("%s\n", ok ? "within the limits (1.5 s of CPU to the last page; 1.5 x QPlainTextEdit's keystroke)"
                           : "OVER THE LIMITS");
    return 0;
}
