/*
 * Passes arguments and error text on as plain bytes, and turns SIGINT and SIGTERM into a number
 * that can be polled. StopSignals installs one handler for both signals; the handler stores the
 * number in a global, pending() reads it, and the destructor puts the former actions back. The
 * number and the former actions are process-wide, so two StopSignals must not overlap.
 */
#include "Console.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace platform {

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;
struct sigaction g_former[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

extern "C" void noteStop(int signal)
{
    // The first signal is kept: SIGTERM after SIGINT still reads as SIGINT.
    if (g_stopSignal == 0)
        g_stopSignal = signal;
}

} // namespace

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void useUtf8Console()
{
    // A terminal takes the bytes as they are.
}

void writeStandardError(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Any failure but EINTR drops the rest of the text.
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool isTerminal(std::FILE* stream)
{
    const int fd = stream ? ::fileno(stream) : -1;
    return fd >= 0 && ::isatty(fd) == 1;
}

StopSignals::StopSignals()
{
    g_stopSignal = 0;
    struct sigaction action {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &action, &g_former[i]);
}

StopSignals::~StopSignals()
{
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &g_former[i], nullptr);
}

int StopSignals::pending() const
{
    return g_stopSignal;
}

} // namespace platform
