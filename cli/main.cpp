#include "CompareCommand.h"

#include <platform/Console.h>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The arguments as bytes (UTF-8 where the system hands out UTF-16),
    // in an argv of their own for the option parser.
    std::vector<std::string> args = platform::commandLineArguments(argc, argv);
    std::vector<char*> pointers;
    pointers.reserve(args.size() + 1);
    for (std::string& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    platform::useUtf8Console();
    return cli::runCompare(static_cast<int>(args.size()), pointers.data(), stdout, stderr, {},
                           cli::Listings::LeftToExit);
}
