#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "protocol/Protocol.h"

/// A document of communication links, each holding devices, each device
/// holding either jobs (identified by their request, with tags) or signals.
class Complex : public Protocol {
public:
    /// Takes `schema`, or loads the schema when null (read errors pass on), and starts the document with an empty "links" array.
    Complex(const std::string& schemaPath, const std::string& protocolName, SchemaDocument schema = nullptr);

    /// Chooses "signals" or "jobs" as the devices' signal container; throws std::runtime_error
    /// "Schema path: <path> not found." for the first required level the schema lacks.
    void CheckMainPaths() override;
    /// Builds a link and a device from the row; the device joins the link of the same
    /// "channel_name" (created on first use) and is selected. Throws std::runtime_error when
    /// the device has no link to go to or the channel name is neither a text nor a number.
    void DeviceAdd(RowMap& row) override;
    /// As DeviceAdd; a row that joins an existing link gives the link's settings as the row
    /// `rowNumber` that made it did, or leaves them empty: another value throws
    /// std::runtime_error naming both rows, the column and both values.
    void DeviceAdd(RowMap& row, std::int32_t rowNumber) override;
    /// Adds the row to the device named by its "device_alias": as a job and tag (its request
    /// texts converted in the row, "job_id" added for a new job) or as a signal.
    /// Throws std::runtime_error for a missing or malformed request or a missing target array.
    void SignalAdd(RowMap& row) override;
    /// True when some device of some link has the "device_alias" `alias`; selects the first such device.
    bool CheckContainsAlias(const std::string& alias) override;
    /// Appends a deep copy of `device` (a link, or any entry of another device array) to "links";
    /// throws std::runtime_error "Failed to move device." when there is no "links" array.
    void DeviceCopy(const rapidjson::Value& device) override;
    /// The "links" array; throws std::runtime_error "links is not an array." when it is missing.
    rapidjson::Value& DeviceArrayGet() override;
    /// Always throws std::runtime_error: complex documents are never split.
    DeviceGroupMap SeparateDevices() override;

    /// Rewrites a ";"-separated request of decimal numbers into "|"-separated hexadecimal bytes
    /// (first number one byte, the others two, high first); a text without ";" is left as it is.
    /// Throws std::invalid_argument for a bad element (std::stoi's own for an empty one) and
    /// std::out_of_range for a number beyond 32 bits; `text` is unchanged then.
    static void PDUGenerate(std::string& text);

    /// What FindLink selects and JobFind returns when nothing matches: no
    /// link or job of that name, or no array to look in.
    static constexpr std::int32_t kNotFound = -1;
    static constexpr std::int32_t kNoArray = -2;

    // Steps of the operations above, public so that they can be checked on their own.

    /// Sets the working schema path to the properties of level `depth` (-1: the root's).
    void SetWorkingPath(std::int32_t depth);
    /// The working schema path last set.
    const std::string& WorkingPathGet() const;
    /// Document path of the first `depth` levels of the selection ("/links/L/devices/D/jobs" for 3).
    std::string CurrentDevicePath(std::int32_t depth) const;
    /// Selects the first link whose channel name is `channelName`: its position, kNotFound when
    /// there is none, kNoArray when the document has no "links" array.
    void FindLink(const std::string& channelName);
    /// The selected link position (or FindLink's result code).
    std::int32_t LinkIndexGet() const;
    /// The selected device position within its link.
    std::int32_t DeviceIndexGet() const;
    /// The member of a device that receives signal rows: "jobs" or "signals".
    const std::string& SignalContainerGet() const;

    /// Position of the selected device's first job whose "job_todo" is `request`; kNotFound when
    /// there is none, kNoArray when the device has no "jobs" array. `depth` is the jobs level's depth (3).
    std::int32_t JobFind(const std::string& request, std::int32_t depth);
    /// Builds a tag from a row that has a "tag_job_todo" (converted in the row) and notes a
    /// one-digit "enable" for EnableJob; false, with `tag` untouched, when the row has no tag.
    bool CreateTag(rapidjson::Value& tag, Allocator& allocator, RowMap& row);
    /// Sets the integer "enable" of the selected device's job `job` to the pending value, if any.
    void EnableJob(std::int32_t job);

private:
    struct DevicePosition {
        std::int32_t link;
        std::int32_t device;
    };
    // Request text -> position of the first job holding it, for one device.
    using JobIndex = std::unordered_map<std::string, std::int32_t>;

    void LinkSettingsCheck(const rapidjson::Value& rowLink, const RowMap& row, std::int32_t rowNumber);
    void JobAdd(RowMap& row);
    void TagAppend(std::int32_t job, rapidjson::Value& tag, const RowMap& row);
    void SignalObjectAdd(const RowMap& row);

    rapidjson::Value* LinksFind();
    rapidjson::Value* DevicesFind(std::int32_t link);
    rapidjson::Value* SelectionFind(std::int32_t depth);
    static std::string ChannelKeyGet(const rapidjson::Value& channelName, const RowMap& row);
    void LinkIndexAdd(std::int32_t link);
    void DeviceIndexAdd(std::int32_t link, std::int32_t device);
    JobIndex& JobIndexGet(const std::string& jobsPath, const rapidjson::Value& jobs);

    std::string signal_container_ = "jobs";
    std::int32_t link_index_ = kNotFound;
    std::int32_t device_index_ = kNotFound;
    std::int32_t pending_enable_ = 0;
    const std::array<std::string, 4> level_names_{"links", "devices", "jobs", "tags"};
    std::string working_path_;

    // The indexes give the same first match as a scan of the document in order; they stay
    // true because the document only grows, and only through the operations of this class.
    std::unordered_map<std::string, std::int32_t> links_by_channel_;
    // Link position -> the Devices row that made it, for links made by DeviceAdd.
    std::unordered_map<std::int32_t, std::int32_t> link_rows_;
    std::unordered_map<std::string, DevicePosition> devices_by_alias_;
    // Document path of a "jobs" array -> its index, built on the device's first JobFind and
    // kept up to date as jobs are appended.
    std::unordered_map<std::string, JobIndex> jobs_by_path_;
};
