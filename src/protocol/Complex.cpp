/*
 * Builds one JSON document from table rows: links hold devices, and devices hold either signals
 * directly or jobs with tags. CheckMainPaths picks between these two forms from the schema.
 * DeviceAdd finds or makes the row's link and appends the device; SignalAdd later looks that
 * device up by its alias, so a device must be added before its signals. The selected link and
 * device indexes and the working path are shared state that one step sets and the next reads. Maps
 * from channel, alias and request to array positions spare searching the document and have to be
 * kept in step with appends.
 */
#include "protocol/Complex.h"

#include <optional>
#include <stdexcept>
#include <utility>
#include <string_view>

#include "app/JsonValue.h"
#include "app/WorkbookError.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// `byte` must lie in 0 to 255: 26 gives "1A|", while 256 would already index past the sixteen
// digits.
void ByteAppend(std::string& output, int byte) {
    output += kHexDigits[byte / 16];
    output += kHexDigits[byte % 16];
    output += '|';
}

// The first member `name` of `value` when `value` is an object holding one, else null.
template <typename Value>
Value* MemberFind(Value& value, const char* name) {
    if (!value.IsObject()) {
        return nullptr;
    }
    const auto member = value.FindMember(name);
    return member == value.MemberEnd() ? nullptr : &member->value;
}

template <typename Value>
Value* ArrayMemberFind(Value& value, const char* name) {
    Value* member = MemberFind(value, name);
    return member != nullptr && member->IsArray() ? member : nullptr;
}

// True, with the text in `text`, when `value` has a string member `name`.
bool StringMemberGet(const rapidjson::Value& value, const char* name, std::string& text) {
    const rapidjson::Value* member = MemberFind(value, name);
    if (member == nullptr || !member->IsString()) {
        return false;
    }
    text = JsonValue::Text(*member);
    return true;
}

// Negative positions are sorted out before the cast to the unsigned size type. The returned
// pointer holds only until the array grows, as an append can move its elements.
rapidjson::Value* ElementFind(rapidjson::Value& array, std::int32_t position) {
    if (!array.IsArray() || position < 0 || static_cast<rapidjson::SizeType>(position) >= array.Size()) {
        return nullptr;
    }
    return &array[static_cast<rapidjson::SizeType>(position)];
}

}  // namespace

Complex::Complex(const std::string& schemaPath, const std::string& protocolName, SchemaDocument schema)
    : Protocol(schemaPath, protocolName, std::move(schema)) {
    device_reference_.SetObject();
    device_reference_.AddMember("links", rapidjson::Value(rapidjson::kArrayType), device_reference_.GetAllocator());
}

void Complex::CheckMainPaths() {
    std::string path = "/properties";
    // The path grows by one level per name. While the container is "jobs", a missing level throws;
    // once the "devices" level turns out to hold "signals", the container changes and missing
    // levels from there on are accepted.
    for (const std::string& name : level_names_) {
        path += "/" + name + "/items/properties";
        if (name == "devices" && SchemaFind(path + "/signals/items/properties") != nullptr) {
            signal_container_ = "signals";
        }
        if (SchemaFind(path) == nullptr && signal_container_ == "jobs") {
            throw std::runtime_error("Schema path: " + path + " not found.");
        }
    }
}

void Complex::DeviceAdd(RowMap& row) {
    DeviceAdd(row, 0);
}

void Complex::DeviceAdd(RowMap& row, std::int32_t rowNumber) {
    Allocator& allocator = device_reference_.GetAllocator();
    link_index_ = 0;
    device_index_ = 0;

    SetWorkingPath(0);
    rapidjson::Value link;
    CreateObject(link, allocator, working_path_, row);
    const rapidjson::Value* channel = MemberFind(link, "channel_name");
    if (channel != nullptr) {
        FindLink(ChannelKeyGet(*channel, row));
    }
    if (link_index_ == kNotFound) {
        rapidjson::Value& links = *LinksFind();
        // Read before the append, so it equals the new link's position. PushBack moves `link` and
        // leaves it null, so neither it nor `channel` may be used afterwards; LinkIndexAdd reads
        // the stored link instead.
        link_index_ = static_cast<std::int32_t>(links.Size());
        links.PushBack(link, allocator);
        LinkIndexAdd(link_index_);
        link_rows_.emplace(link_index_, rowNumber);
    } else if (link_index_ == kNoArray) {
        throw std::runtime_error("Missing communication parameters (Serial port or Ip/Bind address) for " +
                                 MapValueFind(row, "device_alias") + " device");
    } else if (channel != nullptr) {
        // A row without a channel name names no link; its device lands on the first one.
        LinkSettingsCheck(link, row, rowNumber);
    }

    // Comes after LinkSettingsCheck, which needs the working path still at the link level.
    SetWorkingPath(1);
    rapidjson::Value device;
    CreateObject(device, allocator, working_path_, row);
    rapidjson::Value* devices = DevicesFind(link_index_);
    if (devices == nullptr) {
        throw std::runtime_error("Required value for device " + MapValueFind(row, "device_alias") +
                                 ": Device or Ip/Bind address is missing.");
    }
    device_index_ = static_cast<std::int32_t>(devices->Size());
    devices->PushBack(device, allocator);
    DeviceIndexAdd(link_index_, device_index_);
    SetWorkingPath(2);
}

