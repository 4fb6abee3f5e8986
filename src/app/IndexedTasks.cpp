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

void IndexedTasks::Run(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::exception_ptr> failures(count);
    const auto work = [&] {
        while (!failed.load()) {
            const std::size_t index = next.fetch_add(1);
            if (index >= count) {
                return;
            }
            try {
                task(index);
            } catch (...) {
                failures[index] = std::current_exception();
                failed.store(true);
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
    for (std::thread& helper : helpers) {
        helper.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

unsigned IndexedTasks::FileThreadsCount() {
    const unsigned available = std::thread::hardware_concurrency();
    return std::clamp(available, 1u, kFileThreads);
}
