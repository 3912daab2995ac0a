/*
 * Lets a main window hide behind a system tray icon and come back when the icon is clicked.
 * MinimizeToTray shows the icon before it hides the window, and RestoreFromTray removes the icon
 * before it shows the window, so a failing tray does not leave the user without both. iconShown_
 * records what the icon reported about itself, not what was asked of it.
 */
#include "shell/FrameMinimizeTray.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include "platform/Resources.h"

namespace {

// The tip of a tray icon holds at most this many characters.
constexpr int kTrayTipLength = 63;

// One check shared by the frames of the process; SetTrayAvailability replaces it, and an empty
// function brings the default back.
std::function<bool()>& TrayAvailability() {
    static std::function<bool()> available = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    return available;
}

}  // namespace

CFrameMinimizeTray::CFrameMinimizeTray(QWidget* parent) : QMainWindow(parent) {
    setWindowIcon(ApplicationIcon());
    clickTimer_.setSingleShot(true);
    connect(&clickTimer_, &QTimer::timeout, this, &CFrameMinimizeTray::RestoreFromTray);
}

CFrameMinimizeTray::~CFrameMinimizeTray() {
    // Stopped first, so a click still waiting cannot restore a window that is being destroyed.
    clickTimer_.stop();
    RemoveTrayIcon();
}

void CFrameMinimizeTray::SetTrayAvailability(std::function<bool()> available) {
    TrayAvailability() = available ? std::move(available) : [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
}

QIcon CFrameMinimizeTray::ApplicationIcon() {
    // Drawn once, at the first call, and then reused. Pixmaps need a running QApplication, so that
    // call must come after it is created.
    static const QIcon icon = [] {
        QIcon made;
        for (int size : {16, 32, 48}) {
            QPixmap picture(size, size);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(0x1F, 0x4E, 0x9A));
            painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
            QPainterPath letter;
            letter.moveTo(size * 0.2, size * 0.22);
            letter.lineTo(size * 0.5, size * 0.8);
            letter.lineTo(size * 0.8, size * 0.22);
            painter.setPen(QPen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(letter);
            painter.end();
            made.addPixmap(picture);
        }
        return made;
    }();
    return icon;
}

bool CFrameMinimizeTray::OnSysCommand(int command) {
    // Sixteen numbers count as the command, because Windows keeps the low four bits of a system
    // command for itself.
    if (command < SC_MINIMIZE_TO_TRAY || command > SC_MINIMIZE_TO_TRAY + 15)
        return false;
    MinimizeToTray();
    return true;
}

void CFrameMinimizeTray::MinimizeToTray() {
    // Without a tray the window is minimized normally, so it stays reachable.
    if (!TrayAvailability()()) {
        showMinimized();
        return;
    }
    if (!iconShown_) {
        // The icon object is made once and reused, so its signal is connected a single time.
        if (!tray_) {
            tray_ = new QSystemTrayIcon(this);
            connect(tray_, &QSystemTrayIcon::activated, this, &CFrameMinimizeTray::OnTrayActivated);
        }
        tray_->setIcon(ApplicationIcon());
        tray_->setToolTip(LoadResString(IDS_TRAY_TIP).left(kTrayTipLength));
        tray_->show();
        iconShown_ = tray_->isVisible();
    }
    // An icon that could not be added leaves the window where it is.
    if (iconShown_)
        hide();
}

void CFrameMinimizeTray::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        // A click may be the first half of a double click, so restoring waits for that interval. A
        // double click stops the timer and restores at once.
        if (iconShown_ && !clickTimer_.isActive())
            clickTimer_.start(QApplication::doubleClickInterval());
        return;
    case QSystemTrayIcon::DoubleClick:
        clickTimer_.stop();
        RestoreFromTray();
        return;
    case QSystemTrayIcon::Unknown:
    case QSystemTrayIcon::Context:
    case QSystemTrayIcon::MiddleClick: return;
    }
}

bool CFrameMinimizeTray::RemoveTrayIcon() {
    if (iconShown_ && tray_) {
        tray_->hide();
        iconShown_ = tray_->isVisible();
    }
    // True also when there was no icon to remove.
    return !iconShown_;
}

void CFrameMinimizeTray::RestoreFromTray() {
    // An icon that stays leaves the window hidden; the next click tries again.
    if (!RemoveTrayIcon())
        return;
    show();
    raise();
    activateWindow();
}

QMenu* CFrameMinimizeTray::createPopupMenu() {
    QMenu* menu = QMainWindow::createPopupMenu();
    // QMainWindow gives null when it has no toolbars or dock widgets to list.
    if (!menu)
        menu = new QMenu(this);
    menu->addSeparator();
    QAction* minimize = menu->addAction(LoadResString(IDS_MINIMIZE_TO_TRAY));
    minimize->setObjectName(QStringLiteral("minimize-to-tray"));
    connect(minimize, &QAction::triggered, this, [this] { OnSysCommand(SC_MINIMIZE_TO_TRAY); });
    return menu;
}
