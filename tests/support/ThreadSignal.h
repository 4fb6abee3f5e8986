#pragma once

#include <chrono>
#include <condition_variable>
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

}  // namespace support
