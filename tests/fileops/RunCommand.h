#pragma once
// The three file commands run on the stand-in window's selection as one
// choice, and the text of a box that names files under a heading.

#include "StandInHost.h"

#include <fileops/FileCommands.h>

#include <string>
#include <vector>

namespace fixture {

enum Command { Copy, Move, Remove };

// Runs the command; a removal from both folders is answered Yes.
inline void runCommand(Command c, StandInHost& h)
{
    switch (c) {
    case Copy: fileops::copySelection(h); break;
    case Move: fileops::moveSelection(h); break;
    case Remove:
        h.answers.push_back(true); // "Delete files from BOTH Folders?"
        fileops::removeSelection(h);
        break;
    }
}

inline std::string box(const std::string& heading, const std::vector<std::string>& names)
{
    std::string s = heading;
    for (const std::string& n : names)
        s += "\n" + n;
    return s;
}

} // namespace fixture
