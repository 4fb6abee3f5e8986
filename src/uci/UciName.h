#pragma once

#include <string>
#include <string_view>

/// The names a UCI file may hold: section and option names are made of ASCII
/// letters, digits and "_" only, and are never empty.
class UciName {
public:
    UciName() = delete;

    /// True for an ASCII letter, an ASCII digit or "_".
    static bool IsNameCharacter(char c);
    /// True when `text` is not empty and made of name characters only.
    static bool IsValid(std::string_view text);
    /// The option name of a row key: the key itself when it is a valid name;
    /// otherwise the key with every run of other characters (a UTF-8 letter
    /// among them) replaced by one "_"; an empty key gives "_".
    /// "unit(kv)" gives "unit_kv_", "schrank_nr\xC3\xA4" gives "schrank_nr_".
    static std::string OptionForm(const std::string& key);
};
