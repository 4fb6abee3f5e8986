#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct XML_ParserStruct* XML_Parser;
class XmlScanner;
class ZipMember;

/// Receives the events of an XmlStream. Element and attribute names are
/// local names: any namespace prefix is ignored.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    /// An element opens at `depth` (1 for the document element); `attributes`
    /// is the null-terminated list of name, value, name, value ...
    virtual void ElementStart(std::string_view name, const char** attributes, int depth) = 0;
    /// The element at `depth` closes.
    virtual void ElementEnd(int depth) = 0;
    /// Character data with entities decoded; one text may come in pieces.
    virtual void TextAdd(std::string_view text) = 0;
    /// The part is parsed again from its start: forget all that was collected.
    virtual void Restart() = 0;
};

/// Parses one zip member. A member inflated whole is scanned in place by
/// XmlScanner; where the scanner gives up, the handler restarts and expat
/// parses the part from its start, passing over the pauses the scanner
/// already gave, so the caller sees one parse. A streaming member goes to
/// expat as it is inflated, in chunks. The handler may pause the parse after
/// any event and let its caller pick up what it collected. Damage (malformed
/// XML, corrupt data, elements nested too deep, a token that never ends) and
/// exceptions thrown by the handler end the parse with DamagedWorkbookError
/// or that exception.
class XmlStream {
public:
    /// Deepest element nesting accepted.
    static constexpr int kMaxDepth = 256;
    /// Most text a handler keeps for one item (one row's cells, one shared
    /// string): real items hold kilobytes; the bound keeps a part that
    /// inflates to one endless text from exhausting memory.
    static constexpr std::size_t kMaxTextBytes = 64 * 1024 * 1024;

    /// Parses `part` for `handler`. `partLabel` names the part in damage texts
    /// (empty: the reader of the text knows the part).
    XmlStream(std::unique_ptr<ZipMember> part, XmlHandler& handler, std::string partLabel);
    /// Parses the bytes [begin, end) of the part that `whole` scans, as a
    /// piece that starts inside the elements open where `whole` paused, and
    /// must outlive it (see XmlScanner). A piece has no fallback: where the
    /// scanner gives up, and at any damage, Continue and Fail throw
    /// XmlScanner::GiveUp.
    XmlStream(const XmlStream& whole, std::size_t begin, std::size_t end, XmlHandler& handler);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    /// Parses on until the handler calls Pause (returns true) or the part has
    /// ended well-formed (returns false). Throws as described above.
    bool Continue();
    /// Parses the whole part.
    void ParseAll();
    /// Called by the handler: stop after the current event.
    void Pause();
    /// Throws DamagedWorkbookError with `what`, the part and the current line
    /// (while the scanner runs: gives the part to expat, which tells it).
    [[noreturn]] void Fail(const std::string& what) const;
    /// Whether the part is held whole in memory, so that reading it needs the archive no more.
    bool PartHeldWhole() const;
    /// The part's text while the scanner reads it whole; null otherwise.
    const std::string* ScannedTextGet() const;
    /// Where the scan resumes after a pause between two tags, as an offset in
    /// ScannedTextGet(); nothing when the part is not scanned (or paused inside
    /// a self-closing element).
    std::optional<std::size_t> ResumeOffset() const;

    /// The local part of a possibly prefixed XML name.
    static std::string_view LocalName(std::string_view name);
    /// The value of the attribute with local name `name`, or null.
    static const char* AttributeFind(const char** attributes, std::string_view name);

private:
    static void OnStart(void* self, const char* name, const char** attributes);
    static void OnEnd(void* self, const char* name);
    static void OnText(void* self, const char* text, int length);
    bool Handled(int status);
    void Record(std::exception_ptr failure);
    std::string Where() const;
    bool ScanContinue();

    std::unique_ptr<ZipMember> part_;
    XmlHandler& handler_;
    std::string part_label_;
    std::unique_ptr<XmlScanner> scanner_;
    unsigned long long scanned_pauses_ = 0;
    unsigned long long pauses_to_pass_ = 0;
    XML_Parser parser_;
    int depth_ = 0;
    unsigned long long events_ = 0;
    std::size_t bytes_without_event_ = 0;
    std::exception_ptr failure_;
    bool paused_ = false;
    bool last_chunk_fed_ = false;
    bool finished_ = false;
};
