#pragma once
// The user's default language, read from the POSIX locale of the environment.

#include <string>

namespace platform {

struct UserLanguage {
    std::string language; // "en", "de", ...; lower case
    std::string country;  // "US", "GB", ...; upper case, may be empty
};

// The first set of LC_ALL, LC_TIME and LANG; unset, "C" and "POSIX" count as
// English (United States).
UserLanguage userLanguage();
UserLanguage parseLocaleName(const std::string& name);

// The locale that governs numbers: the first set of LC_ALL, LC_NUMERIC and
// LANG; empty when none is.
std::string numericLocaleName();

struct NumberSeparators {
    char decimal = '.';
    char thousands = ',';
};

// The separators the system's own definition of the locale gives (its
// LC_NUMERIC data); false when the system lacks the locale or a separator is
// not one byte (a space of any width, such as a no-break space, counts as a
// blank) or the locale groups no digits (as "C" does).
bool systemNumberSeparators(const std::string& localeName, NumberSeparators& out);

// The current local year, for the two-digit-year window.
int currentYear();

} // namespace platform
