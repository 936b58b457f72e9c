/*
 * Splits a locale name such as "de_DE.UTF-8@euro" into a lower-case language and an upper-case
 * country, checking neither against a list of known codes.
 */
#include "Locale.h"

#include <cctype>

namespace platform {

UserLanguage parseLocaleName(const std::string& name)
{
    if (name.empty() || name == "C" || name == "POSIX" || name.starts_with("C."))
        return {"en", "US"};
    // language[_COUNTRY][.codeset][@modifier], or language-COUNTRY
    const std::size_t end = name.find_first_of(".@");
    // For that name end is 5, leaving "de_DE"; without "." or "@" it is npos, which keeps the
    // whole name.
    const std::string base = name.substr(0, end);
    const std::size_t underscore = base.find_first_of("_-");
    UserLanguage lang;
    lang.language = base.substr(0, underscore);
    if (underscore != std::string::npos)
        lang.country = base.substr(underscore + 1);
    for (char& c : lang.language)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : lang.country)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return lang;
}

} // namespace platform
