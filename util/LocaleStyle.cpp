/*
 * Turns a language and country into a date style number and sets the separators that the number
 * routines read. InitLocaleStyle applies the user's language first and the numeric locale second,
 * and that order matters: ApplyDateStyle writes the separators too, and the later call has to win.
 * The results are kept in plain globals.
 */
#include "LocaleStyle.h"

#include "StrUtil.h"

#include <platform/Locale.h>

namespace util {

int DateStyle = 0;
int CenturyPivot = 1931;

int DateStyleFor(const std::string& language, const std::string& country)
{
    if (language == "en")
        return country == "US" || country.empty() ? 0 : 2;
    if (language == "it")
        return 3;
    if (language == "fr")
        return country == "CA" ? 7 : 4;
    if (language == "de")
        return 5;
    if (language == "es")
        return 6;
    if (language == "ru")
        return 8;
    return 0;
}

namespace
{

// The separators that go with a date style.
platform::NumberSeparators separatorsOfStyle(int style)
{
    // Style 7, French with country CA, lies outside this range and so gets the point and comma of
    // the last return.
    if (style >= 3 && style <= 6)
        return {',', '.'};
    if (style == 8)
        return {'.', ' '};
    return {'.', ','};
}

void setSeparators(const platform::NumberSeparators& s)
{
    DecimalChar = s.decimal;
    ThousandsChar = s.thousands;
}

} // namespace

void ApplyDateStyle(int style, int currentYear)
{
    DateStyle = style;
    // With 2024 as the current year the pivot is 1954.
    CenturyPivot = currentYear - 70;
    setSeparators(separatorsOfStyle(style));
}

void ApplyNumberLocale(const std::string& localeName)
{
    platform::NumberSeparators separators;
    if (!platform::systemNumberSeparators(localeName, separators)) {
        // Those of the language's date style; "C" and no locale read as
        // English (United States).
        const platform::UserLanguage lang = platform::parseLocaleName(localeName);
        // Only the separators follow this style; DateStyle keeps its value.
        separators = separatorsOfStyle(DateStyleFor(lang.language, lang.country));
    }
    setSeparators(separators);
}

void InitLocaleStyle()
{
    const platform::UserLanguage lang = platform::userLanguage();
    ApplyDateStyle(DateStyleFor(lang.language, lang.country), platform::currentYear());
    ApplyNumberLocale(platform::numericLocaleName());
}

} // namespace util
