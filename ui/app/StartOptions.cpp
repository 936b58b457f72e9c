/*
 * Reads the command line in two separate passes. The first answers help and version requests and
 * tells the caller to exit; the second turns up to two folder arguments into patterns, or stops
 * with an error text. Both treat "--" as the end of the options.
 */
#include "StartOptions.h"

#include <platform/FileSystem.h>
#include <platform/UserFolders.h>

#include <ZelvaranVersion.h>

#include <string_view>

namespace ui {

namespace {

constexpr const char* kHelp =
    "Usage: zelvaran [OPTION]... [QT-OPTION]... [FOLDER1 [FOLDER2]]\n"
    "\n"
    "Opens the Zelvaran window, which compares two folders and brings them up\n"
    "to date. Qt's own options (such as -platform or -style) are passed on.\n"
    "FOLDER1 and FOLDER2 go into the two folder fields in place of the newest\n"
    "entries of their histories: a folder is compared with the mask \"*.*\", a\n"
    "pattern such as ~/Data/*.txt is taken as it is, and a folder that does not\n"
    "exist stays in its field as given, for the status bar to name.\n"
    "\n"
    "Options:\n"
    "  -h, --help      show this text and exit\n"
    "  -V, --version   show the version and exit\n"
    "\n"
    "The command-line compare is zelvaran-compare (see zelvaran-compare --help).\n";

enum class Info { None, Help, Version };

// A long option may be shortened to any unique start of its name, as
// getopt_long allows ("--vers").
Info infoOption(std::string_view arg)
{
    if (arg == "-h")
        return Info::Help;
    if (arg == "-V")
        return Info::Version;
    // The size test keeps a bare "--" out: its empty name would count as a start of "help".
    if (arg.size() < 3 || arg.substr(0, 2) != "--")
        return Info::None;
    const std::string_view name = arg.substr(2);
    // The typed name must be a start of the full one, so "--he" matches and "--helpful" does not.
    // The two names differ in their first letter, so the order of the tests does not matter.
    if (std::string_view("help").starts_with(name))
        return Info::Help;
    if (std::string_view("version").starts_with(name))
        return Info::Version;
    return Info::None;
}

} // namespace

// The first match wins: "-V -h" prints only the version. Arguments that are neither are passed
// over without complaint.
std::optional<int> answerInfoOptions(int argc, char** argv, std::FILE* out)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        switch (infoOption(arg)) {
        case Info::Help:
            std::fputs(kHelp, out);
            return 0;
        case Info::Version:
            std::fputs("zelvaran (Zelvaran) " ZELVARAN_VERSION "\n", out);
            return 0;
        case Info::None:
            break;
        }
    }
    return std::nullopt;
}

std::string startPattern(const std::string& arg, const std::string& workingFolder)
{
    // A quoted '~/Data/*.txt' reaches us unexpanded; it names the home
    // folder, as in the fields.
    std::string path = platform::expandHome(arg);
    if (!path.empty() && path.front() != '/')
        path = workingFolder + (workingFolder.ends_with('/') ? "" : "/") + path;
    if (platform::isFolder(path))
        return path + (path.ends_with('/') ? "*.*" : "/*.*");
    // A folder that does not exist keeps the text as given, which the
    // field shows and the status bar names.
    if (!platform::missingFolder(path, {}).empty())
        return arg;
    return path;
}

// On an error, patterns read earlier stay in the result, so the caller has to look at error first.
StartFolders startFolders(int argc, char** argv, const std::string& workingFolder)
{
    StartFolders result;
    int given = 0;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
            continue;
        }
        // A lone "-" is not an option and goes on as a folder argument.
        if (options && arg.size() > 1 && arg.front() == '-') {
            result.error = "unrecognized option '" + arg + "'";
            return result;
        }
        // Checked before the write below, so the index into the two patterns stays at 0 or 1.
        if (given == 2) {
            result.error = "more than two folders given";
            return result;
        }
        // An empty argument leaves its field to the history.
        if (arg.empty()) {
            // Still counted, so that "" followed by /tmp puts /tmp in the second field.
            ++given;
            continue;
        }
        result.patterns[static_cast<std::size_t>(given++)] = startPattern(arg, workingFolder);
    }
    return result;
}

} // namespace ui
