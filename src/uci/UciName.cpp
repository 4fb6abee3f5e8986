/*
 * Tests names byte by byte against fixed ASCII ranges, whatever the locale, and rewrites row keys
 * that fail.
 */
#include "uci/UciName.h"

#include <algorithm>

bool UciName::IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool UciName::IsValid(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsNameCharacter);
}

std::string UciName::OptionForm(const std::string& key) {
    if (IsValid(key)) {
        return key;
    }
    std::string name;
    bool inRun = false;
    for (const char c : key) {
        // A "_" in the key is itself a name character and ends the run, so "a(_b" gives "a__b".
        if (IsNameCharacter(c)) {
            name += c;
            inRun = false;
        } else if (!inRun) {
            name += '_';
            inRun = true;
        }
    }
    return name.empty() ? "_" : name;
}
