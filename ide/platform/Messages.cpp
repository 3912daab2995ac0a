#include "platform/Messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <mutex>

namespace {

std::mutex receiverMutex;
QPointer<QObject> receiver;
// A job update waits in the queue: further ones would only repeat it.
std::atomic<bool> jobUpdatePending{false};

// Sees the receiver's messages before it does: once a job update is being
// handled, the next state change needs an update of its own.
class JobUpdateGate : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == FrameMessage::EventType() &&
            static_cast<FrameMessage*>(event)->GetMessage() == WM_JOB_UPDATE)
            jobUpdatePending = false;
        return QObject::eventFilter(watched, event);
    }
};

QPointer<QObject> Receiver() {
    std::lock_guard<std::mutex> lock(receiverMutex);
    return receiver;
}

}  // namespace

QEvent::Type FrameMessage::EventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

FrameMessage::FrameMessage(int message, qintptr wParam, qintptr lParam, std::unique_ptr<QString> text)
    : QEvent(EventType()), message_(message), wParam_(wParam), lParam_(lParam), text_(std::move(text)) {}

void SetMainFrameReceiver(QObject* object) {
    std::lock_guard<std::mutex> lock(receiverMutex);
    if (object && object != receiver)
        object->installEventFilter(new JobUpdateGate(object));
    receiver = object;
    jobUpdatePending = false;
}

QObject* GetMainFrameReceiver() { return Receiver().data(); }

bool PostToMainFrame(int message, qintptr wParam, qintptr lParam, std::unique_ptr<QString> text) {
    const QPointer<QObject> target = Receiver();
    if (!target)
        return false;
    // Job updates are gathered: a flood of them from a worker costs the
    // window one update at a time, and it stays answering.
    if (message == WM_JOB_UPDATE && jobUpdatePending.exchange(true))
        return true;
    QCoreApplication::postEvent(target.data(), new FrameMessage(message, wParam, lParam, std::move(text)));
    return true;
}

bool SendNotifyToMainFrame(int message, qintptr wParam, qintptr lParam, std::unique_ptr<QString> text) {
    const QPointer<QObject> target = Receiver();
    if (!target)
        return false;
    if (target->thread() != QThread::currentThread())
        return PostToMainFrame(message, wParam, lParam, std::move(text));
    FrameMessage event(message, wParam, lParam, std::move(text));
    QCoreApplication::sendEvent(target.data(), &event);
    return true;
}

void CallOnUi(const std::function<void()>& work) {
    const QPointer<QObject> target = Receiver();
    if (!target || target->thread() == QThread::currentThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(target.data(), work, Qt::BlockingQueuedConnection);
}

bool TextMailbox::Put(const QString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ += text;
    const bool first = !waiting_;
    waiting_ = true;
    return first;
}

QString TextMailbox::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_ = false;
    QString text;
    text.swap(text_);
    return text;
}
