/*
 * Turns the date, size and name columns of a detail view into text, and that text back into keys
 * whose collation order is the wanted sort order. The date half reads the locale's formats once
 * and derives separators, year width and the presence of seconds from them, so that writing and
 * parsing agree. A packed DOS time can become display text, a text key or a plain number, with the
 * same century window applied to both key forms. The sorting half picks a key kind from the column
 * and view layout, builds a key per cell and compares with one collator.
 */
#include "DetailSort.h"

#include "CollationKeys.h"

#include <platform/DosTime.h>
#include <util/StrUtil.h>

#include <QDateTime>

namespace ui {

namespace {

// Calls f(position, letter, runLength) for every run of one format letter
// outside quotes; quoted literals are skipped.
template <typename F>
void forEachField(const QString& format, F f)
{
    // Runs of separators are reported too, which firstSeparator depends on: "M/d/yy" yields M at
    // 0, / at 1, d at 2, / at 3 and y at 4 with length 2.
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            ++i;
            while (i < n && format.at(i) != u'\'')
                ++i;
            // Steps over the closing quote. With an unclosed quote this leaves i past n, which
            // simply ends the loop.
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && format.at(j) == c)
            ++j;
        f(i, c, j - i);
        i = j;
    }
}

// The first character between the fields of a format: not a letter, not part
// of a quote.
QChar firstSeparator(const QString& format, QChar fallback)
{
    QChar found;
    forEachField(format, [&](qsizetype, QChar c, qsizetype) {
        // Only the first hit is kept, since found stops being null. A blank counts as a separator
        // as well.
        if (found.isNull() && !c.isLetter() && c != u'\'')
            found = c;
    });
    return found.isNull() ? fallback : found;
}

void appendNumber(QString& out, int value, int digits)
{
    // Pads but doesn't cut: 5 with two digits gives "05", while a five-digit year keeps all its
    // digits.
    out += QString::number(value).rightJustified(digits, u'0');
}

} // namespace

// --- DetailDateFormat --------------------------------------------------

DetailDateFormat::DetailDateFormat(const QLocale& locale, int centuryPivot)
    : m_locale(locale), m_centuryPivot(centuryPivot)
{
    // The zone is stripped first because everything below is derived from the stripped formats,
    // and dateTimeKey appends a zone field of its own when parsing.
    m_dateFormat = withoutTimeZone(locale.dateFormat(QLocale::ShortFormat));
    m_timeFormat = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    m_fullYearFormat = withFullYear(m_dateFormat);
    m_dateSeparator = firstSeparator(m_dateFormat, u'/');
    m_timeSeparator = firstSeparator(m_timeFormat, u':');
    forEachField(m_dateFormat, [this](qsizetype, QChar c, qsizetype len) {
        // With several year fields in the format, the last one decides.
        if (c == u'y')
            m_twoDigitYear = len == 2;
    });
    m_hasSeconds = false;
    forEachField(m_timeFormat, [this](qsizetype, QChar c, qsizetype) {
        if (c == u's')
            m_hasSeconds = true;
    });
}

QString DetailDateFormat::withoutTimeZone(const QString& format)
{
    QString out = format;
    // Remove from the end, so earlier positions stay valid.
    QList<std::pair<qsizetype, qsizetype>> zones;
    forEachField(format, [&](qsizetype pos, QChar c, qsizetype len) {
        if (c == u't')
            zones.append({pos, len});
    });
    // For "h:mm:ss AP t" the zone sits at 11; the blank before it moves from to 10, and removing
    // two characters leaves "h:mm:ss AP".
    for (auto it = zones.crbegin(); it != zones.crend(); ++it) {
        qsizetype from = it->first, to = it->first + it->second;
        // Take the blanks before the field with it, or those after it when
        // it leads the format.
        while (from > 0 && out.at(from - 1).isSpace())
            --from;
        if (from == 0)
            while (to < out.size() && out.at(to).isSpace())
                ++to;
        out.remove(from, to - from);
    }
    return out.trimmed();
}

