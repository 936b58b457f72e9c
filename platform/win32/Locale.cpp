#include "Locale.h"

#include "Win32.h"

#include <cstdlib>

namespace platform {

namespace {

// The first set one of the variables, which choose the locale on Windows as
// elsewhere when they are set (a test or a shell of the user's); empty
// when none is.
std::string fromEnvironment(std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* name : names) {
        wchar_t value[256];
        const DWORD n = ::GetEnvironmentVariableW(name, value, 256);
        if (n > 0 && n < 256)
            return win32::fromWide(std::wstring_view(value, n));
    }
    return {};
}

// The user's own locale, as "de_DE".
std::string userLocaleName()
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    const int n = ::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    if (n <= 1)
        return {};
    std::string out = win32::fromWide(std::wstring_view(name, static_cast<std::size_t>(n - 1)));
    for (char& c : out)
        if (c == '-')
            c = '_';
    return out;
}

// The system's name of a locale: "de_DE.UTF-8" is "de-DE".
std::wstring systemName(const std::string& localeName)
{
    std::string base = localeName.substr(0, localeName.find_first_of(".@"));
    for (char& c : base)
        if (c == '_')
            c = '-';
    return win32::toWide(base);
}

// One byte for a separator: itself when ASCII; any space a blank.
bool oneByte(const std::wstring& text, char& out)
{
    if (text.size() != 1)
        return false;
    const wchar_t c = text[0];
    if (c < 0x80) {
        out = static_cast<char>(c);
        return true;
    }
    if (c == 0x00A0 || c == 0x202F || c == 0x2009) {
        out = ' ';
        return true;
    }
    return false;
}

std::wstring localeInfo(const std::wstring& name, LCTYPE what)
{
    wchar_t value[16];
    const int n = ::GetLocaleInfoEx(name.c_str(), what, value, 16);
    return n > 1 ? std::wstring(value, static_cast<std::size_t>(n - 1)) : std::wstring();
}

} // namespace

UserLanguage userLanguage()
{
    std::string name = fromEnvironment({L"LC_ALL", L"LC_TIME", L"LANG"});
    if (name.empty())
        name = userLocaleName();
    return parseLocaleName(name);
}

std::string numericLocaleName()
{
    const std::string name = fromEnvironment({L"LC_ALL", L"LC_NUMERIC", L"LANG"});
    return name.empty() ? userLocaleName() : name;
}

bool systemNumberSeparators(const std::string& localeName, NumberSeparators& out)
{
    if (localeName.empty() || localeName == "C" || localeName == "POSIX" || localeName.starts_with("C."))
        return false;
    const std::wstring name = systemName(localeName);
    if (!::IsValidLocaleName(name.c_str()))
        return false;
    // A grouping of "0" groups no digits.
    const std::wstring grouping = localeInfo(name, LOCALE_SGROUPING);
    if (grouping.empty() || grouping == L"0")
        return false;
    NumberSeparators found;
    const bool ok = oneByte(localeInfo(name, LOCALE_SDECIMAL), found.decimal)
                    && oneByte(localeInfo(name, LOCALE_STHOUSAND), found.thousands)
                    && found.decimal != found.thousands;
    if (ok)
        out = found;
    return ok;
}

int currentYear()
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return now.wYear;
}

} // namespace platform
