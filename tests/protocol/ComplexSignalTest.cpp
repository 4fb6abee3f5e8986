/*
 * Checks how SignalAdd places signal rows under devices that already exist. In a "jobs" document
 * the row's request is converted and looked up among the device's jobs, the row joins the job
 * found or creates one, and a "tag_job_todo" cell adds an entry to that job's "tags". In a
 * "signals" document each row for a known device becomes one entry. SignalAdd can also write into
 * the row it is given, so the tests compare rows as well as JSON. Devices must be added first,
 * because a row for an unknown device is skipped without an error.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComplexFixture.h"

namespace {

// A jobs document with the devices D1 and D2 on one link and D3 on another.
class ComplexJobsTest : public ComplexTest {
protected:
    // Gives link 0 the devices D1 and D2 and link 1 the device D3, so Jobs(0, 0), Jobs(0, 1) and
    // Jobs(1, 0) are the jobs of D1, D2 and D3.
    void SetUp() override {
        complex_ = Make(kJobsSchema);
        RowMap devices[] = {{{"channel_name", "A"}, {"device_alias", "D1"}},
                            {{"channel_name", "A"}, {"device_alias", "D2"}},
                            {{"channel_name", "B"}, {"device_alias", "D3"}}};
        for (RowMap& row : devices) {
            complex_->DeviceAdd(row);
        }
    }

    // Returns a reference into the live document. The "jobs" member has to exist, since rapidjson
    // asserts on a missing name; kJobsSchema gives each device one. Fetch it again after adding a
    // device, because a growing rapidjson array may move its elements.
    rapidjson::Value& Jobs(int link, int device) {
        return complex_->DeviceArrayGet()[link]["devices"][device]["jobs"];
    }

    // The text of the runtime error SignalAdd throws for `row`.
    std::string Failure(RowMap& row) {
        try {
            complex_->SignalAdd(row);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no failure";
    }

    std::unique_ptr<Complex> complex_;
};

// In "3;100;2" the first number becomes one byte and each later one two bytes, high byte first: 3
// gives 03, 100 gives 00|64 and 2 gives 00|02. A single number such as "4" has no list to convert
// and stays as typed.
TEST_F(ComplexJobsTest, RowsWithOneRequestShareAJobAndEachAddsItsTag) {
    RowMap first{{"device_alias", "D2"}, {"signal_alias", "S1"}, {"job_todo", "3;100;2"}, {"tag_job_todo", "1;2"}};
    RowMap second{{"device_alias", "D2"}, {"signal_alias", "S2"}, {"job_todo", "3;100;2"}, {"tag_job_todo", "4"}};
    complex_->SignalAdd(first);
    complex_->SignalAdd(second);

    EXPECT_EQ(Json(Jobs(0, 1)), R"([{"job_todo":"03|00|64|00|02","job_id":0,"enable":0,"tags":[)"
                                R"({"tag_job_todo":"01|00|02","signal_alias":"S1"},)"
                                R"({"tag_job_todo":"4","signal_alias":"S2"}]}])");
    // D1 is on the same link as D2 but gets nothing: the job belongs to the device the row names.
    EXPECT_EQ(Json(Jobs(0, 0)), "[]");
    // The converted texts stay in the rows for the receivers after the protocol.
    EXPECT_EQ(first, (RowMap{{"device_alias", "D2"},
                             {"signal_alias", "S1"},
                             {"job_todo", "03|00|64|00|02"},
                             {"tag_job_todo", "01|00|02"},
                             {"job_id", "0"}}));
    // There is no "job_id" here, because only the row that creates a job receives its number. A
    // row that joins gets just the converted texts.
    EXPECT_EQ(second, (RowMap{{"device_alias", "D2"},
                              {"signal_alias", "S2"},
                              {"job_todo", "03|00|64|00|02"},
                              {"tag_job_todo", "4"}}));
}

TEST_F(ComplexJobsTest, TheConvertedTextsAndTheJobIdReachTheSheetOfTheRows) {
    RowTable signals{{2,
                      {{"device_alias", "D1"}, {"signal_alias", "S1"}, {"job_todo", "1;1"}, {"tag_job_todo", "2;3"}}},
                     {3, {{"device_alias", "D1"}, {"signal_alias", "S2"}, {"job_todo", "1;1"}}},
                     {4, {{"device_alias", "D3"}, {"signal_alias", "S3"}, {"job_todo", "1;2"}}}};
    // The loop variable is a value, yet the changes are expected in `signals` afterwards, so a row
    // taken from the table has to keep writing to the table's own cells. If iteration gave
    // detached rows, the comparison below would fail.
    for (RowMap row : signals) {
        complex_->SignalAdd(row);
    }
    EXPECT_EQ(
        signals,
        (RowTable{{2,
                   {{"device_alias", "D1"},
                    {"signal_alias", "S1"},
                    {"job_todo", "01|00|01"},
                    {"tag_job_todo", "02|00|03"},
                    {"job_id", "0"}}},
                  {3, {{"device_alias", "D1"}, {"signal_alias", "S2"}, {"job_todo", "01|00|01"}}},
                  {4, {{"device_alias", "D3"}, {"signal_alias", "S3"}, {"job_todo", "01|00|02"}, {"job_id", "0"}}}}));
}

// The first row has no tag and creates the job with empty "tags". The second already carries the
// converted form, which must pass through unchanged to match, so rows whose cells were rewritten
// by an earlier SignalAdd still find their job.
TEST_F(ComplexJobsTest, AnAlreadyConvertedRequestJoinsTheJobOfItsListForm) {
    RowMap list{{"device_alias", "D1"}, {"signal_alias", "S1"}, {"job_todo", "3;100;2"}};
    RowMap converted{
        {"device_alias", "D1"}, {"signal_alias", "S2"}, {"job_todo", "03|00|64|00|02"}, {"tag_job_todo", "9"}};
    complex_->SignalAdd(list);
    complex_->SignalAdd(converted);
    EXPECT_EQ(Json(Jobs(0, 0)), R"([{"job_todo":"03|00|64|00|02","job_id":0,"enable":0,"tags":[)"
                                R"({"tag_job_todo":"9","signal_alias":"S2"}]}])");
}

TEST_F(ComplexJobsTest, NewJobsAreNumberedPerDeviceUnlessTheRowBringsItsOwnJobId) {
    struct Case {
        RowMap row;
        const char* jobId;  // the row's "job_id" afterwards, "" for none
    };
    // The cases run in order on one document, and each number depends on the rows before it. A new
    // job gets the count of jobs its device already has: after 0, 1 and 77 the fourth job gets 3,
    // not 78. D3 counts from 0 on its own. Inserting or moving a case shifts the numbers after it.
    Case cases[] = {
        {{{"device_alias", "D1"}, {"job_todo", "1;1"}}, "0"},
        {{{"device_alias", "D1"}, {"job_todo", "1;1"}}, ""},  // joins job 0
        {{{"device_alias", "D1"}, {"job_todo", "1;2"}}, "1"},
        {{{"device_alias", "D3"}, {"job_todo", "1;1"}}, "0"},
        {{{"device_alias", "D1"}, {"job_todo", "1;3"}, {"job_id", "77"}}, "77"},
        {{{"device_alias", "D1"}, {"job_todo", "1;4"}}, "3"},
    };
    for (Case& c : cases) {
        complex_->SignalAdd(c.row);
        // A missing cell and an empty one look the same here; the joining row is the case that
        // expects "".
        EXPECT_EQ(c.row.Find("job_id").value_or(""), c.jobId) << c.row.At("job_todo");
    }
    EXPECT_EQ(Json(Jobs(0, 0)), R"([{"job_todo":"01|00|01","job_id":0,"enable":0,"tags":[]},)"
                                R"({"job_todo":"01|00|02","job_id":1,"enable":0,"tags":[]},)"
                                R"({"job_todo":"01|00|03","job_id":77,"enable":0,"tags":[]},)"
                                R"({"job_todo":"01|00|04","job_id":3,"enable":0,"tags":[]}])");
    EXPECT_EQ(Json(Jobs(1, 0)), R"([{"job_todo":"01|00|01","job_id":0,"enable":0,"tags":[]}])");
}

TEST_F(ComplexJobsTest, ARowWithoutTagCreatesANewJobButChangesNothingInAnExistingOne) {
    RowMap create{{"device_alias", "D1"}, {"job_todo", "5"}, {"enable", "1"}};
    complex_->SignalAdd(create);
    RowMap join{{"device_alias", "D1"}, {"job_todo", "5"}, {"enable", "2"}};
    complex_->SignalAdd(join);
    // "enable" is noted only on tag rows: the job's own cell gave 1, the second row changed nothing.
    EXPECT_EQ(Json(Jobs(0, 0)), R"([{"job_todo":"5","job_id":0,"enable":1,"tags":[]}])");
    // The joining row stays exactly as it was: "5" is a single number with nothing to convert, and
    // no "job_id" is added since no job was created.
    EXPECT_EQ(join, (RowMap{{"device_alias", "D1"}, {"job_todo", "5"}, {"enable", "2"}}));
}

TEST_F(ComplexJobsTest, TheFirstTagRowWithADigitFromOneToNineRaisesEnable) {
    // This row creates the job without an "enable" cell, so the job starts at the schema's default
    // of 0, which the first cases then fail to raise.
    RowMap create{{"device_alias", "D1"}, {"job_todo", "1;1"}};
    complex_->SignalAdd(create);
    struct Case {
        const char* enable;
        int expected;  // the job's "enable" after the tag row
    };
    // All cases act on the same job, so the expected values build up. Only a text that is exactly
    // one digit from 1 to 9 counts: "10" and " 1" leave the 0 alone. After "1" has raised it, "0"
    // and "x" do not lower it again, and "7" replaces the 1.
    const Case cases[] = {{"0", 0}, {"10", 0}, {"yes", 0}, {"", 0}, {" 1", 0},
                          {"1", 1}, {"0", 1},  {"x", 1},   {"7", 7}};
    for (const Case& c : cases) {
        RowMap tag{{"device_alias", "D1"}, {"job_todo", "1;1"}, {"tag_job_todo", "1"}, {"enable", c.enable}};
        complex_->SignalAdd(tag);
        EXPECT_EQ(Jobs(0, 0)[0]["enable"].GetInt(), c.expected) << "enable \"" << c.enable << "\"";
    }
    // Each of the nine rows adds its tag, whether or not its "enable" text had an effect.
    EXPECT_EQ(Jobs(0, 0)[0]["tags"].Size(), 9u);
}

TEST_F(ComplexJobsTest, ABadRequestIsToldWithTheRowsTextsAndLeftUnconverted) {
    struct Case {
        RowMap row;
        const char* message;
    };
    // The first number of a list may be at most 255 and a later one at most 65535, so 300 fails in
    // front and 70000 behind. For "5;" the message begins with the what() text of the exception
    // std::stoi throws for the empty number after the semicolon. That wording belongs to the
    // standard library, so this literal depends on the library in use.
    Case cases[] = {
        {{{"device_alias", "D1"}, {"signal_alias", "S1"}},
         "Required value for device D1: Job todo is not found for signal S1"},
        {{{"device_alias", "D1"}}, "Required value for device D1: Job todo is not found for signal "},
        {{{"device_alias", "D1"}, {"signal_alias", "S1"}, {"job_todo", "3;1a"}},
         "Invalid character in: 3;1a for job_todo in job for S1"},
        {{{"device_alias", "D1"}, {"signal_alias", "S1"}, {"job_todo", "300;1"}},
         "Value is greater than 255 in: 300;1 for job_todo in job for S1"},
        {{{"device_alias", "D1"}, {"signal_alias", "S1"}, {"job_todo", "1;70000"}},
         "Value is greater than 65535 in: 1;70000 for job_todo in job for S1"},
        {{{"device_alias", "D1"}, {"signal_alias", "S1"}, {"job_todo", "5;"}}, "stoi5; for job_todo in job for S1"},
        // Whichever way a tag's request is wrong, the message speaks of an invalid character.
        {{{"device_alias", "D1"}, {"signal_alias", "S2"}, {"job_todo", "1"}, {"tag_job_todo", "3;x"}},
         "Invalid character in: 3;x for tag_job_todo in signal S2"},
        {{{"device_alias", "D1"}, {"signal_alias", "S2"}, {"job_todo", "1"}, {"tag_job_todo", "300;1"}},
         "Invalid character in: 300;1 for tag_job_todo in signal S2"},
        {{{"device_alias", "D1"}, {"signal_alias", "S2"}, {"job_todo", "1"}, {"tag_job_todo", ";"}},
         "Invalid character in: ; for tag_job_todo in signal S2"},
    };
    for (Case& c : cases) {
        // SignalAdd writes into its row, so the typed texts have to be kept in a separate copy to
        // compare with afterwards.
        const RowMap before = protocol_test::RowCopy(c.row);
        EXPECT_EQ(Failure(c.row), c.message);
        EXPECT_EQ(c.row.Find("tag_job_todo").value_or(""), before.Find("tag_job_todo").value_or(""));
        EXPECT_EQ(c.row.Find("job_todo").value_or(""), before.Find("job_todo").value_or(""));
    }
}

// 99999999999 does not fit an int, so converting it fails before a comparison with 65535 is
// possible. The message must still be the one that 70000 gets, not that of a failed conversion. In
// a tag it falls under the common wording for invalid characters.
TEST_F(ComplexJobsTest, ANumberBeyondThirtyTwoBitsIsTooLargeForARequest) {
    RowMap job{{"device_alias", "D1"}, {"signal_alias", "S1"}, {"job_todo", "1;99999999999"}};
    EXPECT_EQ(Failure(job), "Value is greater than 65535 in: 1;99999999999 for job_todo in job for S1");
    RowMap tag{{"device_alias", "D1"}, {"signal_alias", "S1"}, {"job_todo", "1"}, {"tag_job_todo", "1;99999999999"}};
    EXPECT_EQ(Failure(tag), "Invalid character in: 1;99999999999 for tag_job_todo in signal S1");
}

TEST_F(ComplexJobsTest, RowsOfUnknownDevicesOrWithoutDeviceAliasAreIgnored) {
    // The request "3;x" would be an error on a known device. That it is ignored for D9 shows that
    // the device is looked up before the request is converted. The second row is valid except that
    // it names no device.
    RowMap rows[] = {{{"device_alias", "D9"}, {"job_todo", "3;x"}}, {{"signal_alias", "S1"}, {"job_todo", "1;1"}}};
    for (RowMap& row : rows) {
        const RowMap before = protocol_test::RowCopy(row);
        complex_->SignalAdd(row);
        // Skipping also means no write-back: "1;1" is not converted, and no "job_id" appears.
        EXPECT_EQ(row, before);
    }
    EXPECT_EQ(Json(Jobs(0, 0)), "[]");
}

TEST_F(ComplexTest, AnEnableThatFindsNoIntegerWaitsForTheNextJob) {
    // Unlike in kJobsSchema, "enable" has no default here, so a job created from a row without
    // that cell has no such member. The second row's 3 then has nowhere to go and is kept inside
    // Complex between calls, until a job with an integer "enable" is created. There it replaces
    // the row's own 0 and is used up, which leaves the fourth row its 0.
    auto complex = Make(R"({"properties": {"links": {"items": {"properties": {
        "channel_name": {"type": "string"},
        "devices": {"type": "array", "items": {"properties": {
            "device_alias": {"type": "string"},
            "jobs": {"type": "array", "items": {"properties": {
                "job_todo": {"type": "string"},
                "enable": {"type": "integer"},
                "tags": {"type": "array", "items": {"properties": {}}}
            }}}
        }}}
    }}}}})");
    RowMap device{{"channel_name", "A"}, {"device_alias", "D1"}};
    complex->DeviceAdd(device);
    RowMap rows[] = {
        {{"device_alias", "D1"}, {"job_todo", "1;1"}},                                          // no "enable" member
        {{"device_alias", "D1"}, {"job_todo", "1;1"}, {"tag_job_todo", "1"}, {"enable", "3"}},  // nothing to raise
        {{"device_alias", "D1"}, {"job_todo", "1;2"}, {"enable", "0"}},                         // takes the 3
        {{"device_alias", "D1"}, {"job_todo", "1;3"}, {"enable", "0"}},                         // nothing pending
    };
    for (RowMap& row : rows) {
        complex->SignalAdd(row);
    }
    // The tag appears as {} because the schema declares no properties for tags.
    EXPECT_EQ(Json(complex->DeviceArrayGet()[0]["devices"][0]["jobs"]),
              R"([{"job_todo":"01|00|01","tags":[{}]},{"job_todo":"01|00|02","enable":3,"tags":[]},)"
              R"({"job_todo":"01|00|03","enable":0,"tags":[]}])");
}

// The schema stores "job_todo" as the number 7, while a lookup compares the row's text with string
// members only. The second, identical row therefore finds no job and creates another with id 1.
// Channel names behave differently: a numeric one is matched by its text.
TEST_F(ComplexTest, AJobWhoseRequestIsNoStringNeverMatchesALaterRow) {
    auto complex = Make(R"({"properties": {"links": {"items": {"properties": {
        "channel_name": {"type": "string"},
        "devices": {"type": "array", "items": {"properties": {
            "device_alias": {"type": "string"},
            "jobs": {"type": "array", "items": {"properties": {
                "job_todo": {"type": "integer"},
                "job_id": {"type": "integer"},
                "tags": {"type": "array", "items": {"properties": {}}}
            }}}
        }}}
    }}}}})");
    RowMap device{{"channel_name", "A"}, {"device_alias", "D1"}};
    complex->DeviceAdd(device);
    RowMap rows[] = {{{"device_alias", "D1"}, {"job_todo", "7"}}, {{"device_alias", "D1"}, {"job_todo", "7"}}};
    for (RowMap& row : rows) {
        complex->SignalAdd(row);
    }
    EXPECT_EQ(Json(complex->DeviceArrayGet()[0]["devices"][0]["jobs"]),
              R"([{"job_todo":7,"job_id":0,"tags":[]},{"job_todo":7,"job_id":1,"tags":[]}])");
}

TEST_F(ComplexTest, JobsOfCopiedLinksAreFoundByTheirRequest) {
    auto source = Make(kJobsSchema);
    RowMap device{{"channel_name", "A"}, {"device_alias", "D1"}};
    source->DeviceAdd(device);
    RowMap jobs[] = {{{"device_alias", "D1"}, {"job_todo", "1;1"}}, {{"device_alias", "D1"}, {"job_todo", "1;2"}}};
    for (RowMap& row : jobs) {
        source->SignalAdd(row);
    }

    auto combined = Make(kJobsSchema);
    // The link is copied together with its device and both jobs, so the tag row below needs no
    // earlier SignalAdd on the combined document.
    combined->DeviceCopy(source->DeviceArrayGet()[0]);
    RowMap tag{{"device_alias", "D1"}, {"signal_alias", "S1"}, {"job_todo", "1;2"}, {"tag_job_todo", "5"}};
    combined->SignalAdd(tag);
    // JobFind is given no device alias and relies on the selection that SignalAdd left on D1. It
    // expects the converted request, not the list form, and returns the job's index: "1;2" is the
    // second job, so 1. A request that is not there gives -1.
    EXPECT_EQ(combined->JobFind("01|00|02", 3), 1);
    EXPECT_EQ(combined->JobFind("01|00|03", 3), -1);
    EXPECT_EQ(Json(combined->DeviceArrayGet()[0]["devices"][0]["jobs"][1]["tags"]),
              R"([{"tag_job_todo":"5","signal_alias":"S1"}])");
}

TEST_F(ComplexTest, MissingJobsAreSkippedButMissingTagsAndSignalsArraysAreReported) {
    // "jobs", "tags" and "signals" without an array type are not built, so the devices and
    // jobs lack the arrays that rows are placed in.
    auto jobless = Make(R"({"properties": {"links": {"items": {"properties": {
        "channel_name": {"type": "string"},
        "devices": {"type": "array", "items": {"properties": {
            "device_alias": {"type": "string"},
            "jobs": {"items": {"properties": {"job_todo": {}, "tags": {"items": {"properties": {}}}}}}
        }}}
    }}}}})");
    RowMap device{{"channel_name", "A"}, {"device_alias", "D1"}};
    jobless->DeviceAdd(device);
    // This row is used on both the jobless and the tagless document. Its request may arrive at the
    // second one typed or converted, since both forms lead to the same job text.
    RowMap job{{"device_alias", "D1"}, {"signal_alias", "S1"}, {"job_todo", "1;1"}, {"tag_job_todo", "1"}};
    jobless->SignalAdd(job);
    EXPECT_EQ(Links(*jobless), R"([{"channel_name":"A","devices":[{"device_alias":"D1"}]}])");
    // -2 means that the device has no "jobs" array at all, as opposed to -1 for a request not
    // found in it.
    EXPECT_EQ(jobless->JobFind("01|00|01", 3), -2);

    auto tagless = Make(R"({"properties": {"links": {"items": {"properties": {
        "channel_name": {"type": "string"},
        "devices": {"type": "array", "items": {"properties": {
            "device_alias": {"type": "string"},
            "jobs": {"type": "array", "items": {"properties": {"job_todo": {}, "tags": {"items": {"properties": {}}}}}}
        }}}
    }}}}})");
    tagless->DeviceAdd(device);
    RowMap untagged{{"device_alias", "D1"}, {"signal_alias", "S0"}, {"job_todo", "1;1"}};
    // A row without a tag needs no "tags" array and is accepted. The next row brings a tag that
    // has nowhere to go, and that is reported instead of dropped. The message quotes the converted
    // request.
    tagless->SignalAdd(untagged);
    try {
        tagless->SignalAdd(job);
        ADD_FAILURE() << "a tag without a tags array was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Job 01|00|01 of device D1 has no tags array for the tag of signal S1.");
    }

    // A device without its "signals" array is an error, whereas one without "jobs" is skipped
    // above.
    auto signalless = Make(R"({"properties": {"links": {"items": {"properties": {
        "channel_name": {"type": "string"},
        "devices": {"type": "array", "items": {"properties": {
            "device_alias": {"type": "string"},
            "signals": {"items": {"properties": {"signal_alias": {}}}}
        }}}
    }}}}})");
    signalless->DeviceAdd(device);
    RowMap signal{{"device_alias", "D1"}, {"signal_alias", "S1"}};
    try {
        signalless->SignalAdd(signal);
        ADD_FAILURE() << "a signal without a signals array was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Device D1 has no signals array for signal S1.");
    }
}

TEST_F(ComplexTest, SignalsContainerTakesEveryRowAsOneSignal) {
    auto complex = Make(R"({"properties": {"links": {"type": "array", "items": {"properties": {
        "channel_name": {"type": "string"},
        "devices": {"type": "array", "items": {"properties": {
            "device_alias": {"type": "string"},
            "signals": {"type": "array", "items": {"properties": {
                "signal_alias": {"type": "string"},
                "ioa": {"type": "integer"},
                "job_todo": {"type": "string"}
            }}}
        }}}
    }}}}})");
    // An ASSERT, because with the container "jobs" the rows below would be handled in another way
    // and each later failure would only mislead.
    ASSERT_EQ(complex->SignalContainerGet(), "signals");
    RowMap devices[] = {{{"channel_name", "A"}, {"device_alias", "D1"}},
                        {{"channel_name", "A"}, {"device_alias", "D2"}}};
    for (RowMap& row : devices) {
        complex->DeviceAdd(row);
    }
    // The first two rows are identical and must give two entries, since signals are not merged as
    // jobs are. "1;2" stays as typed although the column is called "job_todo". S2 has no "ioa"
    // because its row and the schema give none, and S3 vanishes with its unknown device D9.
    RowMap rows[] = {{{"device_alias", "D2"}, {"signal_alias", "S1"}, {"ioa", "10"}, {"job_todo", "1;2"}},
                     {{"device_alias", "D2"}, {"signal_alias", "S1"}, {"ioa", "10"}, {"job_todo", "1;2"}},
                     {{"device_alias", "D1"}, {"signal_alias", "S2"}},
                     {{"device_alias", "D9"}, {"signal_alias", "S3"}}};
    for (RowMap& row : rows) {
        const RowMap before = protocol_test::RowCopy(row);
        complex->SignalAdd(row);
        EXPECT_EQ(row, before);  // no conversion and no "job_id" for signals
    }
    EXPECT_EQ(Links(*complex), R"([{"channel_name":"A","devices":[)"
                               R"({"device_alias":"D1","signals":[{"signal_alias":"S2"}]},)"
                               R"({"device_alias":"D2","signals":[{"signal_alias":"S1","ioa":10,"job_todo":"1;2"},)"
                               R"({"signal_alias":"S1","ioa":10,"job_todo":"1;2"}]}]}])");
    // The path stops at the device level here, while a document with jobs is left at the jobs
    // level after DeviceAdd.
    EXPECT_EQ(complex->WorkingPathGet(), "/properties/links/items/properties/devices/items/properties");
}

}  // namespace
