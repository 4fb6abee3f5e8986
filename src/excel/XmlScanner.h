#pragma once

#include <cstddef>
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
    /// Scans on until the handler calls Pause (Paused), the document has
    /// ended well-formed (Finished) or the scanner gives up (GaveUp; the
    /// handler may have been given events of the part it gave up in).
    Outcome Continue();
    /// Called by the handler: stop after the current event.
    void Pause();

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

    const char* position_;
    const char* end_;
    XmlHandler& handler_;
    int max_depth_;
    std::vector<std::string_view> open_;
    bool prolog_done_ = false;
    bool root_seen_ = false;
    bool paused_ = false;
    // A self-closing element whose end is still to be given after a pause.
    bool end_pending_ = false;
    // The attributes of the current start tag: names and values, each ended
    // by a NUL, and the list of pointers into them that handlers take.
    std::string attribute_text_;
    std::vector<std::size_t> attribute_starts_;
    std::vector<const char*> attributes_;
};
