#pragma once
// A tool-runner job that runs until released: what the environment's tests
// use to check what is refused while a job runs.
#include <QThread>

#include <atomic>

#include "project/ToolRunner.h"

class BlockingJob {
public:
    // Starts the job (a connect job that waits); Started() tells whether it runs.
    BlockingJob() {
        GetToolRunner().GetHooks().connect = [this] {
            while (!released_)
                QThread::msleep(5);
        };
        started_ = GetToolRunner().StartWorker(kJobConnect);
    }
    ~BlockingJob() {
        Release();
        GetToolRunner().GetHooks().connect = {};
    }
    BlockingJob(const BlockingJob&) = delete;
    BlockingJob& operator=(const BlockingJob&) = delete;

    bool Started() const { return started_; }
    // Lets the job end, without waiting for it.
    void Signal() { released_ = true; }
    // Lets the job end and waits for it.
    void Release() {
        released_ = true;
        GetToolRunner().WaitForJob();
    }

private:
    std::atomic<bool> released_{false};
    bool started_ = false;
};
