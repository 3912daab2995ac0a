#pragma once
// Reports the percentage of a long read, write or comparison once half a
// second has passed, each value only when it has grown, and 0 at the end.
#include <QElapsedTimer>
#include <functional>

// Receives the percentage of a long load or save, and 0 at its end.
using ProgressFunction = std::function<void(int percent)>;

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
        if (!report_ || total <= 0 || timer_.elapsed() <= 500)
            return;
        const int percent = static_cast<int>(done * 100 / total);
        if (percent > last_) {
            last_ = percent;
            report_(percent);
        }
    }

private:
    const ProgressFunction& report_;
    QElapsedTimer timer_;
    int last_ = 1;
};
