/*
 * Turns a kind number into the matching Protocol implementation and moves the schema document on
 * to its constructor.
 */
#include "protocol/Factory.h"

#include <stdexcept>
#include <utility>

#include "protocol/Complex.h"
#include "protocol/EventsLog.h"
#include "protocol/Standard.h"

std::shared_ptr<Protocol> Factory::Create(int kind, const std::string& protocolName, const std::string& schemaPath,
                                          Protocol::SchemaDocument schema) {
    switch (kind) {
    case kStandard:
        return std::make_shared<Standard>(schemaPath, protocolName, std::move(schema));
    case kComplex:
        return std::make_shared<Complex>(schemaPath, protocolName, std::move(schema));
    case kEventsLog:
        return std::make_shared<EventsLog>(schemaPath, protocolName, std::move(schema));
    default:
        // Since `kind` is a plain int, numbers outside the enum, such as 3 or -1, also end up
        // here.
        throw std::runtime_error("Unrecognized schema type - " + std::to_string(kind));
    }
}
