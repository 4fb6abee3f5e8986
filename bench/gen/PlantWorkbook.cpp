/*
 * Plans a plant by arithmetic, then writes it as an xlsx file. The constructor fills devices_ and
 * modbus_; Write walks that plan and produces the sheets one after another through SheetWriter.
 * Signals are not stored: their cells follow from the device and the signal's index k, mostly
 * through remainders. Links work the same way, since Seed and ModbusSignalPick recompute an alias
 * that SignalsWrite also writes. The alias rule, the signal shares and the order of Kind must
 * therefore stay in step.
 */
#include "PlantWorkbook.h"

#include <cstdio>
#include <stdexcept>

#include "SheetWriter.h"

namespace {

// One cycle of twenty devices: the protocol mix of a plant, a Modbus poller
// first since the other protocols read its signals.
constexpr int kCycle = 20;

// SheetWriter keys each column by its lower-case title, so "Baud_Rate" is written as "baud_rate".
// A key used in DeviceRowWrite without a title here makes the write throw.
const std::vector<std::string> kDeviceTitles = {
    "Protocol",       "Device_Alias",    "Name",          "IP",
    "Port",           "Device",          "Baud_Rate",     "Parity",
    "Slave_Address",  "Common_Address",  "Link_Address",  "Outstation_Address",
    "Master_Address", "Allowed_Clients", "IED_Name",      "Report_Control_Block",
    "Poll_Period_ms", "Export_Format",   "Export_Folder", "Export_Period_s"};

// The union of the columns of all protocols; a row fills those of its own kind and leaves the
// others empty.
const std::vector<std::string> kSignalTitles = {"Device_Alias",
                                                "Signal_Alias",
                                                "Signal_Name",
                                                "Job_Todo",
                                                "Tag_Job_Todo",
                                                "Value_Type",
                                                "Byte_Order",
                                                "IOA",
                                                "Data_Type",
                                                "GI_Group",
                                                "DNP3_Group",
                                                "DNP3_Variation",
                                                "Point_Index",
                                                "Event_Class",
                                                "Deadband",
                                                "Object_Reference",
                                                "DA_FC",
                                                "CTL_Model",
                                                "Multiply",
                                                "Add",
                                                "Bit_Select",
                                                "Min_Value",
                                                "Max_Value",
                                                "Enable",
                                                "Log",
                                                "Log_Size",
                                                "Suppression_Values",
                                                "Suppression_Time_ms",
                                                "Math_Expression",
                                                "Source_Device_Alias",
                                                "Source_Signal_Alias",
                                                "Unit",
                                                "Cabinet",
                                                "Description"};

const std::vector<std::string> kExportTitles = {"Device_Alias",        "Signal_Alias", "Source_Device_Alias",
                                                "Source_Signal_Alias", "Aggregation",  "Decimals"};

// The width is a minimum: Padded(7, 4) gives "0007", while 12345 keeps its five digits.
std::string Padded(int number, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*d", width, number);
    return text;
}

std::string Ip(int a, int b, int c, int d) {
    return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d);
}

// A spread of the pair (device, signal) over a large range, so that links
// and expressions read signals from all over the plant.
int Seed(int device, int k) {
    // Unsigned arithmetic wraps where int would overflow with undefined behaviour. The result lies
    // in 0 to 1000002, so it fits an int and is never negative, as the remainders in
    // ModbusSignalPick require. Seed(11, 1) is 87109 + 104729 = 191838.
    return static_cast<int>((static_cast<unsigned>(device) * 7919u + static_cast<unsigned>(k) * 104729u) % 1000003u);
}

}  // namespace

