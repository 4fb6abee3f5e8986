/*
 * Collects device and signal rows and writes them as UCI text, one section for each row that has
 * the needed aliases. Devices have to be added before their signals, because a signal is attached
 * to a device found by alias and dropped when there is none. While rows are added, section names
 * are claimed and option names are checked for clashes, so UciWrite itself does no checking.
 * Writing only reads the collected rows, which lets several threads make the text in pieces. The
 * names made while adding and while writing come from the same functions and must stay equal.
 */
#include "uci/Uci.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/OrderedPieces.h"
#include "app/Version.h"
#include "tagengine/TagEngine.h"
#include "uci/UciName.h"

namespace {

/// The options that every signal section opens with, and the end of each one's topic.
const struct {
    const char* option;
    // These endings also occur in the tag engine's topics, so a change on one side has to be made
    // on the other.
    const char* suffix;
} kTopics[] = {{"output_topic", "out"}, {"raw_output_topic", "rout"}, {"input_topic", "in"}};

bool IsTopicOption(const std::string& name) {
    for (const auto& topic : kTopics) {
        if (name == topic.option) {
            return true;
        }
    }
    return false;
}

const char* const kHeaderSection = "phub_config";

std::string RowText(const char* sheet, int rowNumber) {
    return std::string(sheet) + " sheet row " + std::to_string(rowNumber);
}

}  // namespace

Uci::Uci() : uci_name_("zrk") {
    // HeaderAppend writes this section itself, so the name is reserved before a device or signal
    // can claim it.
    sections_.HeaderReserve(kHeaderSection);
}

void Uci::DeviceAdd(const RowMap& row, int rowNumber) {
    if (const std::optional<std::string_view> alias = row.Find("device_alias")) {
        // The name is claimed in its reduced form, the one DeviceAppend writes: "PLC-1" and "PLC
        // 1" both ask for "PLC1".
        const std::string name = ConfigString(*alias);
        if (name.empty()) {
            throw std::runtime_error("UCI section of " + RowText("Devices", rowNumber) +
                                     " would have no name: device_alias \"" + std::string(*alias) +
                                     "\" holds no letter, digit or _.");
        }
        OptionsCheck(row, "Devices", rowNumber, false);
        sections_.Claim(name, "Devices", rowNumber);
    }
    // Stored only after the checks, so a rejected row leaves no device. A row without an alias is
    // stored too, but DeviceAppend writes nothing for it.
    devices_.emplace_back(row);
    // emplace keeps the first entry, so signals of a repeated alias go to the first device with
    // it. An index stays valid while devices_ grows.
    first_device_index_.emplace(devices_.back().GetDevice_alias(), devices_.size() - 1);
}

// Only a row with a signal alias, of a device that is written, gets a section.
void Uci::SignalAdd(RowMap row, int rowNumber) {
    DeviceUci* device = DeviceFind(row);
    if (device == nullptr) {
        return;
    }
    // The row is moved away here, so everything below reads the stored one, which may have gained
    // a device_name.
    const RowMap& signal = device->AddSignal(std::move(row));
    const std::optional<std::string_view> signalAlias = signal.Find("signal_alias");
    // A device without an alias is still in the index and could be found, but its signals are
    // never written, so they need neither check nor name.
    if (!signalAlias || !device->GetDevice().Has("device_alias")) {
        return;
    }
    OptionsCheck(signal, "Signals", rowNumber, true);
    sections_.Claim(SignalSectionName(signal.At("device_alias"), *signalAlias), "Signals", rowNumber);
}

// Keys that are valid option names are written as they are, so only a key
// that changes can meet another key's name.
void Uci::OptionsCheck(const RowMap& row, const char* sheet, int rowNumber, bool withTopics) {
    const SheetColumns& columns = row.Columns();
    // The result is the shared cache, valid until SheetOptionsFor is called for other columns.
    const SheetOptions& sheetOptions = SheetOptionsFor(columns);
    // Only a renamed header can meet another header's name, and only a topic
    // option the signal's topic.
    if (!sheetOptions.any_renamed && !(withTopics && sheetOptions.any_topic)) {
        return;
    }
    const auto clash = [&](const std::string& name, const std::string& what) {
        return std::runtime_error("UCI option " + name + " would be written twice in the section of " +
                                  RowText(sheet, rowNumber) + ": " + what);
    };
    const auto headers = [&](const std::string& name, const std::string& a, const std::string& b) {
        // Ordering the two headers makes the message the same whichever of them was met first.
        return clash(name, "columns \"" + std::min(a, b) + "\" and \"" + std::max(a, b) +
                               "\" (an option name is its column header with every run of characters other than "
                               "letters, digits and _ replaced by one _).");
    };
    // The pointers go into the cached options and the column names, neither of which changes
    // during the loop.
    std::vector<std::pair<const std::string*, const std::string*>> changed;  // option name, its key
    for (const SheetColumns::Id id : columns.NameOrder()) {
        // Only columns with a cell in this row are written, so two clashing headers do no harm in
        // a row that fills just one.
        if (!row.Find(id)) {
            continue;
        }
        const ColumnOption& option = sheetOptions.options[id];
        const std::string& key = columns.NameGet(id);
        // SignalAppend writes the three topic options itself, so a column that ends up with one of
        // their names would repeat it.
        if (withTopics && option.topic) {
            throw clash(option.name, "column \"" + key + "\" and the signal's topic.");
        }
        if (option.valid) {
            continue;
        }
        // Catches a renamed header meeting one that already has the name: "max value" becomes
        // "max_value" and meets a column "max_value".
        if (row.Has(option.name)) {
            throw headers(option.name, key, option.name);
        }
        // Catches two renamed headers meeting: "max value" and "max-value" both become
        // "max_value", so the second finds the first here.
        for (const auto& [earlierName, earlierKey] : changed) {
            if (*earlierName == option.name) {
                throw headers(option.name, *earlierKey, key);
            }
        }
        changed.emplace_back(&option.name, &key);
    }
}

