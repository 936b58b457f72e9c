/*
 * Reads the user's language and number format from the environment and the C library, and the year
 * from the local clock. The name from numericLocaleName suits systemNumberSeparators, which loads
 * it into a locale object of its own and leaves the process-wide locale alone.
 */
#include "Locale.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include <langinfo.h>
#include <locale.h>

namespace platform {

UserLanguage userLanguage()
{
    // The first variable that is set and not empty decides: with LC_ALL empty and LC_TIME=de_DE,
    // LANG is not looked at.
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value)
            return parseLocaleName(value);
    }
    return {"en", "US"};
}

std::string numericLocaleName()
{
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value)
            return value;
    }
    return {};
}

namespace
{

// One byte for a separator in UTF-8: itself when ASCII; any space a blank.
bool oneByte(const char* text, char& out)
{
    const std::size_t n = std::strlen(text);
    if (n == 1 && static_cast<unsigned char>(text[0]) < 0x80) {
        out = text[0];
        return true;
    }
    static const char* const kSpaces[] = {
        "\xc2\xa0",     // no-break space
        "\xe2\x80\xaf", // narrow no-break space
        "\xe2\x80\x89", // thin space
    };
    for (const char* space : kSpaces) {
        if (std::strcmp(text, space) == 0) {
            out = ' ';
            return true;
        }
    }
    // An empty text ends here too, so a locale without a thousands separator, such as C, is
    // refused.
    return false;
}

} // namespace

bool systemNumberSeparators(const std::string& localeName, NumberSeparators& out)
{
    if (localeName.empty())
        return false;
    locale_t loc = newlocale(LC_NUMERIC_MASK, localeName.c_str(), static_cast<locale_t>(nullptr));
    if (!loc)
        return false;
    NumberSeparators found;
    const bool ok = oneByte(nl_langinfo_l(RADIXCHAR, loc), found.decimal) &&
                    oneByte(nl_langinfo_l(THOUSEP, loc), found.thousands) &&
                    found.decimal != found.thousands;
    // The texts from nl_langinfo_l belong to loc, so it is freed only after oneByte has copied
    // from them.
    freelocale(loc);
    if (ok)
        out = found;
    return ok;
}

int currentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_year counts from 1900: 125 means 2025.
    return tm.tm_year + 1900;
}

} // namespace platform
