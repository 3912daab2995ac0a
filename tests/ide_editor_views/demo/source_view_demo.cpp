// The source view alone in a window, for looking at it under Xvfb: opens the
// file named on the command line, Ctrl+S saves it, the title shows the
// document's title and the caret position.
//   source_view_demo FILE
#include <QApplication>
#include <QMainWindow>
#include <QShortcut>

#include "editors/SourceDocument.h"
#include "editors/views/SourceEditView.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CSourceDocument document;
    if (!document.OnOpenDocument(QString::fromLocal8Bit(argv[1])))
        return 1;
    QMainWindow window;
    auto* view = new CSourceEditView(document);
    window.setCentralWidget(view);
    const auto retitle = [&] {
        window.setWindowTitle(document.GetTitle() + QStringLiteral(" - ") + view->GetPositionText());
    };
    QObject::connect(view, &CSourceEditView::caretMoved, &window, retitle);
    auto* save = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), &window);
    QObject::connect(save, &QShortcut::activated, &window, [&] {
        document.DoFileSave();
        retitle();
    });
    retitle();
    window.resize(640, 400);
    window.show();
    view->setFocus();
    return app.exec();
}
