#include "app/config.h"

#include "app/Version.h"

#include <boost/program_options.hpp>

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace po = boost::program_options;

po::variables_map Config::var_map_;

namespace {

po::options_description OptionsDescribe() {
    po::options_description options("Allowed options", po::options_description::m_default_line_length,
                                    po::options_description::m_default_line_length / 2);
    // One option a line, as the table reads.
    // clang-format off
    options.add_options()
        ("help,h", "show this help message")
        ("version,v", "show version")
        ("debug,d", po::value<int>()->default_value(6),
         "Set debugging level (Default: 3):\n"
         "0 [EMERG]   : System is unstable.\n"
         "1 [ALERT]   : Action must be taken immediately.\n"
         "2 [CRIT]    : Critical conditions.\n"
         "3 [ERR]     : Error conditions.\n"
         "4 [WARNING] : Warning conditions.\n"
         "5 [NOTICE]  : Normal, but significant conditions.\n"
         "6 [INFO]    : Information.\n"
         "7 [DEBUG]   : Debug messages.\n")
        ("time,t", po::value<int>()->default_value(1),
         "Taken time information (Default: 1):\n"
         "0 [NOTHING]  : Do not log times. \n"
         "1 [BASIC]    : Log overall time. \n"
         "2 [ADVANCED] : Log time by steps taken. \n")
        ("input,i", po::value<std::string>(), "Input excel file")
        ("output,o", po::value<std::string>()->default_value("etc"), "Output folder default override")
        ("schemas,s", po::value<std::string>()->default_value("schemas"), "Schemas path default override");
    // clang-format on
    return options;
}

// Options that --help does not list: checking a schema pack, writing a
// workbook template, going on after errors, the error list and the annotated
// workbook. They are matched by their whole names only, so that
// the abbreviations of the listed options stay as they were (--t is --time).
po::options_description HiddenOptionsDescribe() {
    po::options_description options("Hidden options");
    // One option a line, as the table reads.
    // clang-format off
    options.add_options()
        ("check-schemas", "check the schema pack and report every fault found")
        ("template", po::value<std::string>(), "write an empty workbook for the schema pack")
        ("keep-going,k", po::bool_switch(), "check everything instead of stopping at the first error")
        ("errors", po::value<std::string>(), "write every error of the run as JSON to this file")
        ("annotate", po::value<std::string>(), "write a copy of the workbook with every error marked on its cell");
    // clang-format on
    return options;
}

// Takes a hidden option, with its value attached after "=" or in the next
// argument, from the front of `args` into `taken`; leaves `args` as it is
// when it starts with anything else. Gives no option to the parser, which
// knows only the listed ones.
std::vector<po::option> HiddenOptionTake(const po::options_description& hidden, std::vector<std::string>& args,
                                         std::vector<po::option>& taken) {
    const std::string token = args.front();
    // A hidden short option stands alone ("-k"), a long one is named whole.
    const bool isShort = token.size() == 2 && token[0] == '-' && token[1] != '-';
    if (!isShort && token.rfind("--", 0) != 0) {
        return {};
    }
    const std::string::size_type equals = isShort ? std::string::npos : token.find('=');
    const std::string name =
        isShort ? token : token.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    // An empty name ("--" ending the options, "--=x") would match every
    // option without a short name; the parser treats those as it always did.
    const po::option_description* option = name.empty() ? nullptr : hidden.find_nothrow(name, false);
    if (option == nullptr) {
        return {};
    }
    po::option parsed(option->long_name(), {});
    parsed.original_tokens.push_back(token);
    args.erase(args.begin());
    const bool valued = option->semantic()->max_tokens() > 0;
    if (equals != std::string::npos && !valued) {
        throw po::invalid_command_line_syntax(po::invalid_command_line_syntax::extra_parameter, name, token,
                                              po::command_line_style::allow_long);
    }
    if (equals != std::string::npos) {
        parsed.value.push_back(token.substr(equals + 1));
    } else if (valued) {
        if (args.empty()) {
            throw po::invalid_command_line_syntax(po::invalid_command_line_syntax::missing_parameter, name, token,
                                                  po::command_line_style::allow_long);
        }
        parsed.value.push_back(args.front());
        parsed.original_tokens.push_back(args.front());
        args.erase(args.begin());
    }
    taken.push_back(parsed);
    return {};
}

}  // namespace

bool Config::Handle(int argc, char** argv) {
    const po::options_description options = OptionsDescribe();
    const po::options_description hidden = HiddenOptionsDescribe();
    // Handle is meant to run once; starting empty keeps a second call from
    // seeing the first one's values.
    var_map_.clear();
    try {
        po::parsed_options hiddenParsed(&hidden);
        po::store(po::command_line_parser(argc, argv)
                      .options(options)
                      .extra_style_parser([&hidden, &hiddenParsed](std::vector<std::string>& args) {
                          return HiddenOptionTake(hidden, args, hiddenParsed.options);
                      })
                      .run(),
                  var_map_);
        po::store(hiddenParsed, var_map_);
        po::notify(var_map_);
    } catch (const std::exception& failure) {
        std::cout << failure.what() << std::endl;
        return false;
    }
    if (FlagEnabled("help")) {
        std::cout << options << std::endl;
        std::exit(0);
    }
    if (FlagEnabled("version")) {
        VersionPrint();
        std::exit(0);
    }
    if (FlagEnabled("check-schemas") || FlagEnabled("template")) {
        return true;
    }
    // A run that converts nothing must not look like a success to a script.
    if (!FlagEnabled("input")) {
        std::cout << "the option '--input' is required but missing" << std::endl;
        return false;
    }
    return true;
}

template <typename T>
T Config::Get(const std::string& name) {
    if (!FlagEnabled(name)) {
        throw std::runtime_error("Could not find configuration variable: " + name);
    }
    try {
        return var_map_[name].as<T>();
    } catch (const boost::bad_any_cast&) {
        throw std::runtime_error("Failed to get variable: " + name);
    }
}

template int Config::Get<int>(const std::string& name);
template bool Config::Get<bool>(const std::string& name);
template std::string Config::Get<std::string>(const std::string& name);

bool Config::FlagEnabled(const std::string& name) {
    return var_map_.count(name) > 0;
}

bool Config::FlagGiven(const std::string& name) {
    return FlagEnabled(name) && !var_map_[name].defaulted();
}

std::vector<std::string> Config::OptionSpellingsGet() {
    po::options_description options = OptionsDescribe();
    options.add(HiddenOptionsDescribe());
    std::vector<std::string> spellings;
    for (const auto& option : options.options()) {
        const std::string shortForm = option->canonical_display_name(po::command_line_style::allow_dash_for_short);
        if (shortForm.size() == 2 && shortForm[0] == '-') {
            spellings.push_back(shortForm);
        }
        spellings.push_back("--" + option->long_name());
    }
    return spellings;
}

void Config::VersionPrint() {
    std::cout << "Version: " << kProgramName << " v" << kVersionMajor << "." << kVersionMinor << "." << kVersionPatch
              << std::endl;
}