void Complex::SignalAdd(RowMap& row) {
    const std::optional<std::string_view> alias = row.Find("device_alias");
    // Rows without an alias, or with one that no added device has, are dropped without an error.
    // On success CheckContainsAlias also selects the link and device that the steps below work on.
    if (!alias || !CheckContainsAlias(std::string(*alias))) {
        return;
    }
    if (signal_container_ == "signals") {
        SignalObjectAdd(row);
        return;
    }

    const std::optional<std::string_view> unconverted = row.Find("job_todo");
    if (!unconverted) {
        throw std::runtime_error("Required value for device " + std::string(*alias) +
                                 ": Job todo is not found for signal " + MapValueFind(row, "signal_alias"));
    }
    std::string request(*unconverted);
    try {
        PDUGenerate(request);
    } catch (const std::invalid_argument& failure) {
        throw std::runtime_error(failure.what() + std::string(*unconverted) + " for job_todo in job for " +
                                 MapValueFind(row, "signal_alias"));
    }
    // JobAdd builds the job from the row, so the row must carry the converted text; otherwise the
    // job would be indexed under a spelling that later lookups do not use.
    row.Set("job_todo", request);

    // DeviceAdd leaves the job level behind; set it again so that it holds whatever ran last.
    SetWorkingPath(2);
    // Signals of a device with the same request share one job: the first makes it, later ones add
    // only a tag.
    const std::int32_t job = JobFind(request, 3);
    // A device without a "jobs" array takes nothing from the row.
    if (job == kNotFound) {
        JobAdd(row);
    } else if (job >= 0) {
        rapidjson::Value tag;
        if (CreateTag(tag, device_reference_.GetAllocator(), row)) {
            TagAppend(job, tag, row);
            EnableJob(job);
        }
    }
}

bool Complex::CheckContainsAlias(const std::string& alias) {
    if (LinksFind() == nullptr) {
        return false;
    }
    const auto found = devices_by_alias_.find(alias);
    if (found == devices_by_alias_.end()) {
        return false;
    }
    link_index_ = found->second.link;
    device_index_ = found->second.device;
    return true;
}

void Complex::DeviceCopy(const rapidjson::Value& device) {
    rapidjson::Value* links = LinksFind();
    if (links == nullptr) {
        throw std::runtime_error("Failed to move device.");
    }
    Allocator& allocator = device_reference_.GetAllocator();
    // The deep copy uses this document's allocator, so `device` may come from another document. It
    // becomes an entry of the links array, so it needs the shape of a link for LinkIndexAdd to
    // find its channel and devices.
    links->PushBack(rapidjson::Value(device, allocator), allocator);
    LinkIndexAdd(static_cast<std::int32_t>(links->Size() - 1));
}

rapidjson::Value& Complex::DeviceArrayGet() {
    rapidjson::Value* links = LinksFind();
    if (links == nullptr) {
        throw std::runtime_error("links is not an array.");
    }
    // Changes made through this reference are not seen by the channel, alias and job maps.
    return *links;
}

DeviceGroupMap Complex::SeparateDevices() {
    throw std::runtime_error("Separate devices is unsupported for complex schemas.");
}

