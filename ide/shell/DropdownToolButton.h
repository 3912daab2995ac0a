#pragma once
// The toolbar button of Undo and Redo with a drop-down arrow. A click on the
// button runs the command; a click on the arrow opens no menu but asks the
// active view to show its undo or redo list under the button.
#include <QPointer>
#include <QRect>
#include <QToolButton>

class QAction;

// The notification code the arrow sends.
constexpr int kDropdownNotifyCode = -711;

// What the button tells: the toolbar, the command and the button's place on
// the screen.
struct DropdownNotification {
    QPointer<QWidget> source;
    int sourceId = 0;
    int code = kDropdownNotifyCode;
    QRect rect;
};

class CDropdownToolButton : public QToolButton {
    Q_OBJECT

public:
    // `action` is the command's shared action; `menuId` the menu that gives
    // the button its arrow (its items are never shown).
    CDropdownToolButton(QAction* action, int commandId, int menuId, QWidget* toolbar);

    int GetCommandId() const { return notification_.sourceId; }
    // Tells the main frame that the arrow was pressed: the notification is
    // posted and reaches the active view after the current event.
    void OpenPopupMenu();

signals:
    void dropdownRequested(const DropdownNotification& notification);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool IsOnArrow(const QPoint& point) const;

    DropdownNotification notification_;
};
