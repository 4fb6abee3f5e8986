#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "protocol/Complex.h"

namespace {

// What PDUGenerate made of one request: the text afterwards, and the type and
// text of the exception it threw ("" when it threw none).
struct Outcome {
    std::string text;
    std::string failure;
    std::string message;
};

Outcome Convert(const std::string& request) {
    Outcome outcome{request, "", ""};
    try {
        Complex::PDUGenerate(outcome.text);
    } catch (const std::invalid_argument& e) {
        outcome.failure = "invalid_argument";
        outcome.message = e.what();
    } catch (const std::out_of_range& e) {
        outcome.failure = "out_of_range";
        outcome.message = e.what();
    }
    return outcome;
}

struct Case {
    const char* request;
    const char* result;   // the converted text, or the unchanged request on failure
    const char* failure;  // exception type, "" for none
    const char* message;
};

const Case kCases[] = {
    // Conversions: the first number is one byte, every later number two, high byte first.
    {"3;100;2", "03|00|64|00|02", "", ""},
    {"1;65535", "01|FF|FF", "", ""},
    {"16;0010", "10|00|0A", "", ""},
    {"255;65535", "FF|FF|FF", "", ""},
    {"01;0002", "01|00|02", "", ""},
    {"0;0;256", "00|00|00|01|00", "", ""},
    {"171;43981", "AB|AB|CD", "", ""},
    // Texts without ";" are no lists and stay as they are.
    {"7", "7", "", ""},
    {"ABC", "ABC", "", ""},
    {"", "", "", ""},
    {"03|00|64", "03|00|64", "", ""},
    // Empty elements fail in the decimal conversion itself.
    {"5;", "5;", "invalid_argument", "stoi"},
    {"3;", "3;", "invalid_argument", "stoi"},
    {";5", ";5", "invalid_argument", "stoi"},
    {"3;;1", "3;;1", "invalid_argument", "stoi"},
    {";", ";", "invalid_argument", "stoi"},
    // Only decimal digits: no sign, no blank, no hexadecimal.
    {"3;-1", "3;-1", "invalid_argument", "Invalid character in: "},
    {"3; 1", "3; 1", "invalid_argument", "Invalid character in: "},
    {"3;+1", "3;+1", "invalid_argument", "Invalid character in: "},
    {"3;0x10", "3;0x10", "invalid_argument", "Invalid character in: "},
    {"3;1a", "3;1a", "invalid_argument", "Invalid character in: "},
    // Limits: 255 for the first number, 65535 for the others, digits beyond 32 bits included.
    {"256;1", "256;1", "invalid_argument", "Value is greater than 255 in: "},
    {"1;65536", "1;65536", "invalid_argument", "Value is greater than 65535 in: "},
    {"1;2147483647", "1;2147483647", "invalid_argument", "Value is greater than 65535 in: "},
    {"1;2147483648", "1;2147483648", "invalid_argument", "Value is greater than 65535 in: "},
    // The 65535 check comes before the 255 check of the first number.
    {"70000;1", "70000;1", "invalid_argument", "Value is greater than 65535 in: "},
    // Elements go left to right: the first faulty one decides, later ones are never looked at.
    {"256;x", "256;x", "invalid_argument", "Value is greater than 255 in: "},
    {"3;1a;99999999999", "3;1a;99999999999", "invalid_argument", "Invalid character in: "},
    {"1;99999999999;x", "1;99999999999;x", "invalid_argument", "Value is greater than 65535 in: "},
    {"1;70000;", "1;70000;", "invalid_argument", "Value is greater than 65535 in: "},
    {"1;2;", "1;2;", "invalid_argument", "stoi"},
};

TEST(PDUGenerate, ConvertsOrRejectsEveryRequestOfTheTable) {
    for (const Case& c : kCases) {
        const Outcome outcome = Convert(c.request);
        EXPECT_EQ(outcome.text, c.result) << "request " << c.request;
        EXPECT_EQ(outcome.failure, c.failure) << "request " << c.request;
        EXPECT_EQ(outcome.message, c.message) << "request " << c.request;
    }
}

}  // namespace
