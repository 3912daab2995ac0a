/*
 * Lays out the status bar's permanent panes (a progress bar, four texts and a connection lamp) and
 * turns mouse actions on some of them into commands. Each pane carries its id in the "velixId"
 * property; Pane finds the widget by it, and the text, enabling and hit-testing methods build on
 * that lookup. SetConnectionIcon and SetProgress move their work to the bar's own thread, while
 * the other methods touch the widgets directly and belong on that thread. The progress value is
 * either set outright or stepped by a timer between StartProgress and StopProgress.
 */
#include "shell/VelixStatusBar.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include "platform/Resources.h"
#include "platform/views/CommandManager.h"
#include "platform/views/ContextMenu.h"
#include "res/CommandTable.h"

namespace {

constexpr int kProgressWidth = 97;
constexpr int kIconSize = 16;
constexpr int kMinProgressPeriodMs = 100;
constexpr int kProgressStep = 10;
constexpr int kConnectionMenuId = 183;

// The three connection states as small lamps: grey off, green on, amber busy.
QPixmap ConnectionPixmap(int iconId) {
    // Grey is also the answer for an id that is neither the on nor the busy icon.
    QColor colour(Qt::gray);
    if (iconId == IDI_CONNECTION_ON)
        colour = QColor(0, 170, 0);
    else if (iconId == IDI_CONNECTION_BUSY)
        colour = QColor(230, 160, 0);
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    // The circle spans 2.5 to 13.5 in the 16-pixel square, so the one-pixel outline covers whole
    // pixels at its extremes.
    painter.drawEllipse(QRectF(2.5, 2.5, kIconSize - 5, kIconSize - 5));
    return pixmap;
}

// Runs `work` on the object's thread: at once there, queued from elsewhere.
void OnOwnThread(QObject* object, std::function<void()> work) {
    if (object->thread() == QThread::currentThread()) {
        work();
        return;
    }
    // The object is the call's context: if it is destroyed before the queued work runs, the work
    // is dropped, so a captured `this` is not used after its end. Work must capture its values by
    // copy, as the caller does not wait.
    QMetaObject::invokeMethod(object, std::move(work), Qt::QueuedConnection);
}

// The zero timer runs the command from the event loop, after the mouse handler that asked for it
// has returned.
void PostCommand(int id) {
    QTimer::singleShot(0, &GetCommandManager(), [id] { GetCommandManager().Execute(id); });
}

}  // namespace

CVelixStatusBar::CVelixStatusBar(QWidget* parent)
    : QStatusBar(parent), progress_(new QProgressBar(this)), icon_(new QLabel(this)), progressTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("statusbar-%1").arg(ID_VIEW_STATUS_BAR));
    progress_->setProperty("velixId", int(ID_INDICATOR_PROGRESS));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(kProgressWidth);
    progress_->setMaximumHeight(fontMetrics().height());
    // The order of the addPermanentWidget calls is the order of the panes on screen, so the lamp,
    // added last, stands at the end.
    addPermanentWidget(progress_);
    for (int id : {ID_INDICATOR_CARET, ID_INDICATOR_ENCODING, ID_INDICATOR_COLUMN, ID_INDICATOR_OVR})
        AddTextPane(id);
    icon_->setProperty("velixId", int(ID_INDICATOR_CONNECTION));
    icon_->setFixedSize(kIconSize, kIconSize);
    icon_->setAlignment(Qt::AlignCenter);
    addPermanentWidget(icon_);
    SetConnectionIcon(IDI_CONNECTION_OFF);
    connect(progressTimer_, &QTimer::timeout, this, &CVelixStatusBar::StepProgress);
}

QLabel* CVelixStatusBar::AddTextPane(int id) {
    // The pane's own string is its widest text and fixes its width.
    const QString sizing = LoadResString(id);
    auto* pane = new QLabel(this);
    pane->setProperty("velixId", id);
    pane->setAlignment(Qt::AlignCenter);
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(sizing) + 8);
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    addPermanentWidget(pane);
    return pane;
}

// Null for an unknown id. A label without the property would read as 0, so 0 cannot serve as a
// pane's id; PaneAt uses it for "no pane".
QWidget* CVelixStatusBar::Pane(int id) const {
    for (QWidget* pane : {static_cast<QWidget*>(progress_), static_cast<QWidget*>(icon_)}) {
        if (pane->property("velixId").toInt() == id)
            return pane;
    }
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->property("velixId").toInt() == id)
            return label;
    }
    return nullptr;
}

