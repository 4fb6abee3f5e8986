#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace support {

/// A flag one thread raises and another waits for, ten seconds at most, for
/// tests that need two tasks to meet.
class ThreadSignal {
public:
    void Raise() {
        std::lock_guard<std::mutex> guard(mutex_);
        raised_ = true;
        changed_.notify_all();
    }
    /// Whether the flag was raised in time.
    bool Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

/// Where the tasks numbered 0 and 1 wait for each other: task 0 learns whether
/// task 1 came while it waited, which only happens when both run at once.
class TwoTaskMeeting {
public:
    /// Called by each of the two tasks; true for task 0 when task 1 came in time.
    bool Arrive(std::size_t task) {
        if (task == 0) {
            first_.Raise();
            return second_.Wait();
        }
        second_.Raise();
        first_.Wait();
        return true;
    }

private:
    ThreadSignal first_;
    ThreadSignal second_;
};

}  // namespace support
