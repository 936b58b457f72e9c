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

// Sets DateStyle, CenturyPivot (the current year minus 70) and the number
// separators DecimalChar and ThousandsChar from the user's language.
void InitLocaleStyle();
void ApplyDateStyle(int style, int currentYear);

} // namespace util