PlantWorkbook::PlantWorkbook(int devices, int signals) {
    // Both limits guard later divisions. Two devices leave at least one to carry signals, and
    // device 0 is a Modbus one, so modbus_ is never empty. With at least as many signals as
    // devices, each device but the last gets a share of one or more, which ModbusSignalPick
    // divides by.
    if (devices < 2 || signals < devices) {
        throw std::invalid_argument("need at least 2 devices and at least one signal per device");
    }
    static const Kind kinds[kCycle] = {
        Kind::ModbusTcp,    Kind::ModbusTcp,      Kind::ModbusTcp,   Kind::ModbusTcp,   Kind::Virtual,
        Kind::ModbusTcp,    Kind::ModbusTcp,      Kind::ModbusTcp,   Kind::ModbusTcp,   Kind::ModbusSerial,
        Kind::ModbusSerial, Kind::Iec104Slave,    Kind::Iec104Slave, Kind::Iec104Slave, Kind::Iec101Master,
        Kind::Iec101Master, Kind::Iec61850Client, Kind::Dnp3Slave,   Kind::Dnp3Slave,   Kind::Dnp3Slave};
    // One counter per Kind, indexed by the enumerator's value; a new Kind needs a larger array
    // here and a prefix in AliasForm.
    int counts[8] = {};
    int withSignals = devices - 1;
    for (int d = 0; d < devices; ++d) {
        // The last device takes the export role whatever the cycle says; DataExportWrite relies on
        // finding it at the back.
        Kind kind = d == devices - 1 ? Kind::DataExport : kinds[d % kCycle];
        int number = counts[static_cast<int>(kind)]++;
        // The remainder goes to the first devices, one signal each. With 4 devices and 10 signals,
        // three devices share them: 10 / 3 is 3 with 1 left over, giving 4, 3, 3 and 0 for the
        // exporter.
        int share = kind == Kind::DataExport ? 0 : signals / withSignals + (d < signals % withSignals ? 1 : 0);
        devices_.push_back(Device{kind, number, share, AliasForm(kind, number)});
        if (kind == Kind::ModbusTcp || kind == Kind::ModbusSerial) {
            modbus_.push_back(d);
        }
    }
    // One export row per ten signals, but at least one: 25 signals give 2 rows, 5 signals give 1.
    data_export_rows_ = signals / 10 > 0 ? signals / 10 : 1;
}

void PlantWorkbook::Write(const std::string& path) const {
    lxw_workbook_options options = {};
    // Each row is flushed to disk when the next one begins, so memory does not grow with the
    // number of signals. In return, rows must be written from top to bottom.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    if (workbook == nullptr) {
        throw std::runtime_error("cannot create " + path);
    }
    try {
        DevicesWrite(workbook);
        SignalsWrite(workbook);
        DataExportWrite(workbook);
    } catch (...) {
        // Closing also frees the workbook, which would leak otherwise. Its result is dropped so
        // that the first exception reaches the caller; a partial file may remain at the path.
        workbook_close(workbook);
        throw;
    }
    // The xlsx package is assembled only here, so a full disk or an unwritable path may show up
    // first in this result. The call stands outside the try block because a second close would
    // touch freed memory.
    lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        throw std::runtime_error("cannot write " + path + ": " + lxw_strerror(error));
    }
}

void PlantWorkbook::DevicesWrite(lxw_workbook* workbook) const {
    SheetWriter sheet(workbook, "Devices", kDeviceTitles);
    for (const Device& device : devices_) {
        sheet.RowBegin();
        DeviceRowWrite(sheet, device);
    }
}