void Complex::PDUGenerate(std::string& text) {
    // Text without ";" is left as it is, unchecked. A second pass therefore changes nothing, as
    // converted text holds no ";".
    if (text.find(';') == std::string::npos) {
        return;
    }
    // The added ";" closes the last element like the others. As a whole, "3;256;10" becomes
    // "03|01|00|00|0A": the first number takes one byte, each later one two bytes with the high
    // byte first.
    const std::string work = text + ";";
    std::string output;
    for (std::size_t start = 0, end; (end = work.find(';', start)) != std::string::npos; start = end + 1) {
        const std::string element = work.substr(start, end - start);
        for (const char c : element) {
            if (c < '0' || c > '9') {
                throw std::invalid_argument("Invalid character in: ");
            }
        }
        int value = 0;
        try {
            value = std::stoi(element);
        } catch (const std::out_of_range&) {
            // Digits beyond 32 bits are beyond 65535 too: told as such, with
            // the request and its row, rather than as the conversion's own text.
            value = 65536;
        }
        if (value > 65535) {
            throw std::invalid_argument("Value is greater than 65535 in: ");
        }
        // Empty output marks the first element, the only one limited to 255.
        if (output.empty()) {
            if (value > 255) {
                throw std::invalid_argument("Value is greater than " + std::to_string(255) + " in: ");
            }
            ByteAppend(output, value);
        } else {
            ByteAppend(output, value / 256);
            ByteAppend(output, value % 256);
        }
    }
    output.pop_back();
    // `text` is replaced only here, so a failed conversion leaves the caller's text as it was.
    text = std::move(output);
}

void Complex::SetWorkingPath(std::int32_t depth) {
    working_path_ = "/properties";
    // Includes level `depth` itself, so 2 covers three names. CurrentDevicePath and SelectionFind
    // take a number of levels instead and need 3 to reach the same one.
    for (std::int32_t i = 0; i <= depth; ++i) {
        working_path_ += "/" + level_names_.at(i) + "/items/properties";
    }
}

const std::string& Complex::WorkingPathGet() const {
    return working_path_;
}

std::string Complex::CurrentDevicePath(std::int32_t depth) const {
    std::string path;
    // With link 1, device 0 and the level names links, devices and jobs, depth 3 gives
    // "/links/1/devices/0/jobs". The third level gets no index, so the path names the whole array
    // and can serve as the key of its job index.
    for (std::int32_t i = 0; i < depth; ++i) {
        path += "/" + level_names_.at(i);
        if (i == 0) {
            path += "/" + std::to_string(link_index_);
        } else if (i == 1) {
            path += "/" + std::to_string(device_index_);
        }
    }
    return path;
}

void Complex::FindLink(const std::string& channelName) {
    if (LinksFind() == nullptr) {
        link_index_ = kNoArray;
        return;
    }
    const auto found = links_by_channel_.find(channelName);
    link_index_ = found == links_by_channel_.end() ? kNotFound : found->second;
}

std::int32_t Complex::LinkIndexGet() const {
    return link_index_;
}

std::int32_t Complex::DeviceIndexGet() const {
    return device_index_;
}

const std::string& Complex::SignalContainerGet() const {
    return signal_container_;
}

std::int32_t Complex::JobFind(const std::string& request, std::int32_t depth) {
    const rapidjson::Value* jobs = SelectionFind(depth);
    if (jobs == nullptr || !jobs->IsArray()) {
        // kNoArray makes SignalAdd skip the row, while kNotFound makes it add a job, so the two
        // must stay distinct.
        return kNoArray;
    }
    const JobIndex& index = JobIndexGet(CurrentDevicePath(depth), *jobs);
    const auto found = index.find(request);
    return found == index.end() ? kNotFound : found->second;
}

bool Complex::CreateTag(rapidjson::Value& tag, Allocator& allocator, RowMap& row) {
    const std::optional<std::string_view> unconverted = row.Find("tag_job_todo");
    if (!unconverted) {
        return false;
    }
    const std::optional<std::string_view> enable = row.Find("enable");
    if (enable && enable->size() == 1 && (*enable)[0] >= '0' && (*enable)[0] <= '9') {
        // The digit waits in pending_enable_ for EnableJob, since the job is not known here.
        // Longer texts, such as "10", are not taken.
        pending_enable_ = (*enable)[0] - '0';
    }
    std::string request(*unconverted);
    try {
        PDUGenerate(request);
    } catch (const std::invalid_argument&) {
        throw std::runtime_error("Invalid character in: " + std::string(*unconverted) +
                                 " for tag_job_todo in signal " + MapValueFind(row, "signal_alias"));
    }
    row.Set("tag_job_todo", request);
    // `working_path_` must be at the job level here; the tag's schema lies one level below it.
    CreateObject(tag, allocator, working_path_ + "/" + level_names_[3] + "/items/properties", row);
    return true;
}

