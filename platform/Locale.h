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

// The current local year, for the two-digit-year window.
int currentYear();

} // namespace platform
