#include "shell/CrashReportViewer.h"

#include <QApplication>
#include <QTimer>

#include <unistd.h>

#include <cerrno>

#include "platform/UserPrompts.h"
#include "platform/views/PromptDialog.h"

namespace {

// A report is a few kilobytes; anything past this is no report of ours.
constexpr qint64 kMaxReportBytes = 1024 * 1024;

// The whole of the standard input, up to the limit.
QByteArray ReadReport() {
    QByteArray report;
    char buffer[4096];
    while (report.size() < kMaxReportBytes) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        report.append(buffer, got);
    }
    return report.left(kMaxReportBytes);
}

}  // namespace

int RunCrashReportViewer(int& argc, char** argv, const std::function<void(CPromptDialog& dialog)>& onShown) {
    const QByteArray report = ReadReport();
    if (report.isEmpty())
        return 1;
    QApplication application(argc, argv);
    CPromptDialog dialog(nullptr, QString::fromLocal8Bit(report), MB_ICONHAND | MB_OK, false);
    if (onShown)
        QTimer::singleShot(0, &dialog, [&dialog, &onShown] { onShown(dialog); });
    dialog.exec();
    return 0;
}