void PlantWorkbook::DeviceRowWrite(SheetWriter& sheet, const Device& device) const {
    const int n = device.number;
    sheet.Text("protocol", ProtocolText(device.kind));
    sheet.Text("device_alias", device.alias);
    sheet.Text("name", "Plant device " + std::to_string(n) + " (" + ProtocolText(device.kind) + ")");
    switch (device.kind) {
    case Kind::ModbusTcp: {
        // Three unit identifiers behind each server address.
        int server = n / 3;
        // The server number is written in base 250 over three octets, the last one shifted to 1 to
        // 250. Device 752 has server 250 and gets 10.0.1.1.
        sheet.Text("ip", Ip(10, server / 62500 % 250, server / 250 % 250, server % 250 + 1));
        // Even servers use 502, odd ones 502 to 508: server 3 gets 505, while server 7 is back at
        // 502.
        sheet.Number("port", server % 2 == 1 ? 502 + server % 7 : 502);
        sheet.Number("slave_address", n % 3 + 1);
        sheet.Number("poll_period_ms", 500 + 100 * (n % 6));
        break;
    }
    case Kind::ModbusSerial:
        // Four slaves on each serial line.
        sheet.Text("device", "/dev/ttyUSB" + std::to_string(n / 4));
        // Device 5 sits on /dev/ttyUSB1 with slave address 2. The line settings are constants, so
        // the four slaves of one line agree on them.
        sheet.Number("baud_rate", 19200);
        sheet.Text("parity", "e");
        sheet.Number("slave_address", n % 4 + 1);
        break;
    case Kind::Iec104Slave:
        sheet.Text("ip", Ip(192, 168, 100 + n / 250 % 100, n % 250 + 1));
        sheet.Number("port", 2404);
        sheet.Number("common_address", n + 1);
        sheet.Text("allowed_clients", "10.200.0.1; 10.200.0.2");
        break;
    case Kind::Iec101Master:
        // Two stations on each serial line; the line names the output file.
        sheet.Text("device", "/dev/ttyS" + std::to_string(n / 2));
        // Device 3 is the second station on /dev/ttyS1: link address 2, common address 4. The link
        // address restarts on each line, the common address runs on across lines.
        sheet.Number("baud_rate", 9600);
        sheet.Text("parity", "E");
        sheet.Number("link_address", n % 2 + 1);
        sheet.Number("common_address", n + 1);
        break;
    case Kind::Dnp3Slave:
        sheet.Text("ip", Ip(192, 168, 200 + n / 250 % 50, n % 250 + 1));
        sheet.Number("port", 20000);
        // Outstations start at 10 and so never equal the master address 1.
        sheet.Number("outstation_address", n + 10);
        sheet.Number("master_address", 1);
        break;
    case Kind::Iec61850Client:
        sheet.Text("ip", Ip(172, 16, n / 250 % 250, n % 250 + 1));
        sheet.Text("ied_name", "IED" + Padded(n, 4));
        // Odd-numbered devices leave the report control block empty, so both cases occur. The name
        // starts with the same logical device, such as IED0002LD0, that Iec61850SignalWrite puts
        // in its references.
        if (n % 2 == 0) {
            sheet.Text("report_control_block", "IED" + Padded(n, 4) + "LD0/LLN0.brcbMX01");
        }
        break;
    case Kind::Virtual:
        break;
    case Kind::DataExport:
        sheet.Text("export_format", "csv");
        sheet.Text("export_folder", "/var/lib/export/plant");
        sheet.Number("export_period_s", 15);
        break;
    }
}

void PlantWorkbook::SignalsWrite(lxw_workbook* workbook) const {
    SheetWriter sheet(workbook, "Signals", kSignalTitles);
    for (const Device& device : devices_) {
        for (int k = 0; k < device.signals; ++k) {
            // The row must begin before any cell is written, or the cells would land in the
            // previous row.
            sheet.RowBegin();
            switch (device.kind) {
            case Kind::ModbusTcp:
            case Kind::ModbusSerial:
                ModbusSignalWrite(sheet, device, k);
                break;
            case Kind::Iec104Slave:
                Iec104SignalWrite(sheet, device, k);
                break;
            case Kind::Iec101Master:
                Iec101SignalWrite(sheet, device, k);
                break;
            case Kind::Dnp3Slave:
                Dnp3SignalWrite(sheet, device, k);
                break;
            case Kind::Iec61850Client:
                Iec61850SignalWrite(sheet, device, k);
                break;
            case Kind::Virtual:
                VirtualSignalWrite(sheet, device, k);
                break;
            // The exporter's share is zero, so this case is not reached; it keeps the switch
            // complete over Kind.
            case Kind::DataExport:
                break;
            }
        }
    }
}