QString DetailDateFormat::withFullYear(const QString& format)
{
    QString out = format;
    QList<qsizetype> years;
    forEachField(format, [&](qsizetype pos, QChar c, qsizetype len) {
        if (c == u'y' && len == 2)
            years.append(pos);
    });
    // Inserting from the end keeps the earlier positions valid. "M/d/yy" becomes "M/d/yyyy"; a
    // four-letter year field was not collected and stays as it is.
    for (auto it = years.crbegin(); it != years.crend(); ++it)
        out.insert(*it, QLatin1String("yy"));
    return out;
}

int DetailDateFormat::windowYear(int twoDigits) const
{
    // Maps 0 to 99 into the hundred years starting at the pivot. With pivot 1950, century is 1900:
    // 49 is below 50 and gives 2049, while 50 gives 1950.
    const int century = m_centuryPivot / 100 * 100;
    return twoDigits < m_centuryPivot % 100 ? century + 100 + twoDigits : century + twoDigits;
}

QString DetailDateFormat::modifiedText(std::uint32_t dosTime) const
{
    const platform::DosDateTime dt = platform::unpackDosDateTime(dosTime);
    QString text = m_locale.toString(QDate(dt.year, dt.month, dt.day), m_dateFormat);
    // Midnight is shown as the date alone, except that a date text of exactly seven characters,
    // such as "1/15/24", gets a fixed time suffix. dateTimeKey accepts both shapes, so a change
    // here must be matched there.
    if (dt.hour == 0 && dt.minute == 0 && dt.second == 0) {
        if (text.size() == 7)
            text += QLatin1String(" 12:00:00 AM");
        return text;
    }
    text += u' ';
    text += m_locale.toString(QTime(dt.hour, dt.minute, dt.second), m_timeFormat);
    return text;
}

QString DetailDateFormat::localText(const platform::LocalTime& time, bool withZone) const
{
    const platform::CivilTime& c = time.civil;
    QString text;
    // QDate counts no year 0: 1 BC is its year -1.
    const std::int64_t year = c.year > 0 ? c.year : c.year - 1;
    // The bounds keep the cast to int within range.
    if (year >= -2000000000 && year <= 2000000000) {
        text = m_locale.toString(QDate(static_cast<int>(year), c.month, c.day), m_fullYearFormat);
        text += u' ';
        text += m_locale.toString(QTime(c.hour, c.minute, c.second), m_timeFormat);
    } else {
        // Past what the date classes hold: ISO 8601's expanded form.
        std::string iso;
        platform::appendIsoDateTime(iso, c, ' ');
        text = QString::fromLatin1(iso.data(), static_cast<qsizetype>(iso.size()));
    }
    if (withZone && time.zone[0] != '\0') {
        text += u' ';
        text += QString::fromLocal8Bit(time.zone.data());
    }
    return text;
}

QString DetailDateFormat::key(int year, int month, int day, int hour, int minute, int second) const
{
    // Zero-padded fields from year down to second make text order chronological. The usual length
    // is 19: "2024/01/05 09:07:00".
    QString out;
    out.reserve(19);
    appendNumber(out, year, 4);
    out += m_dateSeparator;
    appendNumber(out, month, 2);
    out += m_dateSeparator;
    appendNumber(out, day, 2);
    out += u' ';
    appendNumber(out, hour, 2);
    out += m_timeSeparator;
    appendNumber(out, minute, 2);
    out += m_timeSeparator;
    appendNumber(out, second, 2);
    return out;
}

