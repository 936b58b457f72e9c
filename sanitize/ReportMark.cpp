// Linked into every program and test of the sanitized build.  When a
// sanitizer ends a process over a report, this leaves a file named after the
// process in $ZELVARAN_SANITIZER_MARKS holding its command line, so the run
// sees every report, those of child processes too, whatever exit status the
// test that started a child expected of it.
//
// AddressSanitizer and UndefinedBehaviorSanitizer are separate shared
// runtimes here, each with its own death callback: the callback is given to
// both.

#include <sanitizer/common_interface_defs.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

void copyCommandLine(int to)
{
    const int from = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(from, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            if (buffer[i] == '\0')
                buffer[i] = ' ';
        if (::write(to, buffer, static_cast<size_t>(n)) != n)
            break;
    }
    ::close(from);
}

void markReport()
{
    const char* folder = std::getenv("ZELVARAN_SANITIZER_MARKS");
    if (!folder || !*folder)
        return;
    char path[4096];
    std::snprintf(path, sizeof path, "%s/%ld", folder, static_cast<long>(::getpid()));
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    copyCommandLine(fd);
    ::close(fd);
}

using SetDeathCallback = void (*)(void (*)());

int giveToRuntime(dl_phdr_info* info, size_t, void*)
{
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libubsan"))
        return 0;
    if (void* runtime = ::dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD)) {
        if (auto set = reinterpret_cast<SetDeathCallback>(
                ::dlsym(runtime, "__sanitizer_set_death_callback")))
            set(markReport);
        ::dlclose(runtime);
    }
    return 1;
}

[[gnu::constructor]] void installReportMark()
{
    __sanitizer_set_death_callback(markReport);
    ::dl_iterate_phdr(giveToRuntime, nullptr);
}

} // namespace
