#include "excel/XmlStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <expat.h>

#include "excel/ExcelReader.h"
#include "excel/XmlScanner.h"
#include "excel/ZipMember.h"

namespace {

// Inflated bytes handed to expat per call.
constexpr std::size_t kChunkSize = 256 * 1024;
// Input that yields no event at all is one token expat must buffer whole (a
// start tag, a comment); past this size the part is treated as damaged so
// that an endless token cannot exhaust memory.
constexpr std::size_t kMaxTokenBytes = 64 * 1024 * 1024;

}  // namespace

XmlStream::XmlStream(std::unique_ptr<ZipMember> part, XmlHandler& handler, std::string partLabel)
    : part_(std::move(part)),
      handler_(handler),
      part_label_(std::move(partLabel)),
      parser_(XML_ParserCreate(nullptr)) {
    if (parser_ == nullptr) {
        throw std::bad_alloc();
    }
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &XmlStream::OnStart, &XmlStream::OnEnd);
    XML_SetCharacterDataHandler(parser_, &XmlStream::OnText);
    if (const std::string* whole = part_->WholeGet()) {
        scanner_ = std::make_unique<XmlScanner>(*whole, handler_, kMaxDepth);
    }
}

XmlStream::XmlStream(const XmlStream& whole, std::size_t begin, std::size_t end, XmlHandler& handler)
    : handler_(handler),
      scanner_(std::make_unique<XmlScanner>(*whole.ScannedTextGet(), begin, end, whole.scanner_->OpenGet(), handler,
                                            kMaxDepth)),
      parser_(nullptr) {}

XmlStream::~XmlStream() {
    if (parser_ != nullptr) {
        XML_ParserFree(parser_);
    }
}

bool XmlStream::Continue() {
    if (finished_) {
        return false;
    }
    if (scanner_ && ScanContinue()) {
        return !finished_;
    }
    if (paused_) {
        paused_ = false;
        if (!Handled(XML_ResumeParser(parser_))) {
            return true;
        }
        if (last_chunk_fed_) {
            finished_ = true;
            return false;
        }
    }
    for (;;) {
        // Expat parses an unfinished token again from its start on every
        // call; feeding a growing token in growing chunks (up to the limit)
        // keeps that linear.
        std::size_t size =
            std::max(kChunkSize, std::min(bytes_without_event_, kMaxTokenBytes - bytes_without_event_ + 1));
        void* buffer = XML_GetBuffer(parser_, static_cast<int>(size));
        if (buffer == nullptr) {
            throw std::bad_alloc();
        }
        std::size_t count = part_->Read(static_cast<char*>(buffer), size);
        last_chunk_fed_ = count == 0;
        unsigned long long eventsBefore = events_;
        if (!Handled(XML_ParseBuffer(parser_, static_cast<int>(count), last_chunk_fed_))) {
            return true;
        }
        if (last_chunk_fed_) {
            finished_ = true;
            return false;
        }
        bytes_without_event_ = events_ == eventsBefore ? bytes_without_event_ + count : 0;
        if (bytes_without_event_ > kMaxTokenBytes) {
            Fail("XML token longer than " + std::to_string(kMaxTokenBytes) + " bytes");
        }
    }
}

void XmlStream::ParseAll() {
    while (Continue()) {
    }
}

void XmlStream::Pause() {
    if (scanner_) {
        scanner_->Pause();
    } else if (pauses_to_pass_ > 0) {
        --pauses_to_pass_;
    } else {
        XML_StopParser(parser_, XML_TRUE);
    }
}

void XmlStream::Fail(const std::string& what) const {
    if (scanner_) {
        throw XmlScanner::GiveUp();
    }
    throw DamagedWorkbookError(what + Where() + " at line " + std::to_string(XML_GetCurrentLineNumber(parser_)) +
                               ".");
}

const std::string* XmlStream::ScannedTextGet() const {
    return scanner_ && part_ ? part_->WholeGet() : nullptr;
}

