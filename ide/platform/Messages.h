#pragma once
// Private messages from other threads to the main frame. A message is a
// posted QEvent that owns its text, so a text queued when the frame goes away
// is freed with the event. Code without windows posts through here; the shell
// names the receiver when the main frame exists, and until then (and in
// headless tests) a posted message is dropped.
#include <QEvent>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class QObject;

// The message numbers the main frame handles (WM_USER is 1024).
enum : int {
    WM_JOB_UPDATE = 1175,
    WM_UPDATE_DOCUMENTS = 1176,
    WM_DEBUG_LAYOUT = 1177,
    WM_REQUEST_WATCH_VALUE = 1178,
    WM_PROGRAM_STATUS = 1179,
    WM_ANALYZER_OPEN_VIEW = 1180,
    WM_ANALYZER_LINE_VALUES = 1181,
    WM_ANALYZER_POINT_LIST = 1182,
    WM_ANALYZER_INSERT_LINES = 1183,
    WM_ANALYZER_REFRESH_VALUES = 1184,
    WM_ANALYZER_ERRORS_TABLE = 1185,
    WM_CALL_STACK = 1186,
    WM_OPEN_PROJECT_SOURCE = 1187,
    WM_UPDATE_NAVIGATE_BAR = 1188,
    WM_OPEN_SOURCE_AT = 1189,
    WM_FILE_CHANGED = 1224,
};

class FrameMessage : public QEvent {
public:
    static QEvent::Type EventType();

    FrameMessage(int message, qintptr wParam, qintptr lParam, std::unique_ptr<QString> text);

    int GetMessage() const { return message_; }
    qintptr GetWParam() const { return wParam_; }
    qintptr GetLParam() const { return lParam_; }
    // The text travelling with the message, or null.
    const QString* GetText() const { return text_.get(); }
    std::unique_ptr<QString> TakeText() { return std::move(text_); }

private:
    int message_;
    qintptr wParam_;
    qintptr lParam_;
    std::unique_ptr<QString> text_;
};

// The object that receives the messages (the main frame); null stops delivery.
void SetMainFrameReceiver(QObject* receiver);
QObject* GetMainFrameReceiver();

// Queues the message and returns at once; false when there is no receiver
// (the text is then freed here). A job update is not queued while another
// waits to be handled.
bool PostToMainFrame(int message, qintptr wParam = 0, qintptr lParam = 0, std::unique_ptr<QString> text = {});
// On the receiver's thread the message is handled before the call returns;
// from any other thread it is queued as by PostToMainFrame.
bool SendNotifyToMainFrame(int message, qintptr wParam = 0, qintptr lParam = 0, std::unique_ptr<QString> text = {});
// Runs `work` on the receiver's thread and waits for it (a question to the
// user from a worker); runs it here without a receiver or on that thread.
void CallOnUi(const std::function<void()>& work);

// Text that other threads hand to the user-interface thread, which takes it
// in one piece: however many pieces come while the window is busy, it makes
// one change for them, so a chatty worker cannot flood its event queue.
class TextMailbox {
public:
    // Adds a piece; true when the caller is to have Take() run on the
    // user-interface thread (no take is waiting yet).
    bool Put(const QString& text);
    // Everything put since the last take.
    QString Take();

private:
    std::mutex mutex_;
    QString text_;
    bool waiting_ = false;
};
