/*
 * Fills one string pool from the XML events of the shared-string part and hands out views into it
 * by index. Load runs the stream, which calls ElementStart, TextAdd and ElementEnd; the kind noted
 * for each depth decides which text is kept. Text goes to the end of the pool, and closing an si
 * notes where its entry stops.
 */
#include "excel/SharedStrings.h"

#include "excel/XstringEscapes.h"
#include "excel/ZipMember.h"

void SharedStrings::Load(std::unique_ptr<ZipMember> part, const std::string& partLabel) {
    Restart();
    missing_part_.clear();
    XmlStream stream(std::move(part), *this, partLabel);
    stream_ = &stream;
    stream.ParseAll();
    stream_ = nullptr;
}

void SharedStrings::PartMissing(const std::string& partName) {
    Restart();
    missing_part_ = partName;
}

const std::string& SharedStrings::MissingPartGet() const {
    return missing_part_;
}

std::size_t SharedStrings::Size() const {
    return ends_.size();
}

std::string_view SharedStrings::Get(std::size_t index) const {
    // An entry starts where the one before it stops: with ends 3, 3 and 8, entry 1 is empty and
    // entry 2 is the five bytes from 3.
    std::size_t start = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(pool_.data() + start, ends_[index] - start);
}

// sst > si > t, or sst > si > r > t for rich text; si > rPh > t (phonetic
// reading) and everything else is ignored.
void SharedStrings::ElementStart(std::string_view name, const char**, int depth) {
    // The parent is still open, so its kind stands one level up. A t inside rPh finds Other there
    // and is passed over.
    Kind parent = depth == 1 ? Kind::Other : kinds_[depth - 1];
    Kind kind = Kind::Other;
    if (depth == 1) {
        kind = Kind::Document;
    } else if (parent == Kind::Document && name == "si") {
        kind = Kind::Item;
    } else if ((parent == Kind::Item || parent == Kind::Run) && name == "t") {
        kind = Kind::Text;
        in_text_ = true;
        text_start_ = pool_.size();
    } else if (parent == Kind::Item && name == "r") {
        kind = Kind::Run;
    }
    kinds_[depth] = kind;
}

void SharedStrings::ElementEnd(int depth) {
    if (kinds_[depth] == Kind::Text) {
        in_text_ = false;
        // Decodes from the start of this t only, leaving the runs joined before it untouched.
        XstringEscapes::Decode(pool_, text_start_);
    } else if (kinds_[depth] == Kind::Item) {
        // Pushed even when the si added no text, since cells refer to entries by position.
        ends_.push_back(pool_.size());
    }
}

void SharedStrings::TextAdd(std::string_view text) {
    if (in_text_) {
        pool_.append(text);
        // Measured from the end of the last finished entry, so the limit holds for all runs of one
        // entry together, not for the pool.
        if (pool_.size() - (ends_.empty() ? 0 : ends_.back()) > XmlStream::kMaxTextBytes) {
            stream_->Fail("Shared string longer than " + std::to_string(XmlStream::kMaxTextBytes) + " bytes");
        }
    }
}

// Leaves missing_part_ alone; Load and PartMissing set it themselves after calling this.
void SharedStrings::Restart() {
    pool_.clear();
    ends_.clear();
    in_text_ = false;
}