// Twenty signals per job: every fourth job reads 32 coils, the others 40
// holding registers with two registers per signal, a float32 tag reading
// both and a 16-bit tag the first.
void PlantWorkbook::ModbusSignalWrite(SheetWriter& sheet, const Device& device, int k) const {
    const std::string signal = ModbusSignalAlias(k);
    // Job numbers wrap after 600 jobs, or 12000 signals, which keeps addresses within 16 bits: the
    // highest register is 598 * 100 + 39 = 59839. Beyond that addresses repeat, but aliases stay
    // unique because they carry k.
    const int job = k / 20 % 600;
    const int place = k % 20;
    CommonCellsWrite(sheet, device, signal, k);
    // ModbusSignalAlias applies the same test to choose between "di_" and "ai_"; change both
    // together.
    if (job % 4 == 3) {
        // Signal 65 is in job 3 at place 5: the job reads "1;192;32" and the tag "1;197;1", inside
        // the 32 coils.
        sheet.Text("job_todo", "1;" + std::to_string(job * 64) + ";32");
        sheet.Text("tag_job_todo", "1;" + std::to_string(job * 64 + place) + ";1");
        sheet.Text("value_type", "bool");
        if (k % 4 == 0) {
            sheet.Text("suppression_values", "0;1");
            sheet.Number("suppression_time_ms", 500);
        }
        return;
    }
    // The test for 7 comes first, so signal 14 is uint16 although it is even.
    const std::string valueType = k % 7 == 0 ? "uint16" : (k % 2 == 0 ? "float32" : "int16");
    sheet.Text("job_todo", "3;" + std::to_string(job * 100) + ";40");
    // Signal 22 is in job 1 at place 2: the job is "3;100;40" and the float32 tag "3;104;2". Place
    // 19 starts at offset 38, so even a two-register tag ends inside the 40 registers.
    sheet.Text("tag_job_todo", "3;" + std::to_string(job * 100 + 2 * place) + (valueType == "float32" ? ";2" : ";1"));
    sheet.Text("value_type", valueType);
    if (valueType == "uint16") {
        sheet.Number("bit_select", k % 16);
        return;
    }
    // The uint16 rows have returned by now, so an even k means float32, the only type here that
    // spans two registers and needs a word order.
    if (k % 2 == 0) {
        sheet.Text("byte_order", "cdab");
    }
    if (k % 3 == 0) {
        sheet.Number("multiply", 0.1);
    }
    if (k % 5 == 0) {
        sheet.Number("add", -40);
    }
    sheet.Number("min_value", 0);
    sheet.Number("max_value", 1000 + k);
}

void PlantWorkbook::Iec104SignalWrite(SheetWriter& sheet, const Device& device, int k) const {
    CommonCellsWrite(sheet, device, "m_" + std::to_string(k), k);
    sheet.Number("ioa", 1000 + k);
    // The test for a last digit of 9 precedes the parity test; otherwise signals 9, 19 and so on
    // would get 1.
    sheet.Number("data_type", k % 10 == 9 ? 45 : k % 2 == 0 ? 13 : 1);
    sheet.Number("gi_group", k % 3);
    // The constant added to the device number shifts the seeds, so devices of equal number but
    // different kind start from different links. Every 25th signal names two sources.
    SourcesWrite(sheet, Seed(device.number + 11, k), k % 25 == 0 ? 2 : 1);
}

void PlantWorkbook::Iec101SignalWrite(SheetWriter& sheet, const Device& device, int k) const {
    CommonCellsWrite(sheet, device, "sp_" + std::to_string(k), k);
    sheet.Number("ioa", 2000 + k);
    sheet.Number("data_type", k % 10 == 9 ? 45 : k % 2 == 0 ? 13 : 1);
    // Multiples of 6 are even and never end in 9, so scaling falls only on rows with data type 13.
    if (k % 2 == 0 && k % 3 == 0) {
        sheet.Number("multiply", 0.01);
    }
}

void PlantWorkbook::Dnp3SignalWrite(SheetWriter& sheet, const Device& device, int k) const {
    CommonCellsWrite(sheet, device, "pt_" + std::to_string(k), k);
    // One remainder sets the group, the variation and, below, the event class, so these always
    // occur in the same combinations. The point index runs over all groups of the device, leaving
    // gaps within each group.
    const int family = k % 3;
    sheet.Number("dnp3_group", family == 0 ? 30 : family == 1 ? 1 : 20);
    sheet.Number("dnp3_variation", family == 0 ? 5 : family == 1 ? 2 : 1);
    sheet.Number("point_index", k);
    sheet.Number("event_class", k % 3 + 1);
    if (family == 0) {
        sheet.Number("deadband", 5);
    }
    SourcesWrite(sheet, Seed(device.number + 23, k), 1);
}

