// Linked into every test program built for Windows.  Wine gives a program
// its own TMP, TEMP, USERPROFILE, APPDATA and LOCALAPPDATA (folders of its
// prefix) whatever the environment it is started with, and drops every
// variable named QT_*.  Before main, this points them at the folders CTest
// made for the test below ZELVARAN_TEST_ENV, so each test keeps its
// temporary files, home and state files to itself (on Windows as under
// Wine), and has Qt Test write its log to the standard streams instead of
// the debugger.  Programs the test starts inherit all of it.

#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

const bool environmentSet = [] {
    const wchar_t* env = _wgetenv(L"ZELVARAN_TEST_ENV");
    if (env && *env) {
        const std::wstring root = env;
        const struct {
            const wchar_t* name;
            const wchar_t* folder;
        } folders[] = {
            {L"TMP", L"/tmp"},          {L"TEMP", L"/tmp"},         {L"USERPROFILE", L"/home"},
            {L"APPDATA", L"/config"},   {L"LOCALAPPDATA", L"/state"},
        };
        for (const auto& f : folders)
            _wputenv_s(f.name, (root + f.folder).c_str());
    }
    _wputenv_s(L"QT_FORCE_STDERR_LOGGING", L"1");
    return true;
}();

} // namespace
