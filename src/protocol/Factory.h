#pragma once

#include <memory>
#include <string>

#include "protocol/Protocol.h"

/// Creates protocol documents by the kind number of the protocol registry.
class Factory {
public:
    /// A new protocol of `kind` (0 Standard, 1 Complex, 2 EventsLog) that loads the schema at
    /// `schemaPath`; throws std::runtime_error "Unrecognized schema type - <kind>" for any other
    /// kind, and passes on the schema's read errors.
    static std::shared_ptr<Protocol> Create(int kind, const std::string& protocolName, const std::string& schemaPath);
};