void PlantWorkbook::Iec61850SignalWrite(SheetWriter& sheet, const Device& device, int k) const {
    CommonCellsWrite(sheet, device, "da_" + std::to_string(k), k);
    const std::string logicalDevice = "IED" + Padded(device.number, 4) + "LD0/";
    // Three consecutive signals share a node: 3, 4 and 5 have node 2 and become MMXU3, XCBR3 and
    // CSWI3. The printed number stays within 1 to 999, so references repeat after 2997 signals.
    const int node = k / 3 + 1;
    switch (k % 3) {
    case 0:
        sheet.Text("object_reference", logicalDevice + "MMXU" + std::to_string(node % 999 + 1) + ".TotW.mag.f");
        sheet.Text("da_fc", "mx");
        break;
    case 1:
        sheet.Text("object_reference", logicalDevice + "XCBR" + std::to_string(node % 999 + 1) + ".Pos.stVal");
        sheet.Text("da_fc", "ST");
        break;
    default:
        sheet.Text("object_reference", logicalDevice + "CSWI" + std::to_string(node % 999 + 1) + ".Pos.Oper.ctlVal");
        sheet.Text("da_fc", "CO");
        sheet.Number("ctl_model", 1);
        break;
    }
}

// A value computed from two Modbus signals; every third expression quotes its
// second topic with typographic marks, as text pasted from a word processor does.
void PlantWorkbook::VirtualSignalWrite(SheetWriter& sheet, const Device& device, int k) const {
    CommonCellsWrite(sheet, device, "calc_" + std::to_string(k), k);
    SignalRef first = ModbusSignalPick(Seed(device.number + 37, k));
    SignalRef second = ModbusSignalPick(Seed(device.number + 41, k));
    // The escapes are the UTF-8 bytes of the left and right double quotation marks.
    const std::string open = k % 3 == 0 ? "\xE2\x80\x9C" : "\"";
    const std::string close = k % 3 == 0 ? "\xE2\x80\x9D" : "\"";
    sheet.Text("math_expression", "\"tag/" + first.device + "/" + first.signal + "/out\" * 0.5 + " + open + "tag/" +
                                      second.device + "/" + second.signal + "/out" + close);
}

void PlantWorkbook::DataExportWrite(lxw_workbook* workbook) const {
    static const char* const aggregations[] = {"last", "average", "minimum", "maximum"};
    SheetWriter sheet(workbook, "DataExport", kExportTitles);
    const Device& exporter = devices_.back();
    for (int i = 0; i < data_export_rows_; ++i) {
        // The fixed first argument makes the choice depend on the row number alone.
        SignalRef source = ModbusSignalPick(Seed(53, i));
        sheet.RowBegin();
        sheet.Text("device_alias", exporter.alias);
        sheet.Text("signal_alias", "exp_" + std::to_string(i));
        sheet.Text("source_device_alias", source.device);
        sheet.Text("source_signal_alias", source.signal);
        sheet.Text("aggregation", aggregations[i % 4]);
        if (i % 3 == 0) {
            sheet.Number("decimals", i % 7);
        }
    }
}

