#pragma once

#include <cstddef>
#include <functional>
#include <ostream>

#include "app/TextBuffer.h"

/// Writes a text made of pieces that can be made independently of each
/// other: a few threads make the pieces a little ahead and the calling thread
/// writes them to the stream in their order, so that a large text is made at
/// the speed of several threads without ever being held whole.
class OrderedPieces {
public:
    /// Appends the text of piece `index` to `text`, which comes empty. Makers
    /// run on several threads at once, so one may only read what others share.
    using Maker = std::function<void(std::size_t index, TextBuffer& text)>;

    /// Writes pieces 0 to count - 1 to `out` in order, made on at most
    /// `threads` threads (the calling thread is one of them; 0 counts as 1).
    /// When a maker throws, no further piece is begun or written, the pieces
    /// being made are finished, and the failure of the lowest-numbered failed
    /// piece is rethrown.
    static void Write(std::ostream& out, std::size_t count, unsigned threads, const Maker& make);
    /// The threads worth using for the pieces of one file while other files
    /// are written beside it: 2, or 1 on a machine with one processor.
    static unsigned ThreadsCount();
};
