#pragma once

#include <boost/program_options/variables_map.hpp>

#include <string>
#include <vector>

/// The command line: parses it into a process-wide store of option values,
/// answers help and version, and hands out typed values.
class Config {
public:
    Config() = delete;

    /// Parses and checks the command line; true when the run may go on. A parse
    /// failure prints the library's message and gives false, and so does a
    /// missing "--input" after printing that it is missing; "--check-schemas"
    /// and "--template", which --help does not list, need no input. Ends the
    /// process with status 0 after printing the help or the version.
    static bool Handle(int argc, char** argv);
    /// The value stored under the long option `name` (T is int, bool or std::string);
    /// throws std::runtime_error when there is none or it has another type.
    template <typename T>
    static T Get(const std::string& name);
    /// Whether a value (given or defaulted) is stored under `name`.
    static bool FlagEnabled(const std::string& name);
    /// Whether the command line itself gave `name` (its default does not count).
    static bool FlagGiven(const std::string& name);
    /// Every spelling of every option the program accepts, listed by --help
    /// or not: the short form ("-h") where there is one, then the long one
    /// ("--help"), in declaration order.
    static std::vector<std::string> OptionSpellingsGet();
    /// Prints "Version: tarvel-excel-utility v1.6.2" and a line end.
    static void VersionPrint();

private:
    static boost::program_options::variables_map var_map_;
};
