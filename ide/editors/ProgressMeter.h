#pragma once
// Reports the percentage of a long read, write, comparison or edit once half a
// second has passed: whenever it grows, and at least every tenth of a second
// (a window that turns the event loop in the report keeps answering), and 0
// at the end. The reports in between are never below 1.
#include <QElapsedTimer>
#include <algorithm>
#include <exception>
#include <functional>

// Receives the percentage of a long operation, and 0 at its end.
using ProgressFunction = std::function<void(int percent)>;

// Thrown by a progress function when the user cancels the operation it
// reports: an open fails without a message and leaves no document; a long
// edit leaves the text as it was before.
class OperationCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled"; }
};

class ProgressMeter {
public:
    explicit ProgressMeter(const ProgressFunction& report) : report_(report) { timer_.start(); }
    ~ProgressMeter() {
        if (report_)
            report_(0);
    }
    ProgressMeter(const ProgressMeter&) = delete;
    ProgressMeter& operator=(const ProgressMeter&) = delete;

    void Update(qint64 done, qint64 total) {
        if (!report_ || total <= 0)
            return;
        const qint64 now = timer_.elapsed();
        if (now < FirstReportMs())
            return;
        const int percent = std::max(1, static_cast<int>(done * 100 / total));
        if (percent <= last_ && now - lastReportMs_ < kRepeatMs)
            return;
        last_ = std::max(last_, percent);
        lastReportMs_ = now;
        report_(percent);
    }

    // Tests set 0 to have every long operation reported from its start.
    static void SetFirstReportDelay(int ms) { FirstReportMs() = ms; }

private:
    static constexpr qint64 kRepeatMs = 100;
    static qint64& FirstReportMs() {
        static qint64 delay = 500;
        return delay;
    }

    const ProgressFunction& report_;
    QElapsedTimer timer_;
    int last_ = 1;
    qint64 lastReportMs_ = 0;
};
