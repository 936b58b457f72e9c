#include "Arguments.h"

#include <platform/UserFolders.h>

#include <filesystem>
#include <getopt.h>
#include <string_view>

namespace cli {

namespace {

enum OptionId : int { OptHelp = 'h', OptVersion = 'V', OptJson = 256, OptFormat, OptDosNames };

struct OptionSpec {
    const char* name;
    int hasArg; // no_argument or required_argument
    int id;     // a printable id is also the short option
    const char* valueName;
    const char* help; // lines after the first are indented under it
};

constexpr OptionSpec kOptions[] = {
    {"json", no_argument, OptJson, nullptr, "print one JSON object (the same as --format=json)"},
    {"format", required_argument, OptFormat, "FORMAT", "text (the default) or json"},
    {"dos-names", no_argument, OptDosNames, nullptr,
     "list files under their DOS 8.3 names (files without one\nare listed under their long names)"},
    {"help", no_argument, OptHelp, nullptr, "show this text and exit"},
    {"version", no_argument, OptVersion, nullptr, "show the version and exit"},
};

bool isShort(int id) { return id < 128; }

std::string spelling(const OptionSpec& o)
{
    std::string s = isShort(o.id) ? std::string{'-', static_cast<char>(o.id), ',', ' '} : std::string("    ");
    s += "--";
    s += o.name;
    if (o.hasArg == required_argument) {
        s += '=';
        s += o.valueName;
    }
    return s;
}

std::string quoted(std::string_view text)
{
    std::string q = "'";
    q += text;
    q += '\'';
    return q;
}

// Says what is wrong with a long option that getopt_long refused.
std::string longOptionError(std::string_view element)
{
    const std::size_t eq = element.find('=');
    const std::string_view name = element.substr(2, eq == std::string_view::npos ? eq : eq - 2);
    const OptionSpec* found = nullptr;
    std::string candidates;
    int matches = 0;
    for (const OptionSpec& o : kOptions) {
        const std::string_view n = o.name;
        if (n == name) {
            found = &o;
            matches = 1;
            break;
        }
        if (n.substr(0, name.size()) == name) {
            found = &o;
            ++matches;
            candidates += candidates.empty() ? "--" : ", --";
            candidates += n;
        }
    }
    const std::string shown = quoted(element.substr(0, eq));
    if (matches == 0)
        return "unknown option " + shown;
    if (matches > 1)
        return "option " + shown + " is ambiguous (" + candidates + ")";
    if (found->hasArg == no_argument && eq != std::string_view::npos)
        return "option " + quoted(std::string("--") + found->name) + " takes no value";
    return "option " + quoted(std::string("--") + found->name) + " needs a value";
}

std::string shortOptionError(int c, int optopt)
{
    const std::string shown = quoted(std::string{'-', static_cast<char>(optopt)});
    if (c == ':')
        return "option " + shown + " needs a value";
    return "unknown option " + shown + " (a pattern that starts with \"-\" goes after \"--\")";
}

// One entry of the help text: the spelling, then the help in its column.
std::string helpEntry(const std::string& spelled, std::string_view help)
{
    constexpr std::size_t kColumn = 26;
    std::string line = "  " + spelled;
    line.append(line.size() < kColumn ? kColumn - line.size() : 1, ' ');
    for (const char ch : help) {
        line += ch;
        if (ch == '\n')
            line.append(kColumn, ' ');
    }
    return line + '\n';
}

} // namespace

std::string optionsHelp()
{
    std::string out = "Options:\n";
    for (const OptionSpec& o : kOptions)
        out += helpEntry(spelling(o), o.help);
    return out + helpEntry("--", "end of options (for patterns that start with \"-\")");
}

std::string resolvePattern(const std::string& arg)
{
    std::string pattern = platform::expandHome(arg);
    std::error_code ec;
    if (!pattern.empty() && std::filesystem::is_directory(std::filesystem::path(pattern), ec))
        pattern += pattern.back() == '/' ? "*.*" : "/*.*";
    return pattern;
}

Arguments parseArguments(int argc, char** argv)
{
    std::vector<option> longOptions;
    std::string shortOptions = ":"; // report a missing value as ':'
    for (const OptionSpec& o : kOptions) {
        longOptions.push_back({o.name, o.hasArg, nullptr, o.id});
        if (isShort(o.id)) {
            shortOptions += static_cast<char>(o.id);
            if (o.hasArg == required_argument)
                shortOptions += ':';
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    Arguments args;
    auto fail = [&](std::string message) {
        args.action = Arguments::Action::Error;
        args.error = std::move(message);
        return args;
    };
    opterr = 0;
    optind = 0; // a full restart of getopt's scan
    for (;;) {
        const int c = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
        if (c == -1)
            break;
        switch (c) {
        case OptHelp: args.action = Arguments::Action::Help; return args;
        case OptVersion: args.action = Arguments::Action::Version; return args;
        case OptJson: args.json = true; break;
        case OptDosNames: args.dosNames = true; break;
        case OptFormat: {
            const std::string_view value = optarg;
            if (value != "json" && value != "text")
                return fail("unknown format " + quoted(value) + " (use text or json)");
            args.json = value == "json";
            break;
        }
        default: {
            // getopt_long has stepped past a refused long option; a refused
            // short one is named by optopt.
            const char* element = optind > 0 && optind <= argc ? argv[optind - 1] : "";
            if (std::string_view(element).substr(0, 2) == "--")
                return fail(longOptionError(element));
            return fail(shortOptionError(c, optopt));
        }
        }
    }
    for (int i = optind; i < argc; ++i)
        args.patterns.push_back(resolvePattern(argv[i]));
    if (args.patterns.size() != 2)
        return fail("expected two patterns, got " + std::to_string(args.patterns.size()));
    return args;
}

} // namespace cli
