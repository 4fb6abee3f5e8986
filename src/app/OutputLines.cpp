/*
 * Puts itself in place of a stream's buffer, copies passing text into lines and forwards it to the
 * buffer it displaced.
 */
#include "app/OutputLines.h"

// rdbuf returns the buffer it replaces, so one call both installs this one and remembers the old.
OutputLines::OutputLines(std::ostream& stream) : stream_(stream), passed_(stream.rdbuf(this)) {}

OutputLines::~OutputLines() {
    stream_.rdbuf(passed_);
}

void OutputLines::Mark() {
    lines_.clear();
    open_line_.clear();
}

std::vector<std::string> OutputLines::SinceMark() const {
    std::vector<std::string> lines = lines_;
    if (!open_line_.empty()) {
        lines.push_back(open_line_);
    }
    return lines;
}

OutputLines::int_type OutputLines::overflow(int_type c) {
    // There is no character to pass on here; not_eof reports success, as returning eof would mean
    // failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char character = traits_type::to_char_type(c);
    Keep(&character, 1);
    return passed_->sputc(character);
}

std::streamsize OutputLines::xsputn(const char* text, std::streamsize count) {
    Keep(text, count);
    return passed_->sputn(text, count);
}

int OutputLines::sync() {
    return passed_->pubsync();
}

void OutputLines::Keep(const char* text, std::streamsize count) {
    for (std::streamsize i = 0; i < count; ++i) {
        if (text[i] == '\n') {
            lines_.push_back(std::move(open_line_));
            // A moved-from string has no specified content, so it is emptied explicitly.
            open_line_.clear();
        } else {
            open_line_ += text[i];
        }
    }
}
