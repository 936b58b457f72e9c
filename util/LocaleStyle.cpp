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

void ApplyDateStyle(int style, int currentYear)
{
    DateStyle = style;
    CenturyPivot = currentYear - 70;
    DecimalChar = '.';
    ThousandsChar = ',';
    if (style >= 3 && style <= 6) {
        DecimalChar = ',';
        ThousandsChar = '.';
    } else if (style == 8) {
        ThousandsChar = ' ';
    }
}

void InitLocaleStyle()
{
    const platform::UserLanguage lang = platform::userLanguage();
    ApplyDateStyle(DateStyleFor(lang.language, lang.country), platform::currentYear());
}

} // namespace util