// The cells every signal row has: aliases, a name (every eighth one a formula
// with its cached text), the engineering unit, cabinet and description that
// plant sheets carry for people, an enable flag and an events-log number now
// and then.
void PlantWorkbook::CommonCellsWrite(SheetWriter& sheet, const Device& device, const std::string& signal,
                                     int k) const {
    sheet.Text("device_alias", device.alias);
    sheet.Text("signal_alias", signal);
    // The formula joins two cells of its own row, and its cached text must equal what it would
    // calculate. The first signal row holds =A2&" "&B2 with the text "mbtcp_0000 ai_0".
    if (k % 8 == 0) {
        sheet.Formula("signal_name",
                      "=" + sheet.CellReference("device_alias") + "&\" \"&" + sheet.CellReference("signal_alias"),
                      device.alias + " " + signal);
    } else {
        sheet.Text("signal_name", "Signal " + std::to_string(k) + " of " + device.alias);
    }
    // The degree sign and the C are separate literals because a hex escape takes in every hex
    // digit that follows, and C is one.
    static const char* const units[] = {"kW",
                                        "kvar",
                                        "A",
                                        "V",
                                        "Hz",
                                        "\xC2\xB0"
                                        "C",
                                        "bar",
                                        "%"};
    sheet.Text("unit", units[k % 8]);
    // Device number 27 and signal 250 give "+B02": letters repeat after 26 devices, and each
    // hundred signals starts a new cabinet.
    sheet.Text("cabinet", "+" + std::string(1, static_cast<char>('A' + device.number % 26)) + Padded(k / 100, 2));
    sheet.Text("description", "Field signal " + std::to_string(k) + " of " + ProtocolText(device.kind) + " device " +
                                  device.alias + ", see drawing " + Padded(device.number * 1000 + k, 7));
    if (k % 10 == 3) {
        sheet.Number("enable", 1);
    }
    // Signal 50 gets log number 5 % 4 + 1 = 2. The size is set on signals 5, 25, 45 and so on,
    // which never carry a log number.
    if (k % 10 == 0) {
        sheet.Number("log", k / 10 % 4 + 1);
    } else if (k % 20 == 5) {
        sheet.Number("log_size", 2);
    }
}

void PlantWorkbook::SourcesWrite(SheetWriter& sheet, int seed, int count) const {
    std::string devices;
    std::string signals;
    for (int i = 0; i < count; ++i) {
        // The two lists pair up by position: the second device alias belongs to the second signal
        // alias, so both must grow in the same pass.
        SignalRef source = ModbusSignalPick(seed + i * 101);
        devices += (i == 0 ? "" : "; ") + source.device;
        signals += (i == 0 ? "" : "; ") + source.signal;
    }
    sheet.Text("source_device_alias", devices);
    sheet.Text("source_signal_alias", signals);
}

// Splits one seed into two choices: the remainder picks the device, the quotient its signal. With
// 10 devices and 900 signals there are 8 Modbus devices of 100 signals; seed 87109 leaves 5, which
// is mbtcp_0005, and 10888 % 100 gives ai_88.
PlantWorkbook::SignalRef PlantWorkbook::ModbusSignalPick(int seed) const {
    const int count = static_cast<int>(modbus_.size());
    const Device& device = devices_[static_cast<std::size_t>(modbus_[static_cast<std::size_t>(seed % count)])];
    return SignalRef{device.alias, ModbusSignalAlias(seed / count % device.signals)};
}

std::string PlantWorkbook::ModbusSignalAlias(int k) {
    // Signal 65 is in job 3 and becomes di_65; signal 85 is in job 4 and becomes ai_85.
    return (k / 20 % 600 % 4 == 3 ? "di_" : "ai_") + std::to_string(k);
}

const char* PlantWorkbook::ProtocolText(Kind kind) {
    switch (kind) {
    case Kind::ModbusTcp:
        return "Modbus TCP Master";
    case Kind::ModbusSerial:
        return "modbus serial master";
    case Kind::Iec104Slave:
        return "IEC 60870-5-104 Slave";
    case Kind::Iec101Master:
        return "iec 60870-5-101 master";
    case Kind::Dnp3Slave:
        return "DNP3 Slave";
    case Kind::Iec61850Client:
        return "IEC 61850 Client";
    case Kind::Virtual:
        return "Virtual";
    case Kind::DataExport:
        return "Data Export";
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // about a forgotten Kind.
    return "";
}

std::string PlantWorkbook::AliasForm(Kind kind, int number) {
    static const char* const prefixes[] = {"mbtcp_", "mbrtu_", "iec104_", "iec101_",
                                           "dnp3_",  "ied_",   "calc_",   "export_"};
    // The prefixes follow the order of the enumerators in Kind; reordering either one alone would
    // give devices the aliases of another protocol.
    return prefixes[static_cast<int>(kind)] + Padded(number, 4);
}
