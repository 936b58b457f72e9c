#pragma once
// Column sorting shared by the two detail views: one remembered sort column
// and direction for both views and both name modes, the key each column
// sorts by, and the user's date-time texts those keys are read from.

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <platform/LocalTime.h>
#include <util/LocaleStyle.h>

#include <cstdint>
#include <future>
#include <memory>

namespace ui {

class CollationKeys;

// The two detail views.
enum class DetailView { Only, Both }; // files in one folder only; files in both

// What a column sorts by.
enum class SortKeyKind {
    Caption,  // the row caption as it is
    Text,     // a text as it is
    Size,     // a size text right-aligned to 10 characters
    DateTime, // a modified text read back and written year first; exact times by the instant
    None,     // not a column of the view: rows compare equal
};

// The user's short date and long time formats (any time-zone field dropped),
// the modified texts written with them, and the date-time keys read back
// from those texts.
class DetailDateFormat {
public:
    // centuryPivot: a two-digit year yy is read as the year ending in yy from
    // centuryPivot to centuryPivot + 99.
    explicit DetailDateFormat(const QLocale& locale = QLocale::system(), int centuryPivot = util::CenturyPivot);

    const QLocale& locale() const { return m_locale; }
    const QString& dateFormat() const { return m_dateFormat; }
    const QString& timeFormat() const { return m_timeFormat; }
    QChar dateSeparator() const { return m_dateSeparator; }
    QChar timeSeparator() const { return m_timeSeparator; }
    bool twoDigitYear() const { return m_twoDigitYear; }

    // The standard date-time text of a packed DOS date-time: the short date,
    // a blank and the long time; at midnight the date alone, with
    // " 12:00:00 AM" after it when the date text is 7 characters long.
    QString modifiedText(std::uint32_t dosTime) const;
    // The date-time text of a file's own local time: the short date with
    // its year in full (1910 and 2010 read apart), a blank and the long
    // time, midnight too; with withZone, a blank and the zone's abbreviation.
    QString localText(const platform::LocalTime& time, bool withZone) const;
    const QString& fullYearDateFormat() const { return m_fullYearFormat; }

    // The text read back into a date-time and written as yyyy/mm/dd hh:mm:ss
    // with the user's separators; empty when the text does not read back.
    QString dateTimeKey(const QString& text) const;
    // The key dateTimeKey(modifiedText(dosTime)) gives, without the parse.
    QString dateTimeKeyOf(std::uint32_t dosTime) const;
    // That key's digits as one number (yyyymmddhhmmss), -1 for the empty key:
    // the numbers order as the keys collate when digits collate ascending.
    std::int64_t dateTimeNumber(std::uint32_t dosTime) const;

    // The year a two-digit year stands for.
    int windowYear(int twoDigits) const;

    // A Qt date-time format without its time-zone fields.
    static QString withoutTimeZone(const QString& format);
    // A Qt date format with a two-digit year ("yy") written in full ("yyyy").
    static QString withFullYear(const QString& format);

private:
    QString key(int year, int month, int day, int hour, int minute, int second) const;

    QLocale m_locale;
    int m_centuryPivot;
    QString m_dateFormat;
    QString m_fullYearFormat;
    QString m_timeFormat;
    QChar m_dateSeparator;
    QChar m_timeSeparator;
    bool m_twoDigitYear = false;
    bool m_hasSeconds = true;
};

// sortColumn and sortAscending, shared by both views, and the comparison of
// rows by them.  Keys are compared by the locale's collation, case-sensitive.
// Made once by the main window after InitLocaleStyle, whose CenturyPivot and
// ThousandsChar it reads.
class DetailSort {
public:
    explicit DetailSort(const QLocale& locale = QLocale::system(), int centuryPivot = util::CenturyPivot);

    int sortColumn = 0;
    bool sortAscending = true;

    // A click on a column header: the same column again reverses the order,
    // another column sorts ascending.  The caller then re-sorts its view.
    void columnClick(int column);

    static int columnCount(DetailView view, int filenameMode);
    static SortKeyKind keyKind(DetailView view, int filenameMode, int column);
    // Position of the column's text after the caption (column - 1).
    static int textIndex(int column) { return column - 1; }

    // The key of a column's text.
    QString key(SortKeyKind kind, const QString& text) const;
    // A size text right-aligned to kSizeKeyWidth, the length of the largest
    // 64-bit size grouped by threes (9,223,372,036,854,775,807): every size
    // key has the same length, so 100,000,000 sorts after 99,999,999.
    static QString sizeKey(const QString& sizeText);
    static constexpr int kSizeKeyWidth = 25;

    // Collation of two keys in the current direction: negative when a sorts
    // first, 0 when equal, positive otherwise.
    int compareKeys(const QString& a, const QString& b) const;

    // Two rows, each the caption and the texts after it, by the current sort
    // state (the views' compare routine).
    int compareRows(DetailView view, int filenameMode, const QStringList& a, const QStringList& b) const;

    const QCollator& collator() const { return m_collator; }
    // Byte sort keys of the collator's order (check usable() first).  They
    // are set up on a thread of their own from construction on (checking
    // them against the collator takes a few milliseconds); the first call
    // waits until they are ready.
    const CollationKeys& collationKeys() const { return *m_keys.get(); }
    const DetailDateFormat& dates() const { return m_dates; }

    // What lets the views sort without calling the collation per pair,
    // checked against the collator once:
    // the collation is the plain order of UTF-16 code units (the C locale);
    bool plainCollation() const { return m_plain; }
    // blanks, ThousandsChar and digits collate in the order of their bytes,
    // so size keys compare as bytes;
    bool sizeKeysAsBytes() const { return m_sizeBytes; }
    // digits collate in ascending order, so date-time keys, all of one
    // layout, compare as the numbers they spell.
    bool digitsAscending() const { return m_digits; }

private:
    QCollator m_collator;
    std::shared_future<std::shared_ptr<const CollationKeys>> m_keys;
    DetailDateFormat m_dates;
    bool m_plain = false;
    bool m_sizeBytes = false;
    bool m_digits = false;
};

} // namespace ui
