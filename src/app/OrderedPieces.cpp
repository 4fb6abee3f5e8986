#include "app/OrderedPieces.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Pieces that may be made ahead of the one being written, per thread: enough
// to keep every thread busy while the writer waits on the stream, few enough
// that only a small part of the text is held.
constexpr std::size_t kAheadPerThread = 2;

// With the output files written four at a time, a third or fourth thread per
// file gained no measurable time and cost a fifth more processor time.
constexpr unsigned kThreadsPerFile = 2;

// The pieces of one Write: piece i is made into slot i % window, which is
// free again once piece i is written.
class Pieces {
public:
    Pieces(std::ostream& out, std::size_t count, std::size_t window, const OrderedPieces::Maker& make)
        : out_(out), count_(count), make_(make), slots_(window), ready_(window, false) {}

    /// Writes the pieces in order, making one itself whenever the next to
    /// write is not ready and another may be begun. Returns when all are
    /// written, or after a failure once no piece is being made.
    void WriteInOrder() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (written_ < count_ && !(failure_ && making_ == 0)) {
            TextBuffer& next = slots_[written_ % slots_.size()];
            if (!failure_ && ready_[written_ % slots_.size()]) {
                lock.unlock();
                out_.write(next.Data(), static_cast<std::streamsize>(next.Size()));
                next.Clear();
                lock.lock();
                ready_[written_ % slots_.size()] = false;
                ++written_;
                changed_.notify_all();
            } else if (MayBegin()) {
                MakeUnlocked(lock);
            } else {
                changed_.wait(lock);
            }
        }
    }
    /// Makes pieces until none is left to begin or one has failed.
    void Help() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return failure_ || next_ >= count_ || MayBegin(); });
            if (failure_ || next_ >= count_) {
                return;
            }
            MakeUnlocked(lock);
        }
    }
    /// Begins no further piece (the writer has failed).
    void Stop() {
        std::lock_guard<std::mutex> guard(mutex_);
        failure_ = true;
        changed_.notify_all();
    }
    /// Rethrows the failure of the lowest-numbered failed piece, if any.
    void FailureRethrow() const {
        if (failed_) {
            std::rethrow_exception(failed_);
        }
    }

private:
    bool MayBegin() const { return !failure_ && next_ < count_ && next_ < written_ + slots_.size(); }

    // Makes the next piece with the lock released meanwhile.
    void MakeUnlocked(std::unique_lock<std::mutex>& lock) {
        const std::size_t index = next_++;
        ++making_;
        lock.unlock();
        std::exception_ptr failed;
        try {
            make_(index, slots_[index % slots_.size()]);
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        --making_;
        if (failed) {
            failure_ = true;
            if (!failed_ || index < failed_index_) {
                failed_ = failed;
                failed_index_ = index;
            }
        } else {
            ready_[index % slots_.size()] = true;
        }
        changed_.notify_all();
    }

    std::ostream& out_;
    const std::size_t count_;
    const OrderedPieces::Maker& make_;
    std::vector<TextBuffer> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> ready_;  // by slot; guarded by mutex_ like everything below
    std::size_t next_ = 0;     // the next piece to begin
    std::size_t written_ = 0;  // the pieces written so far
    std::size_t making_ = 0;   // the pieces being made
    bool failure_ = false;     // a piece (or the writer) failed: nothing more is begun
    std::exception_ptr failed_;
    std::size_t failed_index_ = 0;
};

}  // namespace

void OrderedPieces::Write(std::ostream& out, std::size_t count, unsigned threads, const Maker& make) {
    const std::size_t wanted = std::min<std::size_t>(std::max(threads, 1u), count);
    Pieces pieces(out, count, std::max<std::size_t>(wanted, 1) * kAheadPerThread, make);
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back([&pieces] { pieces.Help(); });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running share the work
        }
    }
    try {
        pieces.WriteInOrder();
    } catch (...) {
        pieces.Stop();
        for (std::thread& helper : helpers) {
            helper.join();
        }
        throw;
    }
    for (std::thread& helper : helpers) {
        helper.join();
    }
    pieces.FailureRethrow();
}

unsigned OrderedPieces::ThreadsCount() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, kThreadsPerFile);
}
