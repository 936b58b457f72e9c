#include "CompareCommand.h"

int main(int argc, char** argv)
{
    // The listings are left to the end of the process, not freed.
    return cli::runCompare(argc, argv, stdout, stderr, true);
}
