// A child process for the kill test: it writes a new temporary copy into
// the folder it is given, says the copy's name on standard output, and is
// then killed at once, with the copy still open.

#include <platform/HeldFolder.h>
#include <platform/TemporaryFiles.h>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    platform::Folder folder;
    if (platform::Folder::open(argv[1], folder) != 0)
        return 3;
    platform::File copy;
    std::string name;
    if (platform::createTemporaryCopy(folder, copy, name) != 0 || copy.writeAll("half a copy", 11) != 0)
        return 4;
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
#ifdef _WIN32
    ::TerminateProcess(::GetCurrentProcess(), 9);
#else
    ::kill(::getpid(), SIGKILL);
#endif
    return 5;
}
