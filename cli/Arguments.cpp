/*
 * Turns argc and argv into an Arguments value: the options, the patterns and the run, or an Error
 * action with a message. One table, kOptions, drives both the getopt_long setup and the help text,
 * and an option found in it writes its field through a member pointer or an apply function. The
 * first problem ends the parse, and its message travels in the result instead of being printed.
 * Rules that join several options are checked after the loop, when the order they were given in no
 * longer matters. getopt_long keeps its state in globals, so two parses must not run at once.
 */
#include "Arguments.h"

#include <platform/FileSystem.h>
#include <platform/UserFolders.h>

#include <getopt.h>
#include <string_view>

namespace cli {

namespace {

// One option.  Adding an option is one entry of kOptions (and its field in
// Arguments): a flag sets a bool, values appends each value given (the option
// may be repeated), apply handles anything else and returns what is wrong
// with the value, or "" when it is fine.
struct OptionSpec {
    // The table names these fields in designated initializers, which C++ accepts only in
    // declaration order, so moving a field here means reordering the entries too.
    const char* name;
    char shortName = 0;              // 0: long form only
    // Decides between required_argument and no_argument for getopt_long, and so whether optarg may
    // be read.
    const char* valueName = nullptr; // nullptr: the option takes no value
    const char* help = "";           // lines after the first are indented under it
    bool Arguments::*flag = nullptr;
    std::vector<std::string> Arguments::*values = nullptr;
    std::string (*apply)(Arguments&, std::string_view value) = nullptr;
};

std::string inQuotes(std::string_view text)
{
    // Built by appending because std::string has no operator+ for a string_view before C++26.
    std::string q = "'";
    q += text;
    q += '\'';
    return q;
}

std::string setFormat(Arguments& a, std::string_view value)
{
    // Checked before json is written, so a refused value leaves the field alone. Options apply in
    // the order given: --format=text after --json turns json off again.
    if (value != "json" && value != "text")
        return "unknown format " + inQuotes(value) + " (use text or json)";
    a.json = value == "json";
    return {};
}

// --update=1to2 and the like: the run and its direction.
std::string setRun(Arguments& a, Arguments::Run run, const char* option, std::string_view value)
{
    // Refuses a repeat of the same option as well, since any earlier run has already moved a.run
    // away from None.
    if (a.run != Arguments::Run::None)
        return "only one of --update, --mirror and --two-way may be given";
    a.run = run;
    a.runOption = option;
    // A two-way run has no direction. Its value arrives as "" and would fail the check below, so
    // it leaves here with a.from untouched.
    if (run == Arguments::Run::TwoWay)
        return {};
    if (value != "1to2" && value != "2to1")
        return "unknown direction " + inQuotes(value) + " for --" + option + " (use 1to2 or 2to1)";
    // The side named first is the source: 1to2 gives Side::One, 2to1 gives Side::Two.
    a.from = value == "1to2" ? engine::Side::One : engine::Side::Two;
    return {};
}

std::string setUpdate(Arguments& a, std::string_view value)
{
    return setRun(a, Arguments::Run::Update, "update", value);
}

std::string setMirror(Arguments& a, std::string_view value)
{
    return setRun(a, Arguments::Run::Mirror, "mirror", value);
}

std::string setTwoWay(Arguments& a, std::string_view value)
{
    return setRun(a, Arguments::Run::TwoWay, "two-way", value);
}

std::string setRemove(Arguments& a, std::string_view value)
{
    constexpr std::string_view kModes[] = {"trash", "delete", "wipe"};
    for (std::size_t i = 0; i < std::size(kModes); ++i)
        if (value == kModes[i]) {
            // The mode is the position in kModes plus one: trash is 1, delete 2, wipe 3.
            // Reordering the list changes the stored numbers, and parseArguments compares
            // removeMode with 1.
            a.removeMode = static_cast<int>(i) + 1;
            return {};
        }
    return "unknown removal " + inQuotes(value) + " (use trash, delete or wipe)";
}

// Needs an apply function because a flag entry can only set a bool to true, and this option clears
// one.
std::string noKeep(Arguments& a, std::string_view)
{
    a.keepReplaced = false;
    return {};
}

std::string askHelp(Arguments& a, std::string_view)
{
    // Any action other than Compare makes parseArguments return right after this option.
    a.action = Arguments::Action::Help;
    return {};
}

std::string askVersion(Arguments& a, std::string_view)
{
    a.action = Arguments::Action::Version;
    return {};
}

// clang-format off
const OptionSpec kOptions[] = {
    {.name = "json", .help = "print one JSON object (the same as --format=json)", .flag = &Arguments::json},
    {.name = "format", .valueName = "FORMAT", .help = "text (the default) or json", .apply = setFormat},
    {.name = "dos-names", .help = "list files under their DOS 8.3 names (files without\n"
                                  "one are listed under their long names)", .flag = &Arguments::dosNames},
    {.name = "subfolders", .shortName = 'r', .help = "also compare the files of every folder below, at any\n"
                                                   "depth; names are paths relative to the pattern's\n"
                                                   "folder (links to folders are not followed)",
     .flag = &Arguments::subfolders},
    {.name = "exclude", .valueName = "MASK", .help = "leave out files whose names match MASK, and with\n"
                                                     "--subfolders also folders (not entered); MASK may\n"
                                                     "list masks separated by \";\"; may be repeated",
     .values = &Arguments::exclude},
    {.name = "ignore-hour-shift", .help = "also count files modified 1 hour apart (give or\n"
                                          "take 2 seconds) as identical: a clock change, or a\n"
                                          "card written in another time zone",
     .flag = &Arguments::ignoreHourShift},
    {.name = "no-memory", .help = "neither read nor update the memory of matched files\n"
                                  "(the pairs found identical, kept per pair of folders\n"
                                  "and options as the window keeps it)",
     .flag = &Arguments::noMemory},
    {.name = "case-sensitive", .help = "pair names only when equal byte for byte (by default\n"
                                       "letter case is ignored)", .flag = &Arguments::caseSensitive},
    {.name = "compare-contents", .help = "also compare every identical pair byte for byte;\n"
                                         "pairs whose contents differ are flagged",
     .flag = &Arguments::compareContents},
    {.name = "stat", .help = "print only the counts and byte totals", .flag = &Arguments::stat},
    {.name = "names", .help = "print only the names of the files that differ, one\n"
                              "a line, without headings", .flag = &Arguments::names},
    {.name = "null", .shortName = '0', .help = "the same as --names, each name ended by a NUL byte",
     .flag = &Arguments::nulNames},
    {.name = "update", .valueName = "DIR", .help = "copy the files only in one folder and those newer\n"
                                                  "there to the other; DIR is 1to2 or 2to1",
     .apply = setUpdate},
    {.name = "mirror", .valueName = "DIR", .help = "make the target hold what the source holds: update,\n"
                                                  "replace files newer in the target, remove files\n"
                                                  "only in the target; DIR is 1to2 or 2to1",
     .apply = setMirror},
    {.name = "two-way", .help = "copy files only in one folder to the other, and each\n"
                                "newer file over its older copy", .apply = setTwoWay},
    {.name = "dry-run", .shortName = 'n', .help = "print what the run would do, one line a file, and\n"
                                                  "change nothing", .flag = &Arguments::dryRun},
    {.name = "remove", .valueName = "HOW", .help = "how a run removes files: trash (the default),\n"
                                                  "delete (for good) or wipe",
     .apply = setRemove},
    {.name = "no-keep-replaced", .help = "do not keep the older version of a replaced file\n"
                                         "in the trash", .apply = noKeep},
    {.name = "verify", .help = "read every copy back from the disk and compare it\n"
                               "with its source before it takes its name",
     .flag = &Arguments::verify},
    {.name = "quiet", .shortName = 'q', .help = "print nothing but errors during a run",
     .flag = &Arguments::quiet},
    {.name = "help", .shortName = 'h', .help = "show this text and exit", .apply = askHelp},
    {.name = "version", .shortName = 'V', .help = "show the version and exit", .apply = askVersion},
};
// clang-format on

// getopt_long's return value for kOptions[i]: its short letter, or a number
// past every character.
int optionId(std::size_t i)
{
    // For example, --subfolders gives 'r', while --json at index 0 gives 256 and --format at index
    // 1 gives 257. The ids must stay distinct, as parseArguments finds the option again by this
    // number alone.
    return kOptions[i].shortName ? kOptions[i].shortName : 256 + static_cast<int>(i);
}

std::string spelling(const OptionSpec& o)
{
    // Options without a letter get four spaces, the width of "-r, ", so that the long names line
    // up.
    std::string s = o.shortName ? std::string{'-', o.shortName, ',', ' '} : std::string("    ");
    s += "--";
    s += o.name;
    if (o.valueName) {
        s += '=';
        s += o.valueName;
    }
    return s;
}

// Says what is wrong with a long option that getopt_long refused.
std::string longOptionError(std::string_view element)
{
    const std::size_t eq = element.find('=');
    // Skips the two dashes and stops before "=". In "--dry-run=1" eq is 9, so seven characters are
    // taken and the name is "dry-run". Without "=", npos takes the whole rest.
    const std::string_view name = element.substr(2, eq == std::string_view::npos ? eq : eq - 2);
    const OptionSpec* found = nullptr;
    std::string candidates;
    int matches = 0;
    for (const OptionSpec& o : kOptions) {
        const std::string_view n = o.name;
        // An exact name wins over abbreviations, so matches goes back to 1 whatever prefixes were
        // counted before it.
        if (n == name) {
            found = &o;
            matches = 1;
            break;
        }
        // getopt_long accepts unique abbreviations, so prefixes are counted the same way here.
        // "--no" fits --no-memory and --no-keep-replaced, which makes two matches and an ambiguity
        // message listing both.
        if (n.substr(0, name.size()) == name) {
            found = &o;
            ++matches;
            candidates += candidates.empty() ? "--" : ", --";
            candidates += n;
        }
    }
    // Only the part before "=" is quoted. When there is no "=", eq is npos and the whole element
    // is shown.
    const std::string shown = inQuotes(element.substr(0, eq));
    if (matches == 0)
        return "unknown option " + shown;
    if (matches > 1)
        return "option " + shown + " is ambiguous (" + candidates + ")";
    // Reached with exactly one match, so found is set. It is named in full even if the user
    // abbreviated it: "--js=1" is reported as '--json'.
    if (!found->valueName && eq != std::string_view::npos)
        return "option " + inQuotes(std::string("--") + found->name) + " takes no value";
    return "option " + inQuotes(std::string("--") + found->name) + " needs a value";
}

// Says what is wrong with a short option; a run of letters such as "-d/x" is
// named whole, as the user may have meant it as a pattern.
std::string shortOptionError(int c, int optopt, int argc, char** argv)
{
    const std::string shown = inQuotes(std::string{'-', static_cast<char>(optopt)});
    if (c == ':')
        return "option " + shown + " needs a value";
    std::string where;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Whatever follows "--" is a pattern, so a letter found there is not the refused option.
        if (a == "--")
            break;
        // Looks for a single-dash element longer than one letter. For "-d/x" with 'd' refused, the
        // message says '-d' in '-d/x'; for a plain "-d" the addition would only repeat the option.
        if (a.size() > 2 && a[0] == '-' && a[1] != '-' && a.find(static_cast<char>(optopt)) != a.npos) {
            where = " in " + inQuotes(a);
            break;
        }
    }
    return "unknown option " + shown + where + " (a pattern that starts with \"-\" goes after \"--\")";
}

// One entry of the help text: the spelling, then the help in its column.
std::string helpEntry(const std::string& spelled, std::string_view help)
{
    constexpr std::size_t kColumn = 26;
    std::string line = "  " + spelled;
    // Pads to column 26: "  -r, --subfolders" is 18 characters and gets 8 spaces. A spelling that
    // reaches the column still gets one space, which also keeps the subtraction from wrapping
    // below zero.
    line.append(line.size() < kColumn ? kColumn - line.size() : 1, ' ');
    for (const char ch : help) {
        line += ch;
        // Continuation lines are indented to the same column, so help texts in the table carry
        // bare newlines.
        if (ch == '\n')
            line.append(kColumn, ' ');
    }
    return line + '\n';
}

} // namespace

