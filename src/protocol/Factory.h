#pragma once

#include <memory>
#include <string>

#include "protocol/Protocol.h"

/// Creates protocol documents by the kind number of the protocol registry.
class Factory {
public:
    /// The kinds, numbered as in the registry's "type".
    enum Kind : int { kStandard = 0, kComplex = 1, kEventsLog = 2 };

    /// A new protocol of `kind` (a Kind, or any number the registry holds) that loads the schema at
    /// `schemaPath`; throws std::runtime_error "Unrecognized schema type - <kind>" for any other
    /// kind, and passes on the schema's read errors.
    /// With `schema`, the protocol takes that document as its schema instead of reading the file.
    static std::shared_ptr<Protocol> Create(int kind, const std::string& protocolName, const std::string& schemaPath,
                                            Protocol::SchemaDocument schema = nullptr);
};
