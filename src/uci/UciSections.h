#pragma once

#include <string>
#include <unordered_map>

/// The section names of one UCI file, each with the workbook row it is made
/// from. A UCI reader merges sections of one name into one, so a name given to
/// two rows would mix their options.
class UciSections {
public:
    /// Keeps `name` for the file's own header section.
    void HeaderReserve(const std::string& name);
    /// Gives `name` to row `rowNumber` of the sheet `sheet`. Throws
    /// std::runtime_error naming both rows when another row has it already.
    void Claim(const std::string& name, const char* sheet, int rowNumber);

private:
    struct Origin {
        const char* sheet;  ///< null for the header section
        int row;
    };
    static std::string OriginText(const Origin& origin);

    std::unordered_map<std::string, Origin> origins_;
};
