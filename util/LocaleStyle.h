#pragma once
// Date layout and number separators chosen once at start from the user's
// default language.

#include <string>

namespace util {

extern int DateStyle;
extern int CenturyPivot;

// The date style of a language: 0 mm/dd/yy (English US and every language not
// listed), 2 dd/mm/yy (other English), 3 dd-mm-yy (Italian), 4 to 8 dd.mm.yy.
int DateStyleFor(const std::string& language, const std::string& country);

// Sets DateStyle and CenturyPivot (the current year minus 70) from the
// user's language, and the number separators DecimalChar and ThousandsChar
// from the numeric locale (LC_ALL, then LC_NUMERIC, then LANG): the system's
// own separators for it, or where the system lacks that locale those of its
// language's date style.  Every number on screen and in the command line's
// text follows them.
void InitLocaleStyle();
// The number separators for a locale name, as InitLocaleStyle sets them.
void ApplyNumberLocale(const std::string& localeName);
void ApplyDateStyle(int style, int currentYear);

} // namespace util