QString DetailDateFormat::dateTimeKey(const QString& text) const
{
    // Read as UTC, so a local time that a clock change skips still reads.
    QDateTime dt = m_locale.toDateTime(text + QLatin1String(" UTC"),
                                       m_dateFormat + u' ' + m_timeFormat + QLatin1String(" t"));
    QDate date;
    QTime time(0, 0);
    if (dt.isValid()) {
        date = dt.date();
        time = dt.time();
    } else {
        // Midnight: the date alone, or a short date with " 12:00:00 AM".
        date = m_locale.toDate(text, m_dateFormat);
        // The suffix is 12 characters long including its leading blank, so chopping 12 leaves just
        // the date.
        if (!date.isValid() && text.endsWith(QLatin1String(" 12:00:00 AM")))
            date = m_locale.toDate(text.chopped(12), m_dateFormat);
        if (!date.isValid())
            return {};
    }
    int year = date.year();
    // The parser picks its own century for a two-digit year, so only the last two digits are kept
    // and windowed again. The double modulo keeps the result within 0 to 99 even for a negative
    // year.
    if (m_twoDigitYear)
        year = windowYear(((year % 100) + 100) % 100);
    return key(year, date.month(), date.day(), time.hour(), time.minute(), time.second());
}

QString DetailDateFormat::dateTimeKeyOf(std::uint32_t dosTime) const
{
    const platform::DosDateTime dt = platform::unpackDosDateTime(dosTime);
    // Invalid fields give an empty key, as unreadable text does in dateTimeKey.
    if (!QDate::isValid(dt.year, dt.month, dt.day))
        return {};
    if (!QTime::isValid(dt.hour, dt.minute, dt.second))
        return {};
    const int year = m_twoDigitYear ? windowYear(dt.year % 100) : dt.year;
    // Seconds are dropped when the time format doesn't show them, because a key parsed from the
    // displayed text couldn't contain them either.
    return key(year, dt.month, dt.day, dt.hour, dt.minute, m_hasSeconds ? dt.second : 0);
}

