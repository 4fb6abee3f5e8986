/*
 * Scans XML held in memory and reports elements and text to an XmlHandler, taking only a plain
 * subset of XML and giving up on the rest, such as comments, CDATA, a DOCTYPE or numeric character
 * references. Continue drives the scan one tag or one stretch of text at a time, and the methods
 * below it advance the shared position_ and return false to give up. The stack of open element
 * names checks the nesting and supplies the depth. A handler may pause the scan from a callback,
 * and the next Continue goes on from there.
 */
#include "excel/XmlScanner.h"

#include <algorithm>
#include <array>

#include "excel/XmlStream.h"

namespace {

// A tag longer than this is left to expat, which bounds tokens itself.
constexpr std::ptrdiff_t kMaxTagBytes = 1 << 20;

// Carriage return is left out on purpose of the scan's rules: XML turns line ends into a line
// feed, which this scanner does not do, so a part that contains one makes it give up.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The colon lets prefixed names through as one name; StartTag strips the prefix of an element
// before reporting it.
bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':';
}

// Bytes of character data that need no look: printable ASCII but for the
// markup and entity starts and '>' (part of "]]>"), and tab and line feed.
const std::array<bool, 256> kPlainText = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) {
        plain[c] = c != '<' && c != '&' && c != '>';
    }
    plain['\t'] = plain['\n'] = true;
    return plain;
}();

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Setting bit 0x20 folds letters but also merges other pairs, such as 0x0D with '-'.
        // Prolog passes only name characters, among which no such pair can pass for "UTF-8".
        if ((a[i] | 0x20) != (b[i] | 0x20)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The document is not copied, and the names in open_ are views into it, so its bytes must outlive
// the scanner and whatever is taken from OpenGet.
XmlScanner::XmlScanner(std::string_view document, XmlHandler& handler, int maxDepth)
    : document_(document.data()),
      position_(document.data()),
      end_(document.data() + document.size()),
      handler_(handler),
      max_depth_(maxDepth) {}

// Scans only the bytes from begin to end, as if the elements in `open` had already been started.
// The declaration and the document element lie before the piece, so both count as seen.
XmlScanner::XmlScanner(std::string_view document, std::size_t begin, std::size_t end,
                       std::vector<std::string_view> open, XmlHandler& handler, int maxDepth)
    : document_(document.data()),
      position_(document.data() + begin),
      end_(document.data() + end),
      handler_(handler),
      max_depth_(maxDepth),
      open_(std::move(open)),
      prolog_done_(true),
      root_seen_(true) {
    // A piece that stops early must leave the same elements open as it began with. One that
    // reaches the document's end must close them all, so end_open_ stays empty.
    if (end != document.size()) {
        end_open_ = open_;
    }
}

XmlScanner::Outcome XmlScanner::Continue() {
    // Cleared before any callback, so that a Pause from the pending ElementEnd below still holds
    // and ends this call.
    paused_ = false;
    try {
        // The last call paused inside the start of a self-closing element. Its end is delivered
        // now, before anything further is scanned.
        if (end_pending_) {
            end_pending_ = false;
            handler_.ElementEnd(static_cast<int>(open_.size()));
            open_.pop_back();
        }
        if (!prolog_done_) {
            if (!Prolog()) {
                return Outcome::GaveUp;
            }
            prolog_done_ = true;
        }
        while (!paused_) {
            if (open_.empty()) {
                Blanks();
                if (position_ == end_) {
                    // A document of nothing but blanks has no document element and is not accepted
                    // as finished.
                    return root_seen_ && end_open_.empty() ? Outcome::Finished : Outcome::GaveUp;
                }
                // Outside the document element only blanks may stand, and once it has closed a
                // second element makes the scan give up.
                if (root_seen_ || *position_ != '<' || !Markup()) {
                    return Outcome::GaveUp;
                }
            } else if (position_ == end_) {
                // Input that runs out with elements open is complete only for a piece that was
                // meant to end there; a whole document cut short gives up.
                return open_ == end_open_ ? Outcome::Finished : Outcome::GaveUp;
            } else if (!(*position_ == '<' ? Markup() : Text())) {
                return Outcome::GaveUp;
            }
        }
    } catch (const GiveUp&) {
        // A callback returns nothing, so a handler that cannot go on throws GiveUp to end the
        // scan.
        return Outcome::GaveUp;
    }
    return Outcome::Paused;
}

// Takes effect once the current tag or stretch of text is done: text after an entity is still
// delivered, up to the next markup.
void XmlScanner::Pause() {
    paused_ = true;
}

// Gives the offset from the start of the document, also for a piece. There is none while an
// ElementEnd is owed, because position_ is already past the tag and an offset could not tell that
// the end is still to come.
std::optional<std::size_t> XmlScanner::ResumeOffset() const {
    if (end_pending_) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(position_ - document_);
}

const std::vector<std::string_view>& XmlScanner::OpenGet() const {
    return open_;
}

// The XML declaration, when the part has one: version 1.0, encoding UTF-8
// if named, standalone yes or no if named, in that order.
bool XmlScanner::Prolog() {
    std::string_view start(position_, static_cast<std::size_t>(end_ - position_));
    // Without a declaration nothing is consumed. The blank after the five characters tells it from
    // a processing instruction such as "<?xml-stylesheet", which Markup then refuses.
    if (start.substr(0, 5) != "<?xml" || start.size() < 6 || !IsBlank(start[5])) {
        return true;
    }
    position_ += 5;
    static constexpr std::string_view kNames[] = {"version", "encoding", "standalone"};
    std::size_t next = 0;
    for (;;) {
        bool blank = Blanks();
        if (end_ - position_ >= 2 && position_[0] == '?' && position_[1] == '>') {
            position_ += 2;
            return next > 0;
        }
        std::string_view name;
        if (!blank || !Name(name)) {
            return false;
        }
        std::size_t index = 0;
        while (index < 3 && kNames[index] != name) {
            ++index;
        }
        // `next` is the lowest index still allowed, which rules out repeats and wrong order. After
        // version it is 1; standalone then makes it 3, so an encoding (index 1) after that is
        // refused. The last test demands version first.
        if (index == 3 || index < next || (next == 0 && index != 0)) {
            return false;
        }
        next = index + 1;
        char quote;
        if (!ValueOpen(quote)) {
            return false;
        }
        const char* valueStart = position_;
        while (position_ != end_ && *position_ != quote && IsNameChar(*position_)) {
            ++position_;
        }
        if (position_ == end_ || *position_ != quote) {
            return false;
        }
        std::string_view value(valueStart, static_cast<std::size_t>(position_ - valueStart));
        ++position_;
        bool known = index == 0   ? value == "1.0"
                     : index == 1 ? EqualsIgnoringAsciiCase(value, "UTF-8")
                                  : value == "yes" || value == "no";
        if (!known) {
            return false;
        }
    }
}

bool XmlScanner::Markup() {
    // Comments, CDATA sections, a DOCTYPE and processing instructions all begin with one of these
    // two characters.
    if (end_ - position_ < 2 || position_[1] == '!' || position_[1] == '?') {
        return false;
    }
    return position_[1] == '/' ? EndTag() : StartTag();
}

// Reads the whole tag before it calls the handler, so a tag that is refused has reported nothing.
// The attributes are decoded into attribute_text_, and the pointers given to the handler hold only
// until the next start tag reuses that buffer.
bool XmlScanner::StartTag() {
    const char* start = position_++;
    std::string_view name;
    if (!Name(name)) {
        return false;
    }
    attribute_text_.clear();
    attribute_names_.clear();
    attribute_starts_.clear();
    bool selfClosing = false;
    for (;;) {
        bool blank = Blanks();
        if (position_ == end_) {
            return false;
        }
        if (*position_ == '>') {
            ++position_;
            break;
        }
        if (*position_ == '/') {
            if (end_ - position_ < 2 || position_[1] != '>') {
                return false;
            }
            position_ += 2;
            selfClosing = true;
            break;
        }
        std::string_view attribute;
        // A blank must separate attributes, so a="1"b="2" is refused.
        if (!blank || !Name(attribute)) {
            return false;
        }
        char quote;
        if (!ValueOpen(quote)) {
            return false;
        }
        if (std::find(attribute_names_.begin(), attribute_names_.end(), attribute) != attribute_names_.end()) {
            return false;
        }
        attribute_names_.push_back(attribute);
        // Offsets are kept instead of pointers because the buffer may move as it grows. For r="A1"
        // s="2" it holds r, A1, s and 2, each ended by a zero byte, with the offsets 0, 2, 5 and
        // 7.
        attribute_starts_.push_back(attribute_text_.size());
        attribute_text_.append(attribute);
        attribute_text_.push_back('\0');
        attribute_starts_.push_back(attribute_text_.size());
        if (!AttributeValue(quote)) {
            return false;
        }
        attribute_text_.push_back('\0');
    }
    // Checked before the element is pushed: one at depth max_depth_ is still accepted, one below
    // it is not, so the handler sees no greater depth.
    if (position_ - start > kMaxTagBytes || static_cast<int>(open_.size()) >= max_depth_) {
        return false;
    }
    attributes_.clear();
    for (std::size_t offset : attribute_starts_) {
        attributes_.push_back(attribute_text_.data() + offset);
    }
    // The handler gets names and values in turn, ended by a null pointer, which is the form expat
    // uses.
    attributes_.push_back(nullptr);
    root_seen_ = true;
    // Pushed before the callback, so that OpenGet already includes this element when the handler
    // pauses here.
    open_.push_back(name);
    const int depth = static_cast<int>(open_.size());
    handler_.ElementStart(XmlStream::LocalName(name), attributes_.data(), depth);
    if (selfClosing) {
        if (paused_) {
            // The end is held back so that no callback follows the pause; open_ keeps the element
            // until Continue delivers it.
            end_pending_ = true;
        } else {
            handler_.ElementEnd(depth);
            open_.pop_back();
        }
    }
    return true;
}

bool XmlScanner::EndTag() {
    const char* start = position_;
    position_ += 2;
    std::string_view name;
    if (!Name(name)) {
        return false;
    }
    Blanks();
    if (position_ == end_ || *position_ != '>') {
        return false;
    }
    ++position_;
    // Names are compared as written, prefix included.
    if (open_.empty() || open_.back() != name || position_ - start > kMaxTagBytes) {
        return false;
    }
    // Called before the pop, so that the end reports the same depth as the start did.
    handler_.ElementEnd(static_cast<int>(open_.size()));
    open_.pop_back();
    return true;
}

// Character data up to the next markup, given in pieces: runs of the part's
// own bytes and the texts of its entities.
bool XmlScanner::Text() {
    const char* run = position_;
    while (position_ != end_ && *position_ != '<') {
        const unsigned char c = static_cast<unsigned char>(*position_);
        if (kPlainText[c]) {
            ++position_;
        } else if (c == '>') {
            // Markup ends in '>' and an entity in ';', so two brackets right before this byte can
            // only be character data, and "]]>" is not allowed there.
            if (position_[-1] == ']' && position_[-2] == ']') {
                return false;
            }
            ++position_;
        } else if (c >= 0x80) {
            const std::size_t length = Utf8Length();
            if (length == 0) {
                return false;
            }
            position_ += length;
        } else if (c == '&') {
            // The run before the entity goes first to keep the order: a&amp;b reaches the handler
            // as "a", "&" and "b", which it has to join itself.
            if (position_ != run) {
                handler_.TextAdd(std::string_view(run, static_cast<std::size_t>(position_ - run)));
            }
            std::string_view decoded;
            if (!Entity(decoded)) {
                return false;
            }
            handler_.TextAdd(decoded);
            run = position_;
        } else {
            // What is left are control characters, carriage return among them.
            return false;
        }
    }
    if (position_ != run) {
        handler_.TextAdd(std::string_view(run, static_cast<std::size_t>(position_ - run)));
    }
    return true;
}

bool XmlScanner::Name(std::string_view& name) {
    const char* start = position_;
    if (position_ == end_ || !IsNameStart(*position_)) {
        return false;
    }
    while (position_ != end_ && IsNameChar(*position_)) {
        ++position_;
    }
    name = std::string_view(start, static_cast<std::size_t>(position_ - start));
    return true;
}

// An attribute value after its opening `quote`, appended to attribute_text_.
// Blanks other than the space are left to expat, which normalises them.
bool XmlScanner::AttributeValue(char quote) {
    for (;;) {
        const char* run = position_;
        // Unlike in character data, '>' is ordinary here, and so is the kind of quotation mark
        // that did not open the value.
        while (position_ != end_ && static_cast<unsigned char>(*position_) >= 0x20 &&
               static_cast<unsigned char>(*position_) < 0x80 && *position_ != quote && *position_ != '<' &&
               *position_ != '&') {
            ++position_;
        }
        attribute_text_.append(run, static_cast<std::size_t>(position_ - run));
        if (position_ == end_) {
            return false;
        }
        const unsigned char c = static_cast<unsigned char>(*position_);
        if (c == static_cast<unsigned char>(quote)) {
            ++position_;
            return true;
        }
        if (c == '<' || c < 0x20) {
            return false;
        }
        if (c == '&') {
            std::string_view decoded;
            if (!Entity(decoded)) {
                return false;
            }
            // The decoded text is appended and not scanned again, so &quot; cannot close the
            // value.
            attribute_text_.append(decoded);
        } else {
            const std::size_t length = Utf8Length();
            if (length == 0) {
                return false;
            }
            attribute_text_.append(position_, length);
            position_ += length;
        }
    }
}

// Knows only the five predefined entities and moves position_ only on a match.
bool XmlScanner::Entity(std::string_view& decoded) {
    static constexpr std::string_view kEntities[][2] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&apos;", "'"}};
    const std::string_view rest(position_, static_cast<std::size_t>(end_ - position_));
    for (const auto& entity : kEntities) {
        if (rest.substr(0, entity[0].size()) == entity[0]) {
            position_ += entity[0].size();
            decoded = entity[1];
            return true;
        }
    }
    return false;
}

// The "=" of an attribute, blanks around it allowed, and the quotation mark
// that opens its value, which is given in `quote`.
bool XmlScanner::ValueOpen(char& quote) {
    Blanks();
    if (position_ == end_ || *position_ != '=') {
        return false;
    }
    ++position_;
    Blanks();
    if (position_ == end_ || (*position_ != '"' && *position_ != '\'')) {
        return false;
    }
    quote = *position_++;
    return true;
}

// Tells whether anything was skipped, which callers use where a blank is required and ignore where
// it is optional.
bool XmlScanner::Blanks() {
    const char* start = position_;
    while (position_ != end_ && IsBlank(*position_)) {
        ++position_;
    }
    return position_ != start;
}

// The length of the well-formed UTF-8 sequence of an XML character at
// position_; 0 for anything else (overlong forms, surrogates, U+FFFE, U+FFFF,
// beyond U+10FFFF, cut short).
std::size_t XmlScanner::Utf8Length() const {
    const auto* p = reinterpret_cast<const unsigned char*>(position_);
    const std::size_t left = static_cast<std::size_t>(end_ - position_);
    auto follows = [&](std::size_t count) {
        for (std::size_t i = 1; i <= count; ++i) {
            // The bound is tested before the byte is read, so a sequence cut off by end_ fails
            // without a read past it.
            if (i >= left || (p[i] & 0xC0) != 0x80) {
                return false;
            }
        }
        return true;
    };
    const unsigned char c = p[0];
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms, so two-byte sequences begin at
    // 0xC2.
    if (c >= 0xC2 && c <= 0xDF) {
        return follows(1) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        // The second byte decides the special cases: after 0xE0 it must be at least 0xA0 or the
        // form is overlong, and after 0xED it must be below that or it is a surrogate. EF BF BE
        // and EF BF BF are U+FFFE and U+FFFF. The bytes E2 82 AC pass and give 3.
        if (!follows(2) || (c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0) ||
            (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE)) {
            return 0;
        }
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // After 0xF0 a second byte under 0x90 is overlong; after 0xF4 one from 0x90 up lies beyond
        // U+10FFFF.
        if (!follows(3) || (c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90)) {
            return 0;
        }
        return 4;
    }
    return 0;
}