const Uci::SheetOptions& Uci::SheetOptionsFor(const SheetColumns& columns) {
    // One sheet's result is remembered and reused for its further rows. Comparing the count as
    // well makes it anew when a column has been added since.
    if (sheet_options_.columns == &columns && sheet_options_.count == columns.Count()) {
        return sheet_options_;
    }
    SheetOptions made;
    made.columns = &columns;
    made.count = columns.Count();
    // Ids run from 0 without gaps, and pushing in that order lets OptionsCheck index options by
    // id.
    for (SheetColumns::Id id = 0; id < columns.Count(); ++id) {
        const std::string& key = columns.NameGet(id);
        ColumnOption option{UciName::IsValid(key), false, UciName::OptionForm(key)};
        // Tested on the converted name, so a header "input topic" counts as a topic as well.
        option.topic = IsTopicOption(option.name);
        made.any_renamed = made.any_renamed || !option.valid;
        made.any_topic = made.any_topic || option.topic;
        made.options.push_back(std::move(option));
    }
    // Replaced only when complete, so an exception above leaves the earlier cache usable.
    sheet_options_ = std::move(made);
    return sheet_options_;
}

DeviceUci* Uci::DeviceFind(const RowMap& row) {
    const std::optional<std::string_view> alias = row.Find("device_alias");
    if (!alias) {
        return nullptr;
    }
    const auto device = first_device_index_.find(*alias);
    // The pointer goes into devices_ and should not be kept across a further DeviceAdd.
    return device == first_device_index_.end() ? nullptr : &devices_[device->second];
}

const std::string& Uci::FileNameGet() const {
    return uci_name_;
}

// The text is made in pieces of whole devices on several threads and written
// piece by piece in device order.
void Uci::UciWrite(std::ostream& out, const std::string& sourceName) const {
    const std::vector<std::size_t> starts = PieceStartsFind();
    // The function runs on several threads at once, so it may only read the members and append to
    // the text it is given.
    OrderedPieces::Write(out, starts.size(), OrderedPieces::ThreadsCount(), [&](std::size_t piece, TextBuffer& text) {
        if (piece == 0) {
            HeaderAppend(text, sourceName);
        }
        // With starts 0 and 3 and five devices, piece 0 covers devices 0 to 2 and piece 1, having
        // no successor, devices 3 and 4.
        const std::size_t end = piece + 1 < starts.size() ? starts[piece + 1] : devices_.size();
        for (std::size_t device = starts[piece]; device < end; ++device) {
            DeviceAppend(text, devices_[device]);
        }
    });
}

// The first device of each piece: pieces of about kPieceRows rows, the first
// one holding the header whatever the devices.
std::vector<std::size_t> Uci::PieceStartsFind() const {
    constexpr std::size_t kPieceRows = 2000;
    std::vector<std::size_t> starts{0};
    std::size_t rows = 0;
    for (std::size_t device = 0; device < devices_.size(); ++device) {
        // Tested before a device is counted, so a device is never split and a piece may exceed the
        // limit. Devices with 1500, 700 and 10 signals count 1501, then 2202 rows, so the third
        // starts a new piece.
        if (rows >= kPieceRows) {
            starts.push_back(device);
            rows = 0;
        }
        rows += 1 + devices_[device].GetSignals().size();
    }
    return starts;
}

void Uci::HeaderAppend(TextBuffer& text, const std::string& sourceName) {
    text.Append("config conf_name '");
    text.Append(kHeaderSection);
    text.Append("'\n\toption file_name ");
    QuoteAppend(text, sourceName);
    text.Append("\n\toption excel_util_version ");
    QuoteAppend(text, FormUtilityVersion());
    text.Append("\n\n");
}

