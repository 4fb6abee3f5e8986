/*
 * Gathers attributes from the elements at one path while XmlStream parses a part: Read sets up a
 * handler, runs the whole part through it and hands its records over. The callbacks share
 * matched_, which tells how far into the path the open elements reach.
 */
#include "excel/XmlRecords.h"

#include "excel/ZipMember.h"

std::vector<XmlRecords::Record> XmlRecords::Read(std::unique_ptr<ZipMember> part, const std::string& partLabel,
                                                 std::vector<std::string_view> path,
                                                 std::vector<std::string_view> attributes) {
    XmlRecords records(std::move(path), std::move(attributes));
    XmlStream stream(std::move(part), records, partLabel);
    stream.ParseAll();
    return std::move(records.records_);
}

XmlRecords::XmlRecords(std::vector<std::string_view> path, std::vector<std::string_view> attributes)
    : path_(std::move(path)), attributes_(std::move(attributes)) {}

void XmlRecords::ElementStart(std::string_view name, const char** attributes, int depth) {
    // The element at depth d stands for path element d - 2 (depth 1 is the
    // document element).
    if (depth != matched_ + 2 || matched_ == static_cast<int>(path_.size()) || name != path_[matched_]) {
        return;
    }
    // For the path sheets, sheet: sheets at depth 2 raises matched_ to 1, and each sheet at depth
    // 3 raises it to 2 and yields a record.
    ++matched_;
    if (matched_ < static_cast<int>(path_.size())) {
        return;
    }
    Record& record = records_.emplace_back();
    for (std::string_view wanted : attributes_) {
        const char* value = XmlStream::AttributeFind(attributes, wanted);
        record.emplace_back(value == nullptr ? "" : value);
    }
}

void XmlRecords::ElementEnd(int depth) {
    // Only the deepest matched element steps back at its end: with matched_ at 2 that is depth 3.
    if (matched_ > 0 && depth == matched_ + 1) {
        --matched_;
    }
}

void XmlRecords::TextAdd(std::string_view) {}

void XmlRecords::Restart() {
    matched_ = 0;
    // Records kept across a restart would be delivered twice.
    records_.clear();
}