bool XmlStream::PartHeldWhole() const {
    return part_ && part_->WholeGet() != nullptr;
}

std::optional<std::size_t> XmlStream::ResumeOffset() const {
    return scanner_ && part_ ? scanner_->ResumeOffset() : std::nullopt;
}

std::string_view XmlStream::LocalName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// One pass over each attribute's name, which is mostly a letter or two.
const char* XmlStream::AttributeFind(const char** attributes, std::string_view name) {
    for (; attributes[0] != nullptr; attributes += 2) {
        const char* local = attributes[0];
        const char* end = local;
        for (; *end != '\0'; ++end) {
            if (*end == ':') {
                local = end + 1;
            }
        }
        if (std::string_view(local, static_cast<std::size_t>(end - local)) == name &&
            std::strncmp(attributes[0], "xmlns", 5) != 0) {
            return attributes[1];
        }
    }
    return nullptr;
}

// True when the scanner paused or finished the part; false when it gave up,
// and expat is to parse the part from its start.
bool XmlStream::ScanContinue() {
    switch (scanner_->Continue()) {
    case XmlScanner::Outcome::Paused:
        ++scanned_pauses_;
        return true;
    case XmlScanner::Outcome::Finished:
        finished_ = true;
        return true;
    case XmlScanner::Outcome::GaveUp:
        break;
    }
    if (!part_) {
        throw XmlScanner::GiveUp();
    }
    scanner_.reset();
    handler_.Restart();
    pauses_to_pass_ = scanned_pauses_;
    return false;
}

// Expat is C: nothing may unwind through it, so a failure inside a callback is
// kept, the parse is aborted, and the failure is thrown once expat returns.
void XmlStream::OnStart(void* self, const char* name, const char** attributes) {
    XmlStream& stream = *static_cast<XmlStream*>(self);
    if (stream.failure_) {
        return;
    }
    try {
        ++stream.events_;
        if (++stream.depth_ > kMaxDepth) {
            stream.Fail("Elements nested deeper than " + std::to_string(kMaxDepth) + " levels");
        }
        stream.handler_.ElementStart(LocalName(name), attributes, stream.depth_);
    } catch (...) {
        stream.Record(std::current_exception());
    }
}

void XmlStream::OnEnd(void* self, const char*) {
    XmlStream& stream = *static_cast<XmlStream*>(self);
    if (stream.failure_) {
        return;
    }
    try {
        ++stream.events_;
        stream.handler_.ElementEnd(stream.depth_--);
    } catch (...) {
        stream.Record(std::current_exception());
    }
}

void XmlStream::OnText(void* self, const char* text, int length) {
    XmlStream& stream = *static_cast<XmlStream*>(self);
    if (stream.failure_) {
        return;
    }
    try {
        ++stream.events_;
        stream.handler_.TextAdd(std::string_view(text, static_cast<std::size_t>(length)));
    } catch (...) {
        stream.Record(std::current_exception());
    }
}

// Returns true when expat finished the data it was given, false when the
// handler paused it; throws on damage.
bool XmlStream::Handled(int status) {
    if (failure_) {
        finished_ = true;
        std::rethrow_exception(failure_);
    }
    if (status == XML_STATUS_SUSPENDED) {
        paused_ = true;
        return false;
    }
    if (status == XML_STATUS_OK) {
        return true;
    }
    finished_ = true;
    throw DamagedWorkbookError("Malformed XML" + Where() + " at line " +
                               std::to_string(XML_GetErrorLineNumber(parser_)) + ": " +
                               XML_ErrorString(XML_GetErrorCode(parser_)) + ".");
}

void XmlStream::Record(std::exception_ptr failure) {
    failure_ = std::move(failure);
    XML_StopParser(parser_, XML_FALSE);
}

std::string XmlStream::Where() const {
    return part_label_.empty() ? std::string() : " in " + part_label_;
}
