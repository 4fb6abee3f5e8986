#pragma once

#include <cstddef>
#include <string>

/// The escapes of workbook string texts. A character that XML cannot carry
/// (a carriage return kept as such, a control character) is written as
/// "_xHHHH_", HHHH the hexadecimal UTF-16 code unit; a character beyond U+FFFF
/// takes two escapes, its surrogate pair; a text that holds such a form
/// literally has its underscore escaped as "_x005F_".
class XstringEscapes {
public:
    /// Decodes the escapes of `text` from byte `from` on, in place (the text
    /// only shrinks). A form that is no escape (a digit that is not
    /// hexadecimal, a missing closing underscore), a surrogate without its
    /// partner and "_x0000_" (NUL) stay as written.
    static void Decode(std::string& text, std::size_t from);
};
