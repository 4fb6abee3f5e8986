#pragma once

#include <string>
#include <string_view>
#include <vector>

class ZipArchive;

/// One relationship of a package part; `target` is the resolved part name.
struct Relationship {
    std::string id;
    std::string type;
    std::string target;
};

/// The relationships of one part (or of the package), read from its ".rels"
/// part. External targets are left out: they name no part of the archive.
class Relationships {
public:
    /// Reads the relationships of `sourcePart` ("" for the package itself);
    /// none when its relationships part is missing. Throws
    /// DamagedWorkbookError when that part is damaged.
    static Relationships Read(const ZipArchive& archive, const std::string& sourcePart);
    /// The relationship with id `id`, or null.
    const Relationship* FindById(std::string_view id) const;
    /// The first relationship whose type URI ends in "/" + `typeName`
    /// ("officeDocument", "sharedStrings"), or null.
    const Relationship* FindByType(std::string_view typeName) const;
    /// The part name that `target` (a URI reference, percent-encoded) names as
    /// seen from `sourcePart`: from the archive root when it starts with "/",
    /// else from the source part's folder; "." and ".." segments resolved.
    static std::string TargetResolve(const std::string& sourcePart, std::string_view target);

private:
    std::vector<Relationship> list_;
};
