#pragma once
// The main frame's status bar: the message pane, a progress bar for long
// operations, the caret, encoding, column-selection and overwrite panes of
// the active view, and an icon that shows the state of the connection to the
// run-time monitor. A double click on the icon connects (or shows the
// connection's properties), one on the caret pane opens Go To; a right click
// on the icon offers the connection commands.
#include <QStatusBar>

#include <functional>

#include "platform/Commands.h"

class QLabel;
class QProgressBar;
class QTimer;

// The connection icons.
enum : int {
    IDI_CONNECTION_OFF = 262,
    IDI_CONNECTION_ON = 263,
    IDI_CONNECTION_BUSY = 264,
};

class CVelixStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit CVelixStatusBar(QWidget* parent = nullptr);

    // Whether the monitor connection is made; the connection sets it.
    void SetConnectedQuery(std::function<bool()> isConnected) { isConnected_ = std::move(isConnected); }
    // Whether the environment waits for a monitor to connect to it.
    void SetWaitingQuery(std::function<bool()> isWaiting) { isWaiting_ = std::move(isWaiting); }

    // May be called from any thread: the change is made on the
    // user-interface thread.
    void SetConnectionIcon(int iconId);
    void SetProgress(int percent);

    // The progress steps by a tenth every n × 100 ms (at least 100 ms) and
    // stays full at the end, until StopProgress.
    void StartProgress(unsigned n);
    void StopProgress();

    void SetPaneText(int id, const QString& text);
    QString GetPaneText(int id) const;
    void EnablePane(int id, bool enabled);
    bool IsPaneEnabled(int id) const;
    // The pane at a point of the bar (panes 1 to 6), 0 for none.
    int PaneAt(const QPoint& point) const;

    int GetConnectionIcon() const { return connectionIcon_; }
    int GetProgress() const;
    int GetProgressInterval() const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QLabel* AddTextPane(int id);
    QWidget* Pane(int id) const;
    void StepProgress();

    QProgressBar* progress_;
    QLabel* icon_;
    QTimer* progressTimer_;
    int connectionIcon_ = 0;
    std::function<bool()> isConnected_;
    std::function<bool()> isWaiting_;
};
