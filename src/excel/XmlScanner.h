#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class XmlHandler;

/// Scans a whole XML part held in memory and gives its handler the events
/// expat would give: the same element names, attributes, depths and texts.
/// It takes only the plain forms that workbook parts are written in (UTF-8
/// text, the five named entities, no comments, processing instructions,
/// CDATA, DOCTYPE, carriage returns or character references) and gives up at
/// anything else, or at anything malformed, leaving that part to expat.
class XmlScanner {
public:
    /// What Continue ended with.
    enum class Outcome { Paused, Finished, GaveUp };
    /// Thrown by a handler (through XmlStream::Fail) to give up: the part
    /// goes to expat, which then tells the failure with its place.
    struct GiveUp {};

    /// Scans `document`, which must outlive the scanner, for `handler`.
    XmlScanner(std::string_view document, XmlHandler& handler, int maxDepth);
    /// Scans the bytes [begin, end) of `document` as a piece of it that starts
    /// inside the elements `open` (outermost first, as another scanner of the
    /// document stood in them at `begin`). The piece ends well where those
    /// same elements are open again, or, when it reaches the document's end,
    /// where the document does.
    XmlScanner(std::string_view document, std::size_t begin, std::size_t end, std::vector<std::string_view> open,
               XmlHandler& handler, int maxDepth);
    /// Scans on until the handler calls Pause (Paused), the document has
    /// ended well-formed (Finished) or the scanner gives up (GaveUp; the
    /// handler may have been given events of the part it gave up in).
    Outcome Continue();
    /// Called by the handler: stop after the current event.
    void Pause();
    /// Where a scan that paused between two tags resumes, as an offset in the
    /// document; nothing when it paused inside a self-closing element.
    std::optional<std::size_t> ResumeOffset() const;
    /// The names of the elements open where the scan stands, outermost first.
    const std::vector<std::string_view>& OpenGet() const;

private:
    bool Step();
    bool Prolog();
    bool Markup();
    bool StartTag();
    bool EndTag();
    bool Text();
    bool Name(std::string_view& name);
    bool ValueOpen(char& quote);
    bool AttributeValue(char quote);
    bool Entity(std::string_view& decoded);
    bool Blanks();
    std::size_t Utf8Length() const;

    const char* document_;
    const char* position_;
    const char* end_;
    XmlHandler& handler_;
    int max_depth_;
    std::vector<std::string_view> open_;
    // The elements open where the scanned range may end: none for a range
    // that ends with the document.
    std::vector<std::string_view> end_open_;
    bool prolog_done_ = false;
    bool root_seen_ = false;
    bool paused_ = false;
    // A self-closing element whose end is still to be given after a pause.
    bool end_pending_ = false;
    // The attributes of the current start tag: names and values, each ended
    // by a NUL, and the list of pointers into them that handlers take.
    std::string attribute_text_;
    std::vector<std::string_view> attribute_names_;  // as the document has them, for telling repeats
    std::vector<std::size_t> attribute_starts_;
    std::vector<const char*> attributes_;
};
