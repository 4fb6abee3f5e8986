// The workbook rules that span rows and sheets: port sharing and the signal
// aliases with their source references.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "validation/Validator.h"

namespace {

// Turns the exception of the check into its text, so that a case can compare plain strings. A
// sheet that passes gives "", which is why an empty `failure` in SignalCase means success. Another
// exception type is not caught here and fails the test by itself.
std::string FailureOf(const RowTable& rows, const AliasMap& aliases) {
    try {
        Validator::CheckSignalCorrectness(rows, aliases);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

// Repeating a port with the same protocol is accepted and adds no second entry. Port names are
// compared with case, so "com1" may carry iec101 while "COM1" carries modbus.
TEST(ValidatorPorts, OnePortServesOneProtocol) {
    UsedPorts ports;
    Validator::SetPortAsUsed("COM1", "modbus", ports);
    Validator::SetPortAsUsed("COM1", "modbus", ports);
    Validator::SetPortAsUsed("com1", "iec101", ports);
    Validator::SetPortAsUsed("COM2", "iec101", ports);
    EXPECT_EQ(ports.ListGet(), (UsedPorts::List{{"COM1", "modbus"}, {"com1", "iec101"}, {"COM2", "iec101"}}));

    try {
        // Protocol names are compared with case too: "Modbus" conflicts with the stored "modbus".
        // The message names the new protocol first and the stored one second.
        Validator::SetPortAsUsed("COM1", "Modbus", ports);
        FAIL() << "a second protocol on COM1 was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Port: COM1 is in use by: Modbus and modbus");
    }
    // The rejected call must leave the list as it was, with the three entries from above.
    EXPECT_EQ(ports.ListGet().size(), 3u);
}

// Port i gets "odd" or "even" by its index, so an expectation can be worked out from the number:
// 4321 is odd, while 4000 is even and conflicts when it is claimed as "odd".
TEST(ValidatorPorts, ManyPortsKeepInsertionOrderAndTheirFirstProtocol) {
    UsedPorts ports;
    for (int i = 0; i < 5000; ++i) {
        Validator::SetPortAsUsed("port" + std::to_string(i), i % 2 ? "odd" : "even", ports);
    }
    // A fatal assertion, because the next line indexes element 4321 and would read out of range in
    // a shorter list.
    ASSERT_EQ(ports.ListGet().size(), 5000u);
    EXPECT_EQ(ports.ListGet()[4321], (std::pair<std::string, std::string>{"port4321", "odd"}));
    EXPECT_NO_THROW(Validator::SetPortAsUsed("port4000", "even", ports));
    EXPECT_THROW(Validator::SetPortAsUsed("port4000", "odd", ports), std::runtime_error);
    // Looking up an unknown port yields a null pointer, which a caller has to test before reading
    // the protocol.
    EXPECT_EQ(ports.ProtocolFind("port9999"), nullptr);
}

// Signals are added to what the given map already holds: "d2" starts with "s0" and ends with "s0"
// and "s1". "d3" has no row and stays in the result with no signals, and "s1" is recorded under
// both devices that use it.
TEST(ValidatorSignals, GatherAliasesFillsTheGivenMap) {
    const RowTable rows = {
        {2, {{"device_alias", "d1"}, {"signal_alias", "s1"}}},
        {3, {{"device_alias", "d2"}, {"signal_alias", "s1"}}},
        {4, {{"device_alias", "d1"}, {"signal_alias", "s2"}}},
    };
    AliasMap filled = Validator::GatherAliases(rows, {{"d1", {}}, {"d2", {"s0"}}, {"d3", {}}});
    EXPECT_EQ(filled, (AliasMap{{"d1", {"s1", "s2"}}, {"d2", {"s0", "s1"}}, {"d3", {}}}));
}

// One sheet and the exact text expected from FailureOf. The rows are kept as literals, and the
// test body builds the real table from them.
struct SignalCase {
    const char* name;
    std::vector<RowTable::Literal> rows;  // a table is not copied, as test parameters are
    std::string failure;                  // empty when the sheet passes
};

// GoogleTest finds this overload by the argument's type and prints the short name instead of its
// default rendering of the parameter.
void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class SignalCheck : public testing::TestWithParam<SignalCase> {};

// The devices known to the check are d1 and d2, both starting without signals, so "d7" and "D1" in
// the cases are unknown. The signals can therefore come from the rows alone.
TEST_P(SignalCheck, ReportsTheFirstViolation) {
    const AliasMap devices = {{"d1", {}}, {"d2", {}}};
    RowTable rows;
    // The literal's number becomes the row number that the messages quote. It is independent of
    // the position in the table: a case may start at 12 or jump from 3 to 5.
    for (const RowTable::Literal& literal : GetParam().rows) {
        RowMap row = rows.RowAdd(literal.number);
        for (const auto& [column, text] : literal.cells) {
            row.Set(column, text);
        }
    }
    EXPECT_EQ(FailureOf(rows, devices), GetParam().failure);
}

using Cells = std::vector<std::pair<std::string, std::string>>;

Cells Signal(const std::string& device, const std::string& signal) {
    return {{"device_alias", device}, {"signal_alias", signal}};
}

// Extends the cells of Signal with the two source columns. Both are passed on as raw text, so each
// case chooses its own separators and blanks.
Cells Sourced(const std::string& device, const std::string& signal, const std::string& sourceDevices,
              const std::string& sourceSignals) {
    Cells cells = Signal(device, signal);
    cells.emplace_back("source_device_alias", sourceDevices);
    cells.emplace_back("source_signal_alias", sourceSignals);
    return cells;
}

// Sources are paired by position after splitting at commas, semicolons and white space. In row 5
// of SoundSheet "\td2,\n d1;" gives d2, d1 and " s9 ;; s2" gives s9, s2, so the pairs are d2/s9
// and d1/s2. The signal s9 is defined later, in row 6, so the aliases have to be gathered before a
// source is looked up. Row 7 holds nothing but separators and passes. Pairs are tested one after
// the other: with "d1,d7" and "s7,s1" the missing s7 is reported before the unknown d7.
INSTANTIATE_TEST_SUITE_P(
    Validator, SignalCheck,
    testing::Values(SignalCase{"SoundSheet",
                               {{2, Signal("d1", "s1")},
                                {3, Signal("d2", "s1")},
                                {4, Sourced("d1", "s2", "d1, d2", "s1;s1")},
                                {5, Sourced("d1", "s3", "\td2,\n d1;", " s9 ;; s2")},
                                {6, Signal("d2", "s9")},
                                {7, Sourced("d2", "s4", " ", ";")}},
                               ""},
                    SignalCase{"MissingDeviceAlias",
                               {{2, Signal("d1", "s1")}, {3, {{"signal_alias", "s2"}}}},
                               "Required error. In row - 3. Missing - device_alias."},
                    SignalCase{"MissingSignalAliasHasNoClosingPeriod",
                               {{12, {{"device_alias", "d1"}}}},
                               "Required error. In row - 12. Missing - signal_alias"},
                    SignalCase{"UnknownDeviceIsCaseSensitive",
                               {{2, Signal("D1", "s1")}},
                               "Not found error. In row - 2. Device for device_alias - D1 not found."},
                    SignalCase{"RepeatedSignalFailsOnTheLaterRow",
                               {{2, Signal("d1", "s1")}, {3, Signal("d2", "s1")}, {5, Signal("d1", "s1")}},
                               "Unique error. In row - 5. Not unique - signal_alias."},
                    SignalCase{"OnlySourceSignal",
                               {{2, Signal("d1", "s1")},
                                {3, {{"device_alias", "d1"}, {"signal_alias", "s2"}, {"source_signal_alias", "s1"}}}},
                               "Signals sheet. In row - 3. Missing source_device_alias or source_signal_alias."},
                    SignalCase{"OnlySourceDevice",
                               {{2, {{"device_alias", "d1"}, {"signal_alias", "s2"}, {"source_device_alias", "d1"}}}},
                               "Signals sheet. In row - 2. Missing source_device_alias or source_signal_alias."},
                    SignalCase{"DifferentAmounts",
                               {{2, Signal("d1", "s1")}, {3, Sourced("d1", "s2", "d1;d2", "s1")}},
                               "Signals sheet. In row - 3. Given different amount of source_device_alias and "
                               "source_signal_alias."},
                    SignalCase{"UnknownSourceDevice",
                               {{2, Signal("d1", "s1")}, {3, Sourced("d1", "s2", "d1 d7", "s1 s1")}},
                               "Not found error. In row - 3. Source device_alias - d7 not found."},
                    SignalCase{"SourceSignalOfAnotherDevice",
                               {{2, Signal("d1", "s1")}, {3, Sourced("d2", "s2", "d2", "s1")}},
                               "Not found error. In row - 3. Source signal_alias - s1 not found."},
                    SignalCase{"PiecesAreTestedInOrder",
                               {{2, Signal("d1", "s1")}, {3, Sourced("d1", "s2", "d1,d7", "s7,s1")}},
                               "Not found error. In row - 3. Source signal_alias - s7 not found."},
                    SignalCase{"AliasesAreCheckedBeforeAnySource",
                               {{2, Sourced("d1", "s1", "d7", "s1")}, {3, {{"signal_alias", "s2"}}}},
                               "Required error. In row - 3. Missing - device_alias."}),
    [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
