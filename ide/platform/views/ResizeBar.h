#pragma once
// The base of the docking panes (project, parts, variables, process, call
// stack): a dockable pane that can float, close and be tabbed with others,
// whose client area hands every size change to the derived pane's Layout.
#include <QDockWidget>
#include <QPointer>
#include <QRect>
#include <QSize>

class QMainWindow;

class CResizeBar : public QDockWidget {
    Q_OBJECT

public:
    explicit CResizeBar(QWidget* parent = nullptr);

    // Creates the pane in `frame` with its caption, its docking side, its
    // default size and its number (a pane is found by that number).
    bool CreateBar(QMainWindow* frame, const QString& caption, Qt::DockWidgetArea area, QSize size, int id);
    // Implemented by each pane: CreateBar with its own settings, then its
    // child controls inside GetClient().
    virtual bool CreatePane(QMainWindow* frame) = 0;

    int GetId() const { return id_; }
    QSize GetDefaultSize() const { return defaultSize_; }
    Qt::DockWidgetArea GetDefaultArea() const { return defaultArea_; }
    // The widget that holds the pane's child controls.
    QWidget* GetClient() const { return client_; }

    // Lays the child controls out in the client rectangle.
    void AdjustLayout();

    // Whether the pane can be seen: shown, and in front where it shares a
    // tabbed slot with others.
    bool IsShown() const { return isVisible() && inView_; }
    // Brings the pane into view and gives its main control the keyboard: a
    // hidden pane is shown, a pane behind another's tab comes to the front.
    void ShowPane();
    // The control that takes the keyboard when the pane is shown; without
    // one, the first control of the client that takes it.
    void SetFocusControl(QWidget* control) { focusControl_ = control; }
    QWidget* GetFocusControl() const;

protected:
    // Places the child controls within `area`; the base has none.
    virtual void Layout(const QRect& area);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* client_;
    QPointer<QWidget> focusControl_;
    bool inView_ = true;
    int id_ = 0;
    QSize defaultSize_;
    Qt::DockWidgetArea defaultArea_ = Qt::LeftDockWidgetArea;
};

// A pane that as yet has no child controls of its own: the frame's panes
// until their contents are built.
class CEmptyPane : public CResizeBar {
    Q_OBJECT

public:
    CEmptyPane(const QString& caption, Qt::DockWidgetArea area, QSize size, int id);
    bool CreatePane(QMainWindow* frame) override;

private:
    QString caption_;
    Qt::DockWidgetArea area_;
    QSize size_;
    int paneId_;
};
