#pragma once

#include <cstddef>
#include <functional>

/// Runs tasks numbered 0 to count - 1 on a few threads, handed out in number
/// order, so that a run fails as a run of them one after another would: once
/// a task has failed no further task is begun, the tasks already begun are
/// finished, and the failure of the lowest-numbered failed task is rethrown.
class IndexedTasks {
public:
    /// Runs `task` for every number on at most `threads` threads (the calling
    /// thread is one of them; 0 counts as 1). Rethrows as described above.
    static void Run(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task);
    /// The threads worth using for file work: 4, or fewer on a smaller machine.
    static unsigned FileThreadsCount();
};
