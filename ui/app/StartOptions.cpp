#include "StartOptions.h"

#include <ZelvaranVersion.h>

#include <string_view>

namespace ui {

namespace {

constexpr const char* kHelp = "Usage: zelvaran [OPTION]... [QT-OPTION]...\n"
                              "\n"
                              "Opens the Zelvaran window, which compares two folders and brings them up\n"
                              "to date. Qt's own options (such as -platform or -style) are passed on.\n"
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
    if (arg.size() < 3 || arg.substr(0, 2) != "--")
        return Info::None;
    const std::string_view name = arg.substr(2);
    if (std::string_view("help").starts_with(name))
        return Info::Help;
    if (std::string_view("version").starts_with(name))
        return Info::Version;
    return Info::None;
}

} // namespace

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

} // namespace ui
