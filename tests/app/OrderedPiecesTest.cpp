#include "app/OrderedPieces.h"

#include "support/ThreadSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

namespace {

/// The text of piece `index`: its number and a run of letters of varying length.
std::string PieceText(std::size_t index) {
    return std::to_string(index) + std::string(index % 13, static_cast<char>('a' + index % 26)) + "|";
}

/// The pieces from `begin` to `end` - 1 written one after another.
std::string PiecesText(std::size_t begin, std::size_t end) {
    std::string text;
    for (std::size_t index = begin; index < end; ++index) {
        text += PieceText(index);
    }
    return text;
}

/// What Write wrote and the message of its failure ("" when it ran through).
struct Written {
    std::string text;
    std::string failure;
};

Written WriteOf(std::size_t count, unsigned threads, const OrderedPieces::Maker& make) {
    std::ostringstream out;
    Written written;
    try {
        OrderedPieces::Write(out, count, threads, make);
    } catch (const std::runtime_error& error) {
        written.failure = error.what();
    }
    written.text = out.str();
    return written;
}

/// Counts the bytes written through it, for a maker to read while pieces are written.
class CountingBuffer : public std::streambuf {
public:
    std::size_t Count() const { return count_.load(); }

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override {
        count_ += static_cast<std::size_t>(count);
        return count;
    }
    int_type overflow(int_type c) override {
        ++count_;
        return c;
    }

private:
    std::atomic<std::size_t> count_{0};
};

TEST(OrderedPiecesTest, EveryPieceIsMadeOnceAndWrittenInOrderWhateverTheThreads) {
    for (const unsigned threads : {0u, 1u, 4u, 16u}) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{500}}) {
            std::vector<std::atomic<int>> made(count);
            const Written written = WriteOf(count, threads, [&](std::size_t index, TextBuffer& text) {
                EXPECT_EQ(text.Size(), 0u) << "piece " << index;
                ++made[index];
                text.Append(PieceText(index));
            });
            EXPECT_EQ(written.failure, "");
            EXPECT_EQ(written.text, PiecesText(0, count)) << count << " pieces on " << threads;
            for (std::size_t index = 0; index < count; ++index) {
                EXPECT_EQ(made[index].load(), 1) << "piece " << index << " of " << count << " on " << threads;
            }
        }
    }
}

TEST(OrderedPiecesTest, PiecesAreMadeAtOnceOnSeveralThreads) {
    support::TwoTaskMeeting meeting;
    bool met = false;
    const Written written = WriteOf(2, 2, [&](std::size_t index, TextBuffer& text) {
        const bool came = meeting.Arrive(index);
        if (index == 0) {
            met = came;
        }
        text.Append(PieceText(index));
    });
    EXPECT_TRUE(met) << "the second piece was not made while the first waited";
    EXPECT_EQ(written.text, PiecesText(0, 2));
}

// A later piece failing first does not hide the failure of an earlier one,
// and nothing from the failed piece on is written.
TEST(OrderedPiecesTest, TheLowestNumberedFailureIsRethrownAndNothingFromItOnIsWritten) {
    for (const unsigned threads : {1u, 4u}) {
        support::ThreadSignal laterFailed;
        std::vector<std::atomic<int>> made(40);
        const Written written = WriteOf(40, threads, [&](std::size_t index, TextBuffer& text) {
            ++made[index];
            if (index == 2 && threads > 1) {
                laterFailed.Wait();
            }
            if (index == 2 || index == 5) {
                if (index == 5) {
                    laterFailed.Raise();
                }
                throw std::runtime_error("piece " + std::to_string(index));
            }
            text.Append(PieceText(index));
        });
        EXPECT_EQ(written.failure, "piece 2") << threads;
        EXPECT_EQ(PiecesText(0, 2).compare(0, written.text.size(), written.text), 0)
            << "written on " << threads << ": " << written.text;
        // On one thread the pieces are made one after another: none after the failure.
        if (threads == 1) {
            EXPECT_EQ(written.text, PiecesText(0, 2));
            EXPECT_EQ(std::count(made.begin() + 3, made.end(), 1), 0);
        }
    }
}

// The text is never held whole: a piece is begun only a few pieces ahead of
// the one being written.
TEST(OrderedPiecesTest, OnlyAFewPiecesAreMadeAheadOfTheWriting) {
    constexpr unsigned kThreads = 4;
    constexpr std::size_t kPieceBytes = 100;
    CountingBuffer counted;
    std::ostream out(&counted);
    std::atomic<std::size_t> furthestAhead{0};
    OrderedPieces::Write(out, 2000, kThreads, [&](std::size_t index, TextBuffer& text) {
        const std::size_t written = counted.Count() / kPieceBytes;
        const std::size_t ahead = index > written ? index - written : 0;
        std::size_t furthest = furthestAhead.load();
        while (ahead > furthest && !furthestAhead.compare_exchange_weak(furthest, ahead)) {
        }
        text.Put('x', kPieceBytes);
    });
    EXPECT_EQ(counted.Count(), 2000 * kPieceBytes);
    EXPECT_LE(furthestAhead.load(), 3 * kThreads);
}

}  // namespace
