#pragma once
// The base of the main frame that can hide the window into an icon of the
// desktop's notification area ("tray") and bring it back from there. The
// window's own menu (the popup of its menu bar, toolbars and panes, where a
// Linux desktop lets a program add to what its window offers) holds the item
// "Minimize to tray". A single click on the icon restores the window once the
// double-click time has passed, a double click at once; the icon exists
// exactly while the window is in the tray. A desktop without a notification
// area minimises the window as usual instead.
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

enum : int {
    SC_MINIMIZE_TO_TRAY = 368,  // with the 15 numbers above it
    IDS_MINIMIZE_TO_TRAY = 323,
    IDS_TRAY_TIP = 128,
};

class CFrameMinimizeTray : public QMainWindow {
    Q_OBJECT

public:
    explicit CFrameMinimizeTray(QWidget* parent = nullptr);
    ~CFrameMinimizeTray() override;

    // Runs a system command of the window: 368 to 383 minimise it to the tray.
    // False for any other command.
    virtual bool OnSysCommand(int command);
    // Hides the window into the tray icon; minimises it where no tray exists.
    virtual void MinimizeToTray();
    bool IsTrayIconShown() const { return iconShown_; }
    QSystemTrayIcon* GetTrayIcon() const { return tray_; }
    // What the tray icon reports of the mouse.
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);

    // Whether the desktop has a notification area; tests put their own answer.
    static void SetTrayAvailability(std::function<bool()> available);

    // The picture of the program, for its window and its tray icon.
    static QIcon ApplicationIcon();

    // The window's own menu, with "Minimize to tray" at its end.
    QMenu* createPopupMenu() override;

private:
    // Removes the tray icon; true when it is gone.
    bool RemoveTrayIcon();
    void RestoreFromTray();

    QSystemTrayIcon* tray_ = nullptr;
    bool iconShown_ = false;
    // Waits out a possible double click after a single one.
    QTimer clickTimer_;
};
