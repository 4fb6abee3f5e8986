/*
 * Turns error records into an indented JSON array and saves it. Write has Text build the complete
 * string in memory before it creates the AtomicFile, so a failure while formatting comes before
 * any output is begun.
 */
#include "hub/ErrorFile.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "app/AtomicFile.h"

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Empty text becomes null, so a script never meets an empty string in these members.
void TextOrNull(Writer& writer, const char* name, const std::string& text) {
    writer.Key(name);
    if (text.empty()) {
        writer.Null();
    } else {
        writer.String(text);
    }
}

}  // namespace

std::string ErrorFile::Text(const std::vector<ErrorRecord>& records) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.SetIndent(' ', 4);
    writer.StartArray();
    for (const ErrorRecord& record : records) {
        writer.StartObject();
        TextOrNull(writer, "sheet", record.sheet);
        writer.Key("row");
        // Row 0 stands for an error that belongs to no row.
        if (record.row == 0) {
            writer.Null();
        } else {
            writer.Int(record.row);
        }
        TextOrNull(writer, "column", record.column);
        TextOrNull(writer, "value", record.value);
        TextOrNull(writer, "protocol", record.protocol);
        TextOrNull(writer, "device", record.device);
        TextOrNull(writer, "check", record.check);
        // Unlike the members above, this one is never null: a record without lines gives an empty
        // array.
        writer.Key("lines");
        writer.StartArray();
        for (const std::string& line : record.lines) {
            writer.String(line);
        }
        writer.EndArray();
        writer.EndObject();
    }
    writer.EndArray();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

void ErrorFile::Write(const std::vector<ErrorRecord>& records, const std::string& path) {
    const std::string text = Text(records);
    AtomicFile file(path);
    file.Stream().write(text.data(), static_cast<std::streamsize>(text.size()));
    // Must stay after the write, since it completes the file.
    file.Commit();
}
