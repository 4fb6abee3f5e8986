#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "excel/XmlStream.h"

class ZipMember;

/// The shared-string table of a workbook. Each entry is the text of all its
/// runs joined (rich text loses its formatting, phonetic runs are left out),
/// escapes decoded; every entry keeps its place, an entry without text
/// included.
class SharedStrings : private XmlHandler {
public:
    /// Replaces the table by the entries of `part`. Throws
    /// DamagedWorkbookError naming `partLabel` when the part is damaged.
    void Load(std::unique_ptr<ZipMember> part, const std::string& partLabel);
    /// Empties the table and records that its part `partName`, which the
    /// workbook names, is missing: damage only for a cell that needs it.
    void PartMissing(const std::string& partName);
    /// The name given to PartMissing since the last Load; empty when none.
    const std::string& MissingPartGet() const;
    /// The number of entries.
    std::size_t Size() const;
    /// Entry `index`, which must be below Size(); valid while the table lives.
    std::string_view Get(std::size_t index) const;

private:
    enum class Kind : unsigned char { Other, Document, Item, Run, Text };

    void ElementStart(std::string_view name, const char** attributes, int depth) override;
    void ElementEnd(int depth) override;
    void TextAdd(std::string_view text) override;
    void Restart() override;

    // All entries back to back; ends_[i] is where entry i stops.
    std::string pool_;
    std::vector<std::size_t> ends_;
    std::array<Kind, XmlStream::kMaxDepth + 1> kinds_{};
    bool in_text_ = false;
    // Where the text of the current <t> starts in pool_.
    std::size_t text_start_ = 0;
    std::string missing_part_;
    // The stream of the part being loaded, for damage texts.
    XmlStream* stream_ = nullptr;
};
