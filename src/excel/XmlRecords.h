#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "excel/XmlStream.h"

class ZipMember;

/// Reads the small list-like parts of a package (content types,
/// relationships, the workbook's sheet list): the chosen attributes of every
/// element found at one path below the document element.
class XmlRecords : private XmlHandler {
public:
    /// One element: the values of the requested attributes, in request order,
    /// empty where absent.
    using Record = std::vector<std::string>;

    /// Reads `part` whole and returns one record per element at `path` (local
    /// names below the document element, e.g. {"sheets", "sheet"}). Throws
    /// DamagedWorkbookError naming `partLabel` when the part is damaged.
    static std::vector<Record> Read(std::unique_ptr<ZipMember> part, const std::string& partLabel,
                                    std::vector<std::string_view> path, std::vector<std::string_view> attributes);

private:
    XmlRecords(std::vector<std::string_view> path, std::vector<std::string_view> attributes);
    void ElementStart(std::string_view name, const char** attributes, int depth) override;
    void ElementEnd(int depth) override;
    void TextAdd(std::string_view text) override;
    void Restart() override;

    std::vector<std::string_view> path_;
    std::vector<std::string_view> attributes_;
    // How many leading path elements the currently open elements match.
    int matched_ = 0;
    std::vector<Record> records_;
};
