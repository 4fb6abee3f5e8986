// The errors of a run: stopping at the first one (the default) or going on,
// what each error records, and the failures that end the run either way.
#include "hub/ErrorList.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "hub/ErrorFile.h"

namespace {

/// std::cout written into a string for the object's lifetime.
class CoutCapture {
public:
    // Calling rdbuf with a buffer installs it and returns the one it replaces, so a single call
    // both redirects std::cout and saves what the destructor must put back.
    CoutCapture() : previous_(std::cout.rdbuf(text_.rdbuf())) {}
    // Without this, std::cout would go on writing into the buffer of a destroyed string stream.
    ~CoutCapture() { std::cout.rdbuf(previous_); }
    std::string Text() const { return text_.str(); }

private:
    // Must stay declared before previous_: members are initialized in declaration order, and the
    // initializer of previous_ already uses this stream's buffer.
    std::ostringstream text_;
    std::streambuf* previous_;
};

// Column, value, protocol and check are left at their defaults, so a test can tell which fields
// were filled in by the code that threw.
ErrorRecord RowOf(const char* sheet, std::int32_t row) {
    ErrorRecord place;
    place.sheet = sheet;
    place.row = row;
    place.device = "plc_1";
    return place;
}

TEST(ErrorListTest, StoppingAtTheFirstErrorThrowsItWithItsMessageAfterRecordingIt) {
    ErrorList errors;
    CoutCapture out;
    try {
        // Attempt takes two callables, one giving the place and one doing the work. A plain
        // std::runtime_error from the work comes out as a WorkbookError that carries the place.
        errors.Attempt([] { return RowOf("Devices", 4); }, [] { throw std::runtime_error("Bad row."); });
        FAIL() << "the error did not end the run";
    } catch (const WorkbookError& error) {
        EXPECT_STREQ(error.what(), "Bad row.");
        EXPECT_EQ(error.Place().row, 4);
    }
    EXPECT_EQ(out.Text(), "");  // the caller prints it, after "Error in file - ..."
    // An assertion that ends the test is needed here, because indexing an empty list below would
    // be undefined behavior.
    ASSERT_EQ(errors.Records().size(), 1u);
    EXPECT_EQ(errors.Records()[0].sheet, "Devices");
    EXPECT_EQ(errors.Records()[0].lines, std::vector<std::string>{"Bad row."});
}

TEST(ErrorListTest, GoingOnPrintsEachErrorAndRecordsItsPlaceCompletedByTheThrower) {
    ErrorList errors;
    errors.KeepGoingSet(true);
    CoutCapture out;
    // The record joins two sources: sheet, row and device come from the place callable, and
    // column, value and check from the record inside the thrown error. The result is false when an
    // error was recorded and true when the work finished.
    EXPECT_FALSE(errors.Attempt([] { return RowOf("Signals", 7); },
                                [] {
                                    ErrorRecord cell;
                                    cell.column = "ioa";
                                    cell.value = "x";
                                    cell.check = "type";
                                    throw WorkbookError("Wrong ioa.", cell);
                                }));
    EXPECT_TRUE(errors.Attempt([] { return RowOf("Signals", 8); }, [] {}));
    EXPECT_FALSE(errors.Attempt([] { return RowOf("Signals", 9); }, [] { throw std::runtime_error("Second."); }));
    EXPECT_EQ(out.Text(), "Wrong ioa.\nSecond.\n");
    ASSERT_EQ(errors.Records().size(), 2u);
    const ErrorRecord& first = errors.Records()[0];
    EXPECT_EQ(first.sheet, "Signals");
    EXPECT_EQ(first.row, 7);
    EXPECT_EQ(first.device, "plc_1");
    EXPECT_EQ(first.column, "ioa");
    EXPECT_EQ(first.value, "x");
    EXPECT_EQ(first.check, "type");
    // Row 8 succeeded and left no record, so the second one belongs to row 9. Its column is empty:
    // nothing carries over from the first error.
    EXPECT_EQ(errors.Records()[1].row, 9);
    EXPECT_EQ(errors.Records()[1].column, "");
}

TEST(ErrorListTest, ADamagedWorkbookOrAFailureOfTheRunEndsItUnrecordedEvenWhenGoingOn) {
    const std::function<void()> failures[] = {
        [] { throw DamagedWorkbookError("Damaged."); },
        [] { throw RunFailure("Error in schema - x.json."); },
    };
    for (const bool keepGoing : {false, true}) {
        for (const auto& failure : failures) {
            ErrorList errors;
            errors.KeepGoingSet(keepGoing);
            // EXPECT_THROW also accepts types derived from the one named, so one check covers both
            // kinds of failure.
            EXPECT_THROW(errors.Attempt([] { return RowOf("Devices", 2); }, failure), std::runtime_error);
            EXPECT_TRUE(errors.Records().empty());
            // Attempt has recorded nothing, so the single record counted next comes from this
            // call.
            errors.EndingAdd("Damaged.", false);
            EXPECT_EQ(errors.Records().size(), 1u);
        }
    }
}

TEST(ErrorListTest, AnErrorHoldsTheLinesPrintedForItAndNotThoseBefore) {
    CoutCapture out;
    // Created after the capture and therefore destroyed before it, so std::cout is still
    // redirected for as long as this object exists.
    OutputLines printed(std::cout);
    ErrorList errors;
    errors.OutputSet(&printed);
    errors.KeepGoingSet(true);
    std::cout << "Found 3 devices." << std::endl;
    errors.Attempt([] { return RowOf("Devices", 2); },
                   [] {
                       std::cout << "Pattern error. In column: ip." << std::endl << "Advice without a line end";
                       throw std::runtime_error("Failed to validate base document.");
                   });
    ASSERT_EQ(errors.Records().size(), 1u);
    // The line about the three devices was printed before Attempt and is left out. The advice had
    // no line end, so the error's message continues it and both form one entry.
    EXPECT_EQ(errors.Records()[0].lines,
              (std::vector<std::string>{"Pattern error. In column: ip.",
                                        "Advice without a line endFailed to validate base document."}));
    EXPECT_EQ(out.Text(),
              "Found 3 devices.\nPattern error. In column: ip.\nAdvice without a line endFailed to validate base "
              "document.\n");
}

TEST(ErrorListTest, FailPrintedRecordsWithoutPrintingAndStopsWithTheEndingLine) {
    CoutCapture out;
    ErrorList going;
    going.KeepGoingSet(true);
    // When going on, the text passed in is neither printed nor recorded; it becomes the record's
    // only line when the list stops at the first error, as checked below.
    going.FailPrinted(RowOf("Signals", 5), "Json validation failed. Terminating...");
    EXPECT_TRUE(going.Records()[0].lines.empty());
    ErrorList stopping;
    EXPECT_THROW(stopping.FailPrinted(RowOf("Signals", 5), "Json validation failed. Terminating..."), WorkbookError);
    EXPECT_EQ(stopping.Records()[0].lines, std::vector<std::string>{"Json validation failed. Terminating..."});
    EXPECT_EQ(out.Text(), "");
}

TEST(ErrorFileTest, WritesEveryMemberWithNullForWhatAnErrorDoesNotConcern) {
    ErrorRecord cell = RowOf("Devices", 3);
    cell.column = "ip";
    cell.value = "1.2.3.256";
    cell.protocol = "modbus tcp master";
    cell.check = "pattern";
    cell.lines = {"Pattern error. \"quoted\"", "Json validation failed. Terminating..."};
    ErrorRecord failure;
    failure.lines = {"Failed to open file - x.xlsx."};
    EXPECT_EQ(ErrorFile::Text({}), "[]\n");
    // The comparison covers the whole text, so member order, the indent of four blanks and the
    // final line feed are all part of the expected format. Fields left unset become null rather
    // than being omitted.
    EXPECT_EQ(ErrorFile::Text({cell, failure}), R"([
    {
        "sheet": "Devices",
        "row": 3,
        "column": "ip",
        "value": "1.2.3.256",
        "protocol": "modbus tcp master",
        "device": "plc_1",
        "check": "pattern",
        "lines": [
            "Pattern error. \"quoted\"",
            "Json validation failed. Terminating..."
        ]
    },
    {
        "sheet": null,
        "row": null,
        "column": null,
        "value": null,
        "protocol": null,
        "device": null,
        "check": null,
        "lines": [
            "Failed to open file - x.xlsx."
        ]
    }
]
)");
}

}  // namespace
