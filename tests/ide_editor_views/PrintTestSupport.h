#pragma once
// What the printing tests share: a printer that writes a PDF file at 600
// pixels per inch on A4, the page's area less the 10-mm margins, and
// poppler's reading of the file (pdfinfo, pdftotext).
#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProgressDialog>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "ProcessRunner.h"

constexpr int kPrintDpi = 600;

inline std::unique_ptr<QPrinter> PdfPrinter(const std::string& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(path));
    printer->setResolution(kPrintDpi);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    return printer;
}

// The page's drawing height and width less 10 mm on each side, in pixels.
inline int PrintAreaHeight(const QPrinter& printer) {
    return printer.pageLayout().paintRectPixels(kPrintDpi).height() - 2 * qRound(kPrintDpi * 10 / 25.4);
}
inline int PrintAreaWidth(const QPrinter& printer) {
    return printer.pageLayout().paintRectPixels(kPrintDpi).width() - 2 * qRound(kPrintDpi * 10 / 25.4);
}

inline int PdfPageCount(const std::string& path) {
    const ProcessResult info = RunProcess("pdfinfo", {path});
    if (info.exitCode != 0)
        return -1;
    const size_t at = info.out.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.out.substr(at + 6));
}

inline QString PdfPageText(const std::string& path, int page) {
    const std::string n = std::to_string(page);
    const ProcessResult text = RunProcess("pdftotext", {"-layout", "-f", n, "-l", n, path, "-"});
    return text.exitCode == 0 ? QString::fromStdString(text.out) : QStringLiteral("(pdftotext failed)");
}

// A source of `count` lines "      x(i) = y(i) + 1.", i from 1.
inline QString AssignmentLines(int count) {
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("      x(%1) = y(%1) + 1.\r\n").arg(i);
    return text;
}

// Watches a print job from the event loop: how often it turned, and the
// texts the progress window showed, each once; `onShown` may act on the
// window (cancel it).
class ProgressWatch {
public:
    explicit ProgressWatch(std::function<void(QProgressDialog&)> onShown = {}) {
        QObject::connect(&ticker_, &QTimer::timeout, [this, onShown] {
            ++turns;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(window);
                if (!progress || !progress->isVisible())
                    continue;
                if (!shown.contains(progress->labelText()))
                    shown << progress->labelText();
                if (onShown)
                    onShown(*progress);
            }
        });
        ticker_.start(0);
    }

    int turns = 0;
    QStringList shown;

private:
    QTimer ticker_;
};