// Entries appear in table order. The "--" line is added by hand because getopt_long handles that
// marker itself and it has no entry in kOptions.
std::string optionsHelp()
{
    std::string out = "Options:\n";
    for (const OptionSpec& o : kOptions)
        out += helpEntry(spelling(o), o.help);
    return out + helpEntry("--", "end of options (for patterns that start with \"-\")");
}

std::string resolvePattern(const std::string& arg)
{
    std::string pattern = platform::expandHome(platform::corePath(arg));
    if (!pattern.empty() && platform::isFolder(pattern))
        pattern += pattern.back() == '/' ? "*.*" : "/*.*";
    return pattern;
}

Arguments parseArguments(int argc, char** argv)
{
    std::vector<option> longOptions;
    std::string shortOptions = ":"; // report a missing value as ':'
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
        const OptionSpec& o = kOptions[i];
        // The null flag pointer makes getopt_long return the id instead of storing it. The names
        // point into kOptions, which outlives the vector.
        longOptions.push_back({o.name, o.valueName ? required_argument : no_argument, nullptr, optionId(i)});
        // With the present table the string becomes ":r0nqhV". A letter whose option takes a value
        // would be followed by ':'.
        if (o.shortName) {
            shortOptions += o.shortName;
            if (o.valueName)
                shortOptions += ':';
        }
    }
    // getopt_long finds the end of the array by this all-zero entry.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    Arguments args;
    // Returns a copy of args, so a failed result still holds the options read before the error.
    auto fail = [&](std::string message) {
        args.action = Arguments::Action::Error;
        args.error = std::move(message);
        return args;
    };
    // Stops getopt_long from writing its own messages to stderr; the wording comes from the
    // functions above.
    opterr = 0;
    optind = 0; // a full restart of getopt's scan
    for (;;) {
        const int c = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
        if (c == -1)
            break;
        const OptionSpec* o = nullptr;
        // The error returns '?' and ':' match no id, because no option uses them as its letter, so
        // o stays null for them. Giving an option either letter would hide errors.
        for (std::size_t i = 0; i < std::size(kOptions) && !o; ++i)
            if (optionId(i) == c)
                o = &kOptions[i];
        if (!o) {
            // getopt_long has stepped past a refused long option; a refused
            // short one is named by optopt.
            const char* element = optind > 0 && optind <= argc ? argv[optind - 1] : "";
            if (std::string_view(element).substr(0, 2) == "--")
                return fail(longOptionError(element));
            return fail(shortOptionError(c, optopt, argc, argv));
        }
        // optarg is read only for options that take a value; it may be null otherwise, and a
        // string_view must not be built from null.
        const std::string_view value = o->valueName ? optarg : "";
        if (o->flag)
            args.*(o->flag) = true;
        if (o->values)
            (args.*(o->values)).emplace_back(value);
        if (o->apply)
            if (std::string error = o->apply(args, value); !error.empty())
                return fail(std::move(error));
        if (args.action != Arguments::Action::Compare)
            return args; // --help or --version: the rest is not read
    }
    for (int i = optind; i < argc; ++i) {
        // given and patterns run in parallel: the same index holds the argument before and after
        // home expansion and the added "*.*".
        args.given.push_back(platform::corePath(argv[i]));
        args.patterns.push_back(resolvePattern(argv[i]));
    }
    if (args.patterns.size() != 2)
        return fail("expected two patterns, got " + std::to_string(args.patterns.size()));
    // Done before the checks below, so --null falls under the same exclusions as --names and is
    // reported under that name.
    if (args.nulNames)
        args.names = true;
    if (args.stat && args.names)
        return fail("--stat and --names exclude each other");
    if (args.json && args.names)
        return fail("--json and --names exclude each other");
    const bool running = args.run != Arguments::Run::None;
    if (running && (args.stat || args.names))
        return fail(std::string(args.stat ? "--stat" : "--names") + " is for the comparison, not for --"
                    + args.runOption);
    if (!running) {
        // The first letter picks the field: 'd' for dryRun, 'q' for quiet, anything else for
        // verify. A name added to this list needs its own case, or it would test verify.
        for (const char* option : {"dry-run", "quiet", "verify"}) {
            const bool given = option[0] == 'd' ? args.dryRun : option[0] == 'q' ? args.quiet : args.verify;
            if (given)
                return fail(std::string("--") + option + " needs --update, --mirror or --two-way");
        }
        // A plain comparison passes only while keepReplaced is true and removeMode is 1, so the
        // defaults in Arguments must match. If both were changed, --no-keep-replaced is the one
        // named.
        if (!args.keepReplaced || args.removeMode != 1)
            return fail(std::string(args.keepReplaced ? "--remove" : "--no-keep-replaced")
                        + " needs --update, --mirror or --two-way");
    }
    return args;
}

} // namespace cli