std::int64_t DetailDateFormat::dateTimeNumber(std::uint32_t dosTime) const
{
    // Unpacked and checked here, without the date classes: the views call
    // this once per row.
    const int year = 1980 + static_cast<int>(dosTime >> 25);
    const int month = static_cast<int>(dosTime >> 21 & 15), day = static_cast<int>(dosTime >> 16 & 31);
    const int hour = static_cast<int>(dosTime >> 11 & 31), minute = static_cast<int>(dosTime >> 5 & 63);
    // DOS time stores seconds in steps of two, so five bits can reach 62; the check below rejects
    // 60 and 62.
    const int second = static_cast<int>(dosTime & 31) * 2;
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is tested before it indexes kDays. The table allows February 29, so the leap year
    // needs its own test.
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || (month == 2 && day == 29 && !leap)
        || hour > 23 || minute > 59 || second > 59)
        return -1;
    const std::int64_t y = m_twoDigitYear ? windowYear(year % 100) : year;
    const int s = m_hasSeconds ? second : 0;
    // Packs the fields as decimal digits, so numbers order like the text keys: 2024-01-05 09:07:00
    // becomes 20240105090700. That exceeds 32 bits, hence the 64-bit y. The -1 for invalid times
    // is below every valid result.
    return ((((y * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + s;
}

// --- DetailSort --------------------------------------------------------

namespace {

// The views' collation: the locale's, case-sensitive, every character
// counted, digits one by one.
QCollator viewCollator(const QLocale& locale)
{
    QCollator c(locale);
    c.setCaseSensitivity(Qt::CaseSensitive);
    // Without numeric mode "10" sorts before "9", which is why sizes are padded and date fields
    // zero-filled before comparing.
    c.setNumericMode(false);
    c.setIgnorePunctuation(false);
    return c;
}

} // namespace

DetailSort::DetailSort(const QLocale& locale, int centuryPivot)
    : m_collator(viewCollator(locale)), m_dates(locale, centuryPivot)
{
    m_plain = locale.language() == QLocale::C;
    // A collator of the thread's own with the same settings: a QCollator
    // is not shared between threads.
    m_keys = std::async(std::launch::async,
                        [locale] { return std::make_shared<const CollationKeys>(viewCollator(locale)); })
                 .share();

    // Single characters are enough: these have distinct weights that count
    // at the first level, so strings of them compare character by character.
    auto inByteOrder = [this](const QByteArray& chars) {
        for (char a : chars)
            for (char b : chars) {
                const int c = m_collator.compare(QString(QLatin1Char(a)), QString(QLatin1Char(b)));
                const int expected = static_cast<unsigned char>(a) - static_cast<unsigned char>(b);
                // The signs must agree for every ordered pair, so two different characters that
                // collate as equal also fail the test.
                if ((c < 0) != (expected < 0) || (c > 0) != (expected > 0))
                    return false;
            }
        return true;
    };
    const QByteArray digits("0123456789");
    m_digits = inByteOrder(digits);
    // Size texts may also hold padding blanks and thousands separators, so these must fall in byte
    // order together with the digits.
    m_sizeBytes = m_digits && inByteOrder(digits + ' ' + util::ThousandsChar);
}

void DetailSort::columnClick(int column)
{
    // The old SortColumn is needed here, so it is updated afterwards. Clicking the current column
    // flips the direction; another column starts ascending.
    SortAscending = column == SortColumn ? !SortAscending : true;
    SortColumn = column;
}

int DetailSort::columnCount(DetailView view, int filenameMode)
{
    const bool longNames = filenameMode != 0;
    // One caption column plus one group per folder shown: 1 + 2 or 1 + 3 for a single folder, 1 +
    // 4 or 1 + 6 for two.
    if (view == DetailView::Only)
        return longNames ? 3 : 4;
    return longNames ? 5 : 7;
}

SortKeyKind DetailSort::keyKind(DetailView view, int filenameMode, int column)
{
    if (column < 0 || column >= columnCount(view, filenameMode))
        return SortKeyKind::None;
    if (column == 0)
        return SortKeyKind::Caption;
    // Long names: size, modified for each folder.  DOS names: long name,
    // size, modified for each folder.
    const int group = filenameMode != 0 ? 2 : 3;
    // Long-name groups have no text column, so adding 1 skips that case. Column 3 with long names
    // gives 2 % 2 + 1 = 1, the second folder's size; column 5 with DOS names gives 4 % 3 = 1, also
    // a size.
    const int inGroup = (column - 1) % group + (filenameMode != 0 ? 1 : 0);
    switch (inGroup) {
    case 0: return SortKeyKind::Text;
    case 1: return SortKeyKind::Size;
    default: return SortKeyKind::DateTime;
    }
}

QString DetailSort::sizeKey(const QString& sizeText)
{
    // Right-justifying lines up the digits by place value, so "999" sorts before "1,234" although
    // 9 collates after 1.
    const QByteArray bytes = sizeText.toLatin1();
    const std::string padded = util::RightJustify(std::string_view(bytes.constData(), bytes.size()), kSizeKeyWidth);
    return QString::fromLatin1(padded.data(), static_cast<qsizetype>(padded.size()));
}

QString DetailSort::key(SortKeyKind kind, const QString& text) const
{
    switch (kind) {
    case SortKeyKind::Size: return sizeKey(text);
    case SortKeyKind::DateTime: return m_dates.dateTimeKey(text);
    case SortKeyKind::Caption:
    case SortKeyKind::Text: return text;
    case SortKeyKind::None: break;
    }
    return {};
}

int DetailSort::compareKeys(const QString& a, const QString& b) const
{
    // Descending order swaps the operands, so equal keys still compare as 0.
    return SortAscending ? m_collator.compare(a, b) : m_collator.compare(b, a);
}

int DetailSort::compareRows(DetailView view, int filenameMode, const QStringList& a, const QStringList& b) const
{
    const SortKeyKind kind = keyKind(view, filenameMode, SortColumn);
    // Returning 0 treats all rows as equal. It also rules out a negative SortColumn before it is
    // used as an index below.
    if (kind == SortKeyKind::None)
        return 0;
    // A row without the column's text (no folder 2 partner) sorts by an
    // empty key.
    const qsizetype i = SortColumn;
    const QString ta = i < a.size() ? a.at(i) : QString();
    const QString tb = i < b.size() ? b.at(i) : QString();
    // Keys are rebuilt for each comparison, so sorting by date parses both texts every time.
    return compareKeys(key(kind, ta), key(kind, tb));
}

} // namespace ui
