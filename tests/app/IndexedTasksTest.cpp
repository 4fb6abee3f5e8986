#include "app/IndexedTasks.h"

#include "support/ThreadSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// Fails the task it is given with its number as the message.
[[noreturn]] void Fail(std::size_t index) {
    throw std::runtime_error("task " + std::to_string(index));
}

/// The numbers 0 to count - 1, ascending or descending.
std::vector<std::size_t> NumberOrder(std::size_t count, bool descending = false) {
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = descending ? count - 1 - i : i;
    }
    return order;
}

/// The message of Run's failure, or "" when it ran through.
std::string FailureOf(const std::vector<std::size_t>& order, unsigned threads,
                      const std::function<void(std::size_t)>& task) {
    try {
        IndexedTasks::Run(order, threads, task);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

using Signal = support::ThreadSignal;

TEST(IndexedTasksTest, EveryTaskRunsOnceWhateverTheThreads) {
    for (const unsigned threads : {0u, 1u, 4u, 64u}) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{500}}) {
            std::vector<std::atomic<int>> runs(count);
            EXPECT_EQ(FailureOf(NumberOrder(count), threads, [&](std::size_t index) { ++runs[index]; }), "");
            for (std::size_t index = 0; index < count; ++index) {
                EXPECT_EQ(runs[index].load(), 1) << "task " << index << " of " << count << " on " << threads;
            }
        }
    }
}

TEST(IndexedTasksTest, TasksRunAtOnceOnSeveralThreads) {
    support::TwoTaskMeeting meeting;
    bool met = false;
    IndexedTasks::Run(NumberOrder(2), 2, [&](std::size_t index) {
        const bool came = meeting.Arrive(index);
        if (index == 0) {
            met = came;
        }
    });
    EXPECT_TRUE(met) << "the second task did not run while the first waited";
}

// A later task failing first does not hide the failure of an earlier one: the
// run fails as a run of the tasks one after another would.
TEST(IndexedTasksTest, TheLowestNumberedFailureIsRethrown) {
    Signal laterFailing;
    const std::string failure = FailureOf(NumberOrder(8), 4, [&](std::size_t index) {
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

// On one thread the tasks are begun exactly in the order given, and a
// failure stops only the tasks numbered above it.
TEST(IndexedTasksTest, OneThreadBeginsTasksInTheOrderGivenAndSkipsOnlyThoseAboveAFailure) {
    const struct {
        std::vector<std::size_t> order;
        std::vector<std::size_t> failing;
        std::vector<std::size_t> begun;
        std::string failure;
    } cases[] = {
        {{2, 0, 3, 1}, {}, {2, 0, 3, 1}, ""},
        {{0, 1, 2, 3, 4}, {1, 3}, {0, 1}, "task 1"},
        {{4, 3, 2, 1, 0}, {3}, {4, 3, 2, 1, 0}, "task 3"},
        {{3, 1, 4, 0, 2}, {3, 0}, {3, 1, 0}, "task 0"},
        {{3, 1, 4, 0, 2}, {1, 4}, {3, 1, 0}, "task 1"},
    };
    for (const auto& c : cases) {
        std::vector<std::size_t> begun;
        const std::string failure = FailureOf(c.order, 1, [&](std::size_t index) {
            begun.push_back(index);
            if (std::find(c.failing.begin(), c.failing.end(), index) != c.failing.end()) {
                Fail(index);
            }
        });
        EXPECT_EQ(begun, c.begun) << c.failure;
        EXPECT_EQ(failure, c.failure);
    }
}

TEST(IndexedTasksTest, EveryTaskBeforeAFailureRunsAndOneThreadStopsAtIt) {
    for (const bool descending : {false, true}) {
        for (const unsigned threads : {1u, 4u}) {
            constexpr std::size_t kCount = 200;
            constexpr std::size_t kFailing = 120;
            std::vector<std::atomic<int>> runs(kCount);
            const std::string failure = FailureOf(NumberOrder(kCount, descending), threads, [&](std::size_t index) {
                ++runs[index];
                if (index == kFailing) {
                    Fail(index);
                }
            });
            const std::string what = std::to_string(threads) + (descending ? " descending" : " ascending");
            EXPECT_EQ(failure, "task 120") << what;
            std::size_t begunAfter = 0;
            for (std::size_t index = 0; index < kCount; ++index) {
                if (index < kFailing) {
                    EXPECT_EQ(runs[index].load(), 1) << "task " << index << " on " << what;
                } else if (index > kFailing) {
                    begunAfter += static_cast<std::size_t>(runs[index].load());
                }
            }
            // On one thread in number order nothing follows the failure; on
            // more, the other threads may have taken further tasks before it
            // was known.
            if (threads == 1 && !descending) {
                EXPECT_EQ(begunAfter, 0u);
            }
        }
    }
}

}  // namespace