void Complex::EnableJob(std::int32_t job) {
    // A 0 changes nothing, so a tag marked 0 does not switch off a job that an earlier tag set to
    // 1.
    if (pending_enable_ == 0) {
        return;
    }
    rapidjson::Value* jobs = SelectionFind(3);
    rapidjson::Value* object = jobs == nullptr ? nullptr : ElementFind(*jobs, job);
    rapidjson::Value* enable = object == nullptr ? nullptr : MemberFind(*object, "enable");
    if (enable != nullptr && enable->IsInt()) {
        enable->SetInt(pending_enable_);
        pending_enable_ = 0;
    }
}

// The link the row would have made, `rowLink`, is dropped: every setting the
// row's own cells give must already be the selected link's.
void Complex::LinkSettingsCheck(const rapidjson::Value& rowLink, const RowMap& row, std::int32_t rowNumber) {
    // Has no null checks: DeviceAdd calls this only after FindLink found the link by its channel
    // name, so both the link and its "channel_name" exist.
    const rapidjson::Value& link = *ElementFind(*LinksFind(), link_index_);
    for (const CellSource& source : CellSourcesGet(working_path_, row)) {
        const rapidjson::Value* given = MemberFind(rowLink, source.member.c_str());
        const rapidjson::Value* kept = MemberFind(link, source.member.c_str());
        // A cell that gave the row's link no member is passed over, and so is an equal value. If
        // the link has 502 and the row gives 503, or the link has no such member at all, the row
        // is refused.
        if (given == nullptr || (kept != nullptr && *kept == *given)) {
            continue;
        }
        // Links taken over by DeviceCopy have no entry here and are reported as made in row 0.
        const auto maker = link_rows_.find(link_index_);
        throw WorkbookError("Link error. Devices sheet. In row - " + std::to_string(rowNumber) +
                                ". In link: " + ObjectValueAsString(link["channel_name"]) + ". In device: " +
                                MapValueFind(row, "device_alias") + ". In column: " + source.column +
                                ". Provided value: " + source.text + ". The link made in row - " +
                                std::to_string(maker == link_rows_.end() ? 0 : maker->second) + " has " +
                                (kept == nullptr ? std::string("no value") : ObjectValueAsString(*kept)) +
                                ". The device rows of one link give the same link settings or leave them empty.",
                            ErrorRecord{"Devices",
                                        rowNumber,
                                        source.column,
                                        source.text,
                                        "",
                                        MapValueFind(row, "device_alias"),
                                        "link_settings",
                                        {}});
    }
}

void Complex::JobAdd(RowMap& row) {
    Allocator& allocator = device_reference_.GetAllocator();
    rapidjson::Value& jobs = *SelectionFind(3);
    // Read before the append, so it is both the array position and the source of job_id: the third
    // job gets "2". The id must be in the row before CreateObject reads it.
    const auto job = static_cast<std::int32_t>(jobs.Size());
    row.Emplace("job_id", std::to_string(job));

    rapidjson::Value object;
    CreateObject(object, allocator, working_path_, row);
    jobs.PushBack(object, allocator);
    std::string request;
    // The key is read from the stored job, as JobIndexGet does, so both ways of filling the index
    // agree. Where no index exists yet nothing is lost, because JobIndexGet builds it from the
    // array.
    const auto index = jobs_by_path_.find(CurrentDevicePath(3));
    if (index != jobs_by_path_.end() && StringMemberGet(jobs[jobs.Size() - 1], "job_todo", request)) {
        index->second.emplace(request, job);
    }

    rapidjson::Value tag;
    // The job must already be in the array, because TagAppend and EnableJob find it by position.
    if (CreateTag(tag, allocator, row)) {
        TagAppend(job, tag, row);
    }
    EnableJob(job);
}

void Complex::TagAppend(std::int32_t job, rapidjson::Value& tag, const RowMap& row) {
    rapidjson::Value* jobs = SelectionFind(3);
    rapidjson::Value* object = jobs == nullptr ? nullptr : ElementFind(*jobs, job);
    rapidjson::Value* tags = object == nullptr ? nullptr : ArrayMemberFind(*object, level_names_[3].c_str());
    if (tags == nullptr) {
        throw std::runtime_error("Job " + MapValueFind(row, "job_todo") + " of device " +
                                 MapValueFind(row, "device_alias") + " has no tags array for the tag of signal " +
                                 MapValueFind(row, "signal_alias") + ".");
    }
    tags->PushBack(tag, device_reference_.GetAllocator());
}

