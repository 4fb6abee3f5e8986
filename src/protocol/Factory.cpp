#include "protocol/Factory.h"

#include <stdexcept>

#include "protocol/Complex.h"
#include "protocol/EventsLog.h"
#include "protocol/Standard.h"

std::shared_ptr<Protocol> Factory::Create(int kind, const std::string& protocolName, const std::string& schemaPath) {
    switch (kind) {
    case kStandard:
        return std::make_shared<Standard>(schemaPath, protocolName);
    case kComplex:
        return std::make_shared<Complex>(schemaPath, protocolName);
    case kEventsLog:
        return std::make_shared<EventsLog>(schemaPath, protocolName);
    default:
        throw std::runtime_error("Unrecognized schema type - " + std::to_string(kind));
    }
}