void CVelixStatusBar::SetConnectionIcon(int iconId) {
    OnOwnThread(this, [this, iconId] {
        connectionIcon_ = iconId;
        icon_->setPixmap(ConnectionPixmap(iconId));
    });
}

void CVelixStatusBar::SetProgress(int percent) {
    // Clamped because QProgressBar ignores a value outside its range: 130 shows as 100 instead of
    // leaving the old value.
    OnOwnThread(this, [this, percent] { progress_->setValue(qBound(0, percent, 100)); });
}

int CVelixStatusBar::GetProgress() const { return progress_->value(); }

// Each timeout adds 10 of 100, so the bar fills in ten periods of n * 100 ms, about n seconds: 5
// gives 500 ms steps and a full bar after 5 s. 0 is raised to the 100 ms minimum. The product is
// taken in 64 bits and capped, as a large n would overflow the timer's int.
void CVelixStatusBar::StartProgress(unsigned n) {
    progress_->setValue(0);
    const qint64 period = qMax<qint64>(kMinProgressPeriodMs, qint64(n) * 100);
    progressTimer_->start(static_cast<int>(qMin<qint64>(period, std::numeric_limits<int>::max())));
}

void CVelixStatusBar::StopProgress() {
    progressTimer_->stop();
    progress_->setValue(0);
}

// 0 means stopped; it cannot be mistaken for a running period, which is at least 100 ms.
int CVelixStatusBar::GetProgressInterval() const { return progressTimer_->isActive() ? progressTimer_->interval() : 0; }

// The timer keeps running at 100, where the value stays until StopProgress clears it.
void CVelixStatusBar::StepProgress() { progress_->setValue(qMin(100, progress_->value() + kProgressStep)); }

void CVelixStatusBar::SetPaneText(int id, const QString& text) {
    // The cast gives null for an unknown id and for the progress bar, and the call then does
    // nothing. The lamp is a label as well, so its id passes, and a text would replace its
    // picture.
    if (auto* label = qobject_cast<QLabel*>(Pane(id)))
        label->setText(text);
}

QString CVelixStatusBar::GetPaneText(int id) const {
    auto* label = qobject_cast<QLabel*>(Pane(id));
    return label ? label->text() : QString();
}

void CVelixStatusBar::EnablePane(int id, bool enabled) {
    if (QWidget* pane = Pane(id))
        pane->setEnabled(enabled);
}

bool CVelixStatusBar::IsPaneEnabled(int id) const {
    QWidget* pane = Pane(id);
    return pane && pane->isEnabled();
}

// The point is in the bar's coordinates, as are the geometries of its child panes. Hidden panes do
// not count.
int CVelixStatusBar::PaneAt(const QPoint& point) const {
    for (int id : {ID_INDICATOR_PROGRESS, ID_INDICATOR_CARET, ID_INDICATOR_ENCODING, ID_INDICATOR_COLUMN,
                   ID_INDICATOR_OVR, ID_INDICATOR_CONNECTION}) {
        QWidget* pane = Pane(id);
        if (pane && pane->isVisible() && pane->geometry().contains(point))
            return id;
    }
    return 0;
}

void CVelixStatusBar::mouseDoubleClickEvent(QMouseEvent* event) {
    QStatusBar::mouseDoubleClickEvent(event);
    switch (PaneAt(event->position().toPoint())) {
    case ID_INDICATOR_CONNECTION:
        // An unset callback counts as not connected, so the double click then asks for Connect.
        PostCommand(isConnected_ && isConnected_() ? ID_CONNECTION_PROPERTIES : ID_CONNECT);
        break;
    case ID_INDICATOR_CARET: PostCommand(ID_GO_TO); break;
    default: break;
    }
}

void CVelixStatusBar::contextMenuEvent(QContextMenuEvent* event) {
    if (PaneAt(event->pos()) != ID_INDICATOR_CONNECTION) {
        QStatusBar::contextMenuEvent(event);
        return;
    }
    CContextMenu menu(kConnectionMenuId);
    if (!menu.IsLoaded())
        return;
    // Connected, or waiting for the monitor (which Disconnect cancels): no
    // Connect, Properties first choice; otherwise no Disconnect.
    const bool linked = (isConnected_ && isConnected_()) || (isWaiting_ && isWaiting_());
    menu.DeleteItem(linked ? ID_CONNECT : ID_DISCONNECT);
    menu.SetDefaultItem(linked ? ID_CONNECTION_PROPERTIES : ID_CONNECT);
    // The menu is placed in screen coordinates, unlike the hit test above, which takes the bar's
    // own.
    menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, event->globalPos().x(), event->globalPos().y(), window());
    event->accept();
}
