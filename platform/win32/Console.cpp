#include "Console.h"

#include "Win32.h"

#include <csignal>
#include <fcntl.h>
#include <io.h>

#include <shellapi.h>

namespace platform {

namespace {

volatile LONG g_stopSignal = 0;

BOOL WINAPI noteStop(DWORD event)
{
    // Ctrl+C is the terminal's interrupt; Ctrl+Break, closing the console,
    // logging off and shutting down ask the program to end.
    const LONG signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    ::InterlockedCompareExchange(&g_stopSignal, signal, 0);
    return TRUE;
}

} // namespace

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    // The system's own UTF-16 arguments: argv holds them in the ANSI code
    // page, which loses every character outside it.
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        args.push_back(win32::fromWide(wide[i]));
    ::LocalFree(wide);
    return args;
}

void useUtf8Console()
{
    // UTF-8 bytes shown as such, and lines ending in "\n" alone as on every
    // other system (the C library's text mode would add "\r").
    ::SetConsoleOutputCP(CP_UTF8);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

void writeStandardError(std::string_view text)
{
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    while (!text.empty() && err != INVALID_HANDLE_VALUE && err != nullptr) {
        DWORD written = 0;
        const DWORD chunk = text.size() > 65536 ? 65536 : static_cast<DWORD>(text.size());
        if (!::WriteFile(err, text.data(), chunk, &written, nullptr) || written == 0)
            return;
        text.remove_prefix(written);
    }
}

bool isTerminal(std::FILE* stream)
{
    const int fd = stream ? ::_fileno(stream) : -1;
    if (fd < 0)
        return false;
    const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode);
}

StopSignals::StopSignals()
{
    ::InterlockedExchange(&g_stopSignal, 0);
    ::SetConsoleCtrlHandler(noteStop, TRUE);
}

StopSignals::~StopSignals()
{
    ::SetConsoleCtrlHandler(noteStop, FALSE);
}

int StopSignals::pending() const
{
    return static_cast<int>(::InterlockedCompareExchange(&g_stopSignal, 0, 0));
}

} // namespace platform
