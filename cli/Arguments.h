#pragma once
// The command line of zelvaran-compare: GNU-style options read with
// getopt_long from one table, and the two patterns as the compare reads them.

#include <engine/FileEntry.h>

#include <string>
#include <vector>

namespace cli {

// What the command line asks for.  Each option sets its field through its
// entry in the option table of Arguments.cpp.
struct Arguments {
    enum class Action { Compare, Help, Version, Error };
    Action action = Action::Compare;
    bool json = false;
    bool dosNames = false;
    bool subfolders = false;
    bool ignoreHourShift = false;
    bool noMemory = false; // --no-memory: the memory of matched files is neither read nor written
    bool caseSensitive = false;
    bool compareContents = false;
    // Report forms of the comparison: counts and totals only, or the names
    // of the files that differ, one a line (NUL-ended with nulNames).
    bool stat = false;
    bool names = false;
    bool nulNames = false;

    // A run that acts on the comparison, and from which folder.
    enum class Run { None, Update, Mirror, TwoWay };
    Run run = Run::None;
    engine::Side from = engine::Side::One;
    bool dryRun = false;
    bool quiet = false;
    bool verify = false;
    bool keepReplaced = true;
    int removeMode = 1; // engine::DeleteModes: 1 trash, 2 delete, 3 wipe
    std::string runOption; // the option that chose the run, for messages
    std::vector<std::string> exclude; // each value of --exclude, as given
    std::vector<std::string> patterns; // resolved by resolvePattern
    std::vector<std::string> given;    // the same as the command line gives them
    std::string error;                 // what was wrong, for Action::Error
};

// Reads argv (which getopt_long may reorder).  Options and patterns may come in
// any order; "--" ends the options.
Arguments parseArguments(int argc, char** argv);

// A pattern as given on the command line: "~" and "~/..." at its start name
// the home folder, and an argument that names an existing folder stands for
// that folder with the mask "*.*".
std::string resolvePattern(const std::string& arg);

// The "Options:" part of the help text, one entry per option of the table.
std::string optionsHelp();

} // namespace cli
