#include "platform/views/ResizeBar.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>

CResizeBar::CResizeBar(QWidget* parent) : QDockWidget(parent), client_(new QWidget(this)) {
    setWidget(client_);
    client_->installEventFilter(this);
    // A pane behind another's tab stays visible to Qt, out of sight: the
    // signal tells when its tab comes to the front or goes behind.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool inView) { inView_ = inView; });
}

bool CResizeBar::CreateBar(QMainWindow* frame, const QString& caption, Qt::DockWidgetArea area, QSize size, int id) {
    if (!frame)
        return false;
    id_ = id;
    defaultSize_ = size;
    defaultArea_ = area;
    setWindowTitle(caption);
    setObjectName(QStringLiteral("pane-%1").arg(id));
    setProperty("velixId", id);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setParent(frame);
    return true;
}

void CResizeBar::AdjustLayout() { Layout(client_->rect()); }

void CResizeBar::Layout(const QRect& /*area*/) {}

QWidget* CResizeBar::GetFocusControl() const {
    if (focusControl_)
        return focusControl_;
    for (QWidget* control : client_->findChildren<QWidget*>()) {
        if (control->focusPolicy() & Qt::TabFocus)
            return control;
    }
    return nullptr;
}

void CResizeBar::ShowPane() {
    show();
    // In a tabbed slot the pane's tab comes to the front: once the window's
    // layout has given the shown pane its tab again.
    if (QWidget* window = parentWidget(); window && window->layout())
        window->layout()->activate();
    raise();
    if (isFloating())
        activateWindow();
    if (QWidget* control = GetFocusControl())
        control->setFocus(Qt::ShortcutFocusReason);
}

bool CResizeBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize)
        AdjustLayout();
    return QDockWidget::eventFilter(watched, event);
}

CEmptyPane::CEmptyPane(const QString& caption, Qt::DockWidgetArea area, QSize size, int id)
    : caption_(caption), area_(area), size_(size), paneId_(id) {}

bool CEmptyPane::CreatePane(QMainWindow* frame) { return CreateBar(frame, caption_, area_, size_, paneId_); }
