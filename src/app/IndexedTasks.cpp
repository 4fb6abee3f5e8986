/*
 * Spreads numbered tasks over the calling thread and its helpers, which share one counter for the
 * next position in the order. Failures are kept by task number beside the lowest failed number,
 * which decides what is skipped and, after all threads have joined, what is rethrown.
 */
#include "app/IndexedTasks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Files are staged mostly by waiting for the disk's syncs; beyond four
// threads the measured gain is gone.
constexpr unsigned kFileThreads = 4;

}  // namespace

void IndexedTasks::Run(const std::vector<std::size_t>& order, unsigned threads,
                       const std::function<void(std::size_t)>& task) {
    const std::size_t count = order.size();
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> lowestFailed{count};
    std::vector<std::exception_ptr> failures(count);
    const auto failedAt = [&](std::size_t index) {
        failures[index] = std::current_exception();
        std::size_t lowest = lowestFailed.load();
        // A failed exchange reloads lowest, so the number only goes down: if 5 fails and then 2,
        // it ends at 2, in either order.
        while (index < lowest && !lowestFailed.compare_exchange_weak(lowest, index)) {
        }
    };
    const auto work = [&] {
        for (std::size_t position = next.fetch_add(1); position < count; position = next.fetch_add(1)) {
            const std::size_t index = order[position];
            // Skips rather than stops, since the order may still hold a lower number further on.
            if (index > lowestFailed.load()) {
                continue;
            }
            try {
                task(index);
            } catch (...) {
                failedAt(index);
            }
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min<std::size_t>(std::max(threads, 1u), count);
    for (std::size_t i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running share the work
        }
    }
    work();
    // Joining comes before the failures are read, and a thread destroyed unjoined would terminate
    // the program.
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (lowestFailed.load() < count) {
        std::rethrow_exception(failures[lowestFailed.load()]);
    }
}

unsigned IndexedTasks::FileThreadsCount() {
    const unsigned available = std::thread::hardware_concurrency();
    // The library may report 0 processors when it cannot tell, which becomes 1.
    return std::clamp(available, 1u, kFileThreads);
}