std::size_t Uci::TextSizeEstimate() const {
    // "\toption ", " '" and "'\n" around each cell's name and text
    constexpr std::size_t kOptionBytes = 12;
    // a section's "config" line, its topics and the empty line after it
    constexpr std::size_t kSectionBytes = 160;
    const auto rowSize = [](const RowMap& row) {
        std::size_t size = kSectionBytes;
        for (const auto& [key, value] : row) {
            size += kOptionBytes + key.size() + value.size();
        }
        return size;
    };
    // A device's signals share their columns: the first few stand for all.
    constexpr std::size_t kSignalSample = 4;
    std::size_t size = 0;
    for (const DeviceUci& device : devices_) {
        size += rowSize(device.GetDevice());
        const std::vector<RowMap>& signals = device.GetSignals();
        const std::size_t sampled = std::min(signals.size(), kSignalSample);
        std::size_t sample = 0;
        for (std::size_t i = 0; i < sampled; ++i) {
            sample += rowSize(signals[i]);
        }
        // The mean of the sample times the number of signals, in whole numbers: 1001 bytes in 4
        // rows give 250, and for 10 signals 2500. Without signals the division by zero is avoided.
        size += sampled == 0 ? 0 : sample / sampled * signals.size();
    }
    return size;
}

// A device without an alias is left out together with its signals.
void Uci::DeviceAppend(TextBuffer& text, const DeviceUci& device) {
    const std::optional<std::string_view> alias = device.GetDevice().Find("device_alias");
    if (!alias) {
        return;
    }
    text.Append("config device '");
    // Must be formed as in DeviceAdd, or the claimed name would not be the one written.
    text.Append(ConfigString(*alias));
    text.Append("'\n");
    MapAppend(text, device.GetDevice());
    for (const RowMap& signal : device.GetSignals()) {
        SignalAppend(text, signal);
    }
}

void Uci::SignalAppend(TextBuffer& text, const RowMap& signal) {
    const std::optional<std::string_view> deviceAlias = signal.Find("device_alias");
    const std::optional<std::string_view> signalAlias = signal.Find("signal_alias");
    if (!deviceAlias || !signalAlias) {
        return;
    }
    text.Append("config signal '");
    text.Append(SignalSectionName(*deviceAlias, *signalAlias));
    text.Append("'\n");
    // Topics keep the aliases as typed, while the section name drops characters: "PLC-1" and "T1"
    // give the section "PLC1_T1" but topics under "tag/PLC-1/T1/".
    std::string topic = TagEngine::TopicBaseForm(*deviceAlias, *signalAlias, "");
    const std::size_t base = topic.size();
    for (const auto& [option, suffix] : kTopics) {
        // Cuts the text back to the common part, so only the ending is replaced for the next
        // topic.
        topic.resize(base);
        topic += suffix;
        text.Append("\toption ");
        text.Append(option);
        text.Put(' ');
        QuoteAppend(text, topic);
        text.Put('\n');
    }
    MapAppend(text, signal);
}

std::string Uci::FormUtilityVersion() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." + std::to_string(kVersionPatch);
}

std::string Uci::SignalSectionName(std::string_view deviceAlias, std::string_view signalAlias) {
    // Different alias pairs can give one name: "a_b" with "c" and "a" with "b_c" both give
    // "a_b_c". That is why SignalAdd claims the joined name.
    return ConfigString(deviceAlias) + "_" + ConfigString(signalAlias);
}

// Drops other characters instead of replacing them as option names do, so the result can be empty;
// DeviceAdd rejects that for a device.
std::string Uci::ConfigString(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (UciName::IsNameCharacter(c)) {
            result += c;
        }
    }
    return result;
}

void Uci::MapWrite(std::ostream& stream, const RowMap& row) {
    TextBuffer text;
    MapAppend(text, row);
    stream.write(text.Data(), static_cast<std::streamsize>(text.Size()));
}

void Uci::MapAppend(TextBuffer& text, const RowMap& row) {
    for (const auto& [key, value] : row) {
        text.Append("\toption ");
        // A valid key is appended directly, which spares building a converted string for it.
        if (UciName::IsValid(key)) {
            text.Append(key);
        } else {
            text.Append(UciName::OptionForm(key));
        }
        text.Put(' ');
        QuoteAppend(text, value);
        text.Put('\n');
    }
    // The empty line closes the section, also for a row without cells.
    text.Put('\n');
}

void Uci::QuoteAppend(TextBuffer& text, std::string_view value) {
    text.Put('\'');
    std::size_t done = 0;
    for (std::size_t quote = value.find('\''); quote != std::string_view::npos; quote = value.find('\'', done)) {
        text.Append(value.substr(done, quote - done));
        // Inside single quotes a quote cannot be escaped, so the text is closed, an escaped quote
        // added and the text reopened: it's becomes 'it'\''s'.
        text.Append("'\\''");
        done = quote + 1;
    }
    // The rest after the last quote, or the whole value when it has none.
    text.Append(value.substr(done));
    text.Put('\'');
}
