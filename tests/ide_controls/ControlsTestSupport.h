#pragma once
// What the widget tests share: one application object for the whole test
// program (offscreen), and a way to act on a modal window once it is open.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <QEventLoop>

// The application object lives from the first test that needs it to the end
// of the test program (see ControlsTestMain.cpp).
void EnsureApplication();

// Runs the event loop, which goes idle in between, for `ms` milliseconds.
inline void RunEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs `act` on the active modal widget (or popup) as soon as the event loop
// shows one; for code that runs a dialog or menu modally.
inline void WhenModalShown(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* shown = QApplication::activePopupWidget();
        if (!shown)
            shown = QApplication::activeModalWidget();
        if (!shown || !shown->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(shown);
    });
    timer->start();
}
