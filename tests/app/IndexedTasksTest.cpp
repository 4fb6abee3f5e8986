#include "app/IndexedTasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

/// Fails the task it is given with its number as the message.
[[noreturn]] void Fail(std::size_t index) {
    throw std::runtime_error("task " + std::to_string(index));
}

/// The message of Run's failure, or "" when it ran through.
std::string FailureOf(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task) {
    try {
        IndexedTasks::Run(count, threads, task);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

/// A flag one task raises and another waits for, a while at most.
class Signal {
public:
    void Raise() {
        std::lock_guard<std::mutex> guard(mutex_);
        raised_ = true;
        changed_.notify_all();
    }
    bool Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

TEST(IndexedTasksTest, EveryTaskRunsOnceWhateverTheThreads) {
    for (const unsigned threads : {0u, 1u, 4u, 64u}) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{500}}) {
            std::vector<std::atomic<int>> runs(count);
            EXPECT_EQ(FailureOf(count, threads, [&](std::size_t index) { ++runs[index]; }), "");
            for (std::size_t index = 0; index < count; ++index) {
                EXPECT_EQ(runs[index].load(), 1) << "task " << index << " of " << count << " on " << threads;
            }
        }
    }
}

TEST(IndexedTasksTest, TasksRunAtOnceOnSeveralThreads) {
    Signal first;
    Signal second;
    bool met = false;
    IndexedTasks::Run(2, 2, [&](std::size_t index) {
        if (index == 0) {
            first.Raise();
            met = second.Wait();
        } else {
            second.Raise();
            first.Wait();
        }
    });
    EXPECT_TRUE(met) << "the second task did not run while the first waited";
}

// A later task failing first does not hide the failure of an earlier one: the
// run fails as a run of the tasks one after another would.
TEST(IndexedTasksTest, TheLowestNumberedFailureIsRethrown) {
    Signal laterFailing;
    const std::string failure = FailureOf(8, 4, [&](std::size_t index) {
        if (index == 1) {
            laterFailing.Wait();
            Fail(index);
        }
        if (index == 5) {
            laterFailing.Raise();
            Fail(index);
        }
    });
    EXPECT_EQ(failure, "task 1");
}

TEST(IndexedTasksTest, EveryTaskBeforeAFailureRunsAndOneThreadStopsAtIt) {
    for (const unsigned threads : {1u, 4u}) {
        constexpr std::size_t kCount = 200;
        constexpr std::size_t kFailing = 120;
        std::vector<std::atomic<int>> runs(kCount);
        const std::string failure = FailureOf(kCount, threads, [&](std::size_t index) {
            ++runs[index];
            if (index == kFailing) {
                Fail(index);
            }
        });
        EXPECT_EQ(failure, "task 120") << threads;
        std::size_t begunAfter = 0;
        for (std::size_t index = 0; index < kCount; ++index) {
            if (index < kFailing) {
                EXPECT_EQ(runs[index].load(), 1) << "task " << index << " on " << threads;
            } else if (index > kFailing) {
                begunAfter += static_cast<std::size_t>(runs[index].load());
            }
        }
        // On one thread nothing follows the failure; on more, the other
        // threads may have taken further tasks before it was known.
        if (threads == 1) {
            EXPECT_EQ(begunAfter, 0u);
        }
    }
}

}  // namespace
