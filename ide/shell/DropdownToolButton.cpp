/*
 * Splits a toolbar button in two: a left press on the arrow emits a notification with the button's
 * screen rectangle, and other presses go to QToolButton, which runs the action.
 */
#include "shell/DropdownToolButton.h"

#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QTimer>

#include "platform/Resources.h"

CDropdownToolButton::CDropdownToolButton(QAction* action, int commandId, int menuId, QWidget* toolbar)
    : QToolButton(toolbar) {
    setDefaultAction(action);
    setPopupMode(QToolButton::MenuButtonPopup);
    // The menu only makes the style draw the arrow.
    auto* arrowMenu = new QMenu(this);
    const QList<MenuNode> menu = LoadMenuResource(menuId);
    arrowMenu->setTitle(menu.isEmpty() ? QString() : menu.first().text);
    setMenu(arrowMenu);
    notification_.source = toolbar;
    notification_.sourceId = commandId;
}

bool CDropdownToolButton::IsOnArrow(const QPoint& point) const {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style is asked for the arrow's place, so the test matches what is drawn.
    const QRect arrow = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
    return arrow.contains(point);
}

void CDropdownToolButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && IsOnArrow(event->position().toPoint())) {
        OpenPopupMenu();
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void CDropdownToolButton::OpenPopupMenu() {
    notification_.rect = QRect(mapToGlobal(QPoint(0, 0)), size());
    // A copy travels with the timer, so a later press cannot change it. The signal goes out after
    // the mouse event is finished.
    const DropdownNotification sent = notification_;
    QTimer::singleShot(0, this, [this, sent] { emit dropdownRequested(sent); });
}
