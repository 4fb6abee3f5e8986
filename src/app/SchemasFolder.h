#pragma once

#include <string>

/// The folder a run reads its schemas from: the one named with "--schemas";
/// without that option "schemas" in the working folder, and when that does
/// not exist the pack installed with the program. The installed pack is found
/// from the program's own location (TARVEL_PACK_FROM_PROGRAM, relative to the
/// folder of the executable), so that a package and an installation into any
/// prefix or staging folder find their own pack.
class SchemasFolder {
public:
    /// `named` is the option's value (its default when not given), `given`
    /// whether the command line named it.
    SchemasFolder(std::string named, bool given);

    /// The folder to read, as named or the installed pack's absolute path.
    const std::string& PathGet() const;
    /// Throws std::runtime_error naming both places when the default folder
    /// was to be read and neither it nor the installed pack exists.
    void CheckFound() const;

private:
    std::string path_;
    std::string installed_path_;
    bool found_ = true;
};
