#pragma once

#include <string>
#include <vector>

#include <xlsxwriter.h>

class SheetWriter;

/// A deterministic plant workbook of a given size: the sheets Devices,
/// Signals and DataExport, with devices of every protocol of the schema pack
/// and signals that use what plant workbooks hold (Modbus jobs and tags,
/// scaling, bit selection, events-log numbers, suppression, links to source
/// signals, math expressions of virtual devices, formula cells with cached
/// results). The same arguments always give the same cells.
class PlantWorkbook {
public:
    /// Plans `devices` devices (at least 2: one is the data-export device) and
    /// `signals` signal rows spread evenly over the others.
    PlantWorkbook(int devices, int signals);
    /// Writes the workbook to `path` in constant-memory mode; throws
    /// std::runtime_error when writing fails.
    void Write(const std::string& path) const;

private:
    enum class Kind {
        ModbusTcp,
        ModbusSerial,
        Iec104Slave,
        Iec101Master,
        Dnp3Slave,
        Iec61850Client,
        Virtual,
        DataExport
    };
    struct Device {
        Kind kind;
        int number;  // among the devices of its kind
        int signals;
        std::string alias;
    };
    struct SignalRef {
        std::string device;
        std::string signal;
    };

    void DevicesWrite(lxw_workbook* workbook) const;
    void DeviceRowWrite(SheetWriter& sheet, const Device& device) const;
    void SignalsWrite(lxw_workbook* workbook) const;
    void ModbusSignalWrite(SheetWriter& sheet, const Device& device, int k) const;
    void Iec104SignalWrite(SheetWriter& sheet, const Device& device, int k) const;
    void Iec101SignalWrite(SheetWriter& sheet, const Device& device, int k) const;
    void Dnp3SignalWrite(SheetWriter& sheet, const Device& device, int k) const;
    void Iec61850SignalWrite(SheetWriter& sheet, const Device& device, int k) const;
    void VirtualSignalWrite(SheetWriter& sheet, const Device& device, int k) const;
    void DataExportWrite(lxw_workbook* workbook) const;
    void CommonCellsWrite(SheetWriter& sheet, const Device& device, const std::string& signal, int k) const;
    void SourcesWrite(SheetWriter& sheet, int seed, int count) const;
    SignalRef ModbusSignalPick(int seed) const;
    static std::string ModbusSignalAlias(int k);
    static const char* ProtocolText(Kind kind);
    static std::string AliasForm(Kind kind, int number);

    std::vector<Device> devices_;
    // Indices into devices_ of the Modbus devices: the signals that links,
    // math expressions and the data export read from.
    std::vector<int> modbus_;
    int data_export_rows_ = 0;
};
