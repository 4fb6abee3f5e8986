#pragma once

#include <cstddef>
#include <functional>
#include <vector>

/// Runs tasks numbered 0 to n - 1 on a few threads, begun in a given order,
/// so that a run fails as a run of them one after another in number order
/// would: no task is begun once a lower-numbered one has failed, every task
/// below a failed one is still run (it could fail too), the tasks already
/// begun are finished, and the failure of the lowest-numbered failed task is
/// rethrown.
class IndexedTasks {
public:
    /// Runs `task` for every number in `order` (each of 0 to order.size() - 1
    /// once), begun in that order, on at most `threads` threads (the calling
    /// thread is one of them; 0 counts as 1). Rethrows as described above.
    static void Run(const std::vector<std::size_t>& order, unsigned threads,
                    const std::function<void(std::size_t)>& task);
    /// The threads worth using for file work: 4, or fewer on a smaller machine.
    static unsigned FileThreadsCount();
};
