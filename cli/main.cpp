#include "CompareCommand.h"

int main(int argc, char** argv)
{
    return cli::runCompare(argc, argv, stdout, stderr, {}, cli::Listings::LeftToExit);
}
