#pragma once
// What the window tests share: one application object for the whole test
// program (offscreen), with the configuration and runtime folders in a
// folder of the test's own, so that no test touches the user's settings.
#include <QApplication>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

// Makes the application object on first use (see ShellTestMain.cpp).
void EnsureApplication();
// The configuration folder the tests use ($XDG_CONFIG_HOME).
QString TestConfigFolder();

// Runs the event loop for `ms` milliseconds.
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
