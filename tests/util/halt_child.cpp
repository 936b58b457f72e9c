// Runs one report through the default halt handler, so a test can check the
// exit status and what reaches standard error.
//   halt_child freemem          FreeMem on an empty reference
//   halt_child report CODE TEXT ReportError(CODE, TEXT)
//   halt_child quiet CODE TEXT  the same with reporting off
#include <util/ErrorReport.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "freemem") == 0) {
        util::Buffer block;
        util::FreeMem(block, 16);
        return 0;
    }
    if (argc >= 4) {
        util::ReportErrors = std::strcmp(argv[1], "quiet") != 0;
        util::ReportError(static_cast<std::uint16_t>(std::atoi(argv[2])), argv[3]);
        return 0;
    }
    return 100;
}