void Complex::SignalObjectAdd(const RowMap& row) {
    Allocator& allocator = device_reference_.GetAllocator();
    SetWorkingPath(1);
    rapidjson::Value signal;
    CreateObject(signal, allocator, working_path_ + "/signals/items/properties", row);
    rapidjson::Value* device = SelectionFind(2);
    rapidjson::Value* signals = device == nullptr ? nullptr : ArrayMemberFind(*device, "signals");
    if (signals == nullptr) {
        throw std::runtime_error("Device " + MapValueFind(row, "device_alias") + " has no signals array for signal " +
                                 MapValueFind(row, "signal_alias") + ".");
    }
    signals->PushBack(signal, allocator);
}

rapidjson::Value* Complex::LinksFind() {
    // Binding the document to a plain Value reference makes the template work with Value pointers;
    // deduced from the document type itself, it would not compile.
    rapidjson::Value& root = device_reference_;
    return ArrayMemberFind(root, level_names_[0].c_str());
}

rapidjson::Value* Complex::DevicesFind(std::int32_t link) {
    rapidjson::Value* links = LinksFind();
    rapidjson::Value* object = links == nullptr ? nullptr : ElementFind(*links, link);
    return object == nullptr ? nullptr : ArrayMemberFind(*object, level_names_[1].c_str());
}

// Walks the document along CurrentDevicePath(depth) without parsing it as a pointer.
rapidjson::Value* Complex::SelectionFind(std::int32_t depth) {
    rapidjson::Value* value = &device_reference_;
    // Depth 2 gives the selected device object and depth 3 the array below it, as only the first
    // two levels are indexed. A missing member or a position out of range ends the walk with null.
    for (std::int32_t i = 0; i < depth && value != nullptr; ++i) {
        value = MemberFind(*value, level_names_.at(i).c_str());
        if (value != nullptr && i == 0) {
            value = ElementFind(*value, link_index_);
        } else if (value != nullptr && i == 1) {
            value = ElementFind(*value, device_index_);
        }
    }
    return value;
}

// Links are told apart by the text of "channel_name": a text, or a number a schema asks for.
std::string Complex::ChannelKeyGet(const rapidjson::Value& channelName, const RowMap& row) {
    // Stricter than LinkIndexAdd, which leaves such a link out of the map without an error.
    if (!channelName.IsString() && !channelName.IsNumber()) {
        throw std::runtime_error("Invalid channel_name for device " + MapValueFind(row, "device_alias") +
                                 ": a text or a number is required.");
    }
    return ObjectValueAsString(channelName);
}

void Complex::LinkIndexAdd(std::int32_t link) {
    rapidjson::Value& object = *ElementFind(*LinksFind(), link);
    const rapidjson::Value* channel = MemberFind(object, "channel_name");
    if (channel != nullptr && (channel->IsString() || channel->IsNumber())) {
        // emplace keeps the first link when a channel name repeats, so later rows go to the
        // earliest one.
        links_by_channel_.emplace(ObjectValueAsString(*channel), link);
    }
    if (const rapidjson::Value* devices = ArrayMemberFind(object, level_names_[1].c_str())) {
        for (rapidjson::SizeType device = 0; device < devices->Size(); ++device) {
            DeviceIndexAdd(link, static_cast<std::int32_t>(device));
        }
    }
}

// A device appended to link L comes, in document order, before the devices of every later link.
void Complex::DeviceIndexAdd(std::int32_t link, std::int32_t device) {
    std::string alias;
    // The device must already be in the document, as nothing here is checked for null. One without
    // a text alias gets no entry, so SignalAdd cannot reach it.
    if (!StringMemberGet(*ElementFind(*DevicesFind(link), device), "device_alias", alias)) {
        return;
    }
    const auto [found, added] = devices_by_alias_.try_emplace(alias, DevicePosition{link, device});
    // If "A" is first seen in link 2 and later added to link 0, the entry moves to link 0. Within
    // one link the earlier device stays, because new ones come after it.
    if (!added && link < found->second.link) {
        found->second = DevicePosition{link, device};
    }
}

Complex::JobIndex& Complex::JobIndexGet(const std::string& jobsPath, const rapidjson::Value& jobs) {
    // Filled from the array on the first use of a path; from then on JobAdd enters the jobs it
    // appends. The positions in the path stay right as long as links and devices are only
    // appended. When a request repeats, the first job keeps the entry.
    const auto [found, added] = jobs_by_path_.try_emplace(jobsPath);
    if (added) {
        std::string request;
        for (rapidjson::SizeType job = 0; job < jobs.Size(); ++job) {
            if (StringMemberGet(jobs[job], "job_todo", request)) {
                found->second.emplace(request, static_cast<std::int32_t>(job));
            }
        }
    }
    return found->second;
}
