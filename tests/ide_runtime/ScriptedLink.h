#pragma once
// A monitor link for the debugger's tests: the frames the debugger sends
// are recorded as "code" (no text) or "code|text", and every receive waits
// for a frame the test pushes, until the test closes the link.
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "runtime/Debugger.h"

class ScriptedLink : public DebuggerLink {
public:
    bool connectResult = true;

    bool Connect() override {
        std::lock_guard<std::mutex> lock(mutex_);
        // A new link is not stopping, as the monitor connection's is not.
        stopping_ = false;
        connected_ = connectResult;
        return connectResult;
    }
    bool Send(int code, const std::optional<QString>& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!connected_)
            return false;
        sent_.append(text ? QStringLiteral("%1|%2").arg(code).arg(*text) : QString::number(code));
        changed_.notify_all();
        return true;
    }
    bool SendOrReport(int code, const std::optional<QString>& text) override {
        if (Send(code, text))
            return true;
        ResetSession();
        return false;
    }
    bool Receive(int& code, QString& text) override {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !replies_.empty() || !connected_; });
        if (replies_.empty())
            return false;
        code = replies_.front().first;
        text = replies_.front().second;
        replies_.pop_front();
        return true;
    }
    void ResetSession() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            connected_ = false;
            ++resets_;
            changed_.notify_all();
        }
        GetDebuger().Reset();
    }
    void ReportFailure(int stringId) override {
        std::lock_guard<std::mutex> lock(mutex_);
        failures_.append(stringId);
    }
    bool IsStopping() const override { return stopping_; }
    void SetStopping() override { stopping_ = true; }
    bool CancelListening() override { return false; }
    void PlayReadySound() override {}

    // The monitor's side.
    void Push(int code, const QString& text = QString()) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_.emplace_back(code, text);
        changed_.notify_all();
    }
    void Close() {
        std::lock_guard<std::mutex> lock(mutex_);
        connected_ = false;
        changed_.notify_all();
    }
    // Waits until `count` frames were sent; false after five seconds.
    bool WaitForSent(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return sent_.size() >= count; });
    }
    QStringList Sent() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }
    QList<int> Failures() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return failures_;
    }
    int Resets() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return resets_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<int, QString>> replies_;
    QStringList sent_;
    QList<int> failures_;
    bool connected_ = false;
    std::atomic<bool> stopping_{false};
    int resets_ = 0;
};
