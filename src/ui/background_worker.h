#pragma once
// One thread of its own that runs the tasks handed to it, one at a time, for the life of its
// owner. A thread kept rather than one started per task: a fresh thread's first minutes of work
// (its stack, its heap, its per-thread buffers) cost as much again as a live run itself.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace acremark {

class TBackgroundWorker {
public:
    TBackgroundWorker() : thread_([this] { Loop(); }) {}
    ~TBackgroundWorker() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    TBackgroundWorker(const TBackgroundWorker&) = delete;
    TBackgroundWorker& operator=(const TBackgroundWorker&) = delete;

    // Hands a task over; the caller must not hand another before this one has ended.
    void Start(std::function<void()> task) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            task_ = std::move(task);
            busy_ = true;
        }
        wake_.notify_one();
    }
    // Waits until the task handed over has ended.
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return !busy_; });
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || task_; });
            if (!task_) return; // stopped
            std::function<void()> task = std::move(task_);
            task_ = nullptr;
            lock.unlock();
            task();
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::function<void()> task_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_; // last: it starts once everything above exists
};

} // namespace acremark
