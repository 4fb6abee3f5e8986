#pragma once

#include <string>

#include <rapidjson/document.h>

#include "validation/WorkbookRows.h"

/// Messages of the plant checks (unique_members, member_relations,
/// modbus_tag, listening_devices) in the workbook's terms: sheet, sheet row,
/// link, device and signal, column, the value as typed; a clash names both
/// rows. Without workbook rows the sheet and row fragments are left out.
/// Static operations; each prints at most one line, nothing when the report
/// lacks a member it needs.
class PlantCheckMessages {
public:
    PlantCheckMessages() = delete;

    /// "Unique error. " for two items of an array that share the values of a group of members.
    static void ErrorUniqueMembers(const rapidjson::Value& report, const rapidjson::Value& schema,
                                   const rapidjson::Value& document, const WorkbookRows* rows);
    /// "Relation error. " for two members of one object whose values break a stated relation.
    static void ErrorMemberRelations(const rapidjson::Value& report, const rapidjson::Value& schema,
                                     const rapidjson::Value& document, const WorkbookRows* rows);
    /// "Request error. " for a Modbus tag that does not fit its job, its request or its value.
    static void ErrorModbusTag(const rapidjson::Value& report, const rapidjson::Value& schema,
                               const rapidjson::Value& document, const WorkbookRows* rows);
    /// "Listening error. " for `device` listening where `earlier` already listens on
    /// `earlierEndpoint` (address:port); `address` and `port` name the members of `device`,
    /// `description` is the declaration's text (or null).
    static void ErrorListening(const rapidjson::Value& device, const std::string& address, const std::string& port,
                               const rapidjson::Value& earlier, const std::string& earlierEndpoint,
                               const rapidjson::Value* description, const WorkbookRows* rows);

    /// The workbook row of the object at `instanceRef`: the Signals row of the
    /// nearest signal, else the Devices row of the nearest device.
    static WorkbookPlace PlaceFind(const std::string& instanceRef, const rapidjson::Value& document,
                                   const WorkbookRows* rows);
    /// "<sheet> sheet. In row - <row>. " when the place was found.
    static void FormPlaceMessage(const WorkbookPlace& place, std::string& message);
};
