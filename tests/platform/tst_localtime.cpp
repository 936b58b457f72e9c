// Local date-times over the whole range of file times: the calendar, the
// offsets and zone abbreviations of a zone with summer time (set inside the
// test), and the ISO 8601 texts with their expanded years.

#include "common/CoreFixtures.h"

#include <platform/LocalTime.h>

#include <QTest>

#include <climits>

namespace {

// Seconds from 1970 of a UTC date-time, by its own arithmetic.
std::int64_t secondsOf(std::int64_t y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    // Years are counted from March, which puts the leap day at a year's very end: January 1970
    // becomes month 10 of 1969.
    y -= m <= 2;
    // Rounds down where plain division would round towards zero: year -1 gives (-1 - 399) / 400 =
    // -1 and then a yoe of 399, so yoe stays within 0 to 399 for years before 0 too.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days since 1 March: the division by 5 gives 0 for March, 31 for April and 61 for May, which
    // follows the uneven month lengths without a table.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years hold 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 era is 4 and doe is 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return (era * 146097 + doe - 719468) * 86400 + hh * 3600 + mm * 60 + ss;
}

QString iso(const platform::CivilTime& c)
{
    std::string out;
    platform::appendIsoDateTime(out, c, 'T');
    return QString::fromStdString(out);
}

} // namespace

Q_DECLARE_METATYPE(std::int64_t)

class TestLocalTime : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void utcCalendar_data()
    {
        QTest::addColumn<std::int64_t>("t");
        QTest::addColumn<QString>("text");
        QTest::newRow("1970") << std::int64_t(0) << u"1970-01-01T00:00:00"_qs;
        QTest::newRow("a second before 1970") << std::int64_t(-1) << u"1969-12-31T23:59:59"_qs;
        QTest::newRow("1910") << secondsOf(1910, 5, 1, 11) << u"1910-05-01T11:00:00"_qs;
        QTest::newRow("2150") << secondsOf(2150, 6, 1, 10) << u"2150-06-01T10:00:00"_qs;
        QTest::newRow("leap day 2400") << secondsOf(2400, 2, 29, 23, 59, 59) << u"2400-02-29T23:59:59"_qs;
        QTest::newRow("9999") << secondsOf(9999, 12, 31, 23, 59, 59) << u"9999-12-31T23:59:59"_qs;
        // Past 9999 the year has to carry a sign; year 0 below needs none, and year -1 is still
        // filled up to four digits.
        QTest::newRow("10000, expanded") << secondsOf(10000, 1, 1) << u"+10000-01-01T00:00:00"_qs;
        QTest::newRow("12345, expanded") << secondsOf(12345, 1, 1) << u"+12345-01-01T00:00:00"_qs;
        QTest::newRow("year 0") << secondsOf(0, 3, 1) << u"0000-03-01T00:00:00"_qs;
        QTest::newRow("year -1, expanded") << secondsOf(-1, 12, 31, 12) << u"-0001-12-31T12:00:00"_qs;
        QTest::newRow("the last 64-bit second") << std::int64_t(INT64_MAX) << u"+292277026596-12-04T15:30:07"_qs;
        // The remainder of INT64_MIN by 86400 is -55808; rounded down to the day's start it is
        // 86400 - 55808 = 30592 seconds, which is 08:29:52.
        QTest::newRow("the first 64-bit second") << std::int64_t(INT64_MIN) << u"-292277022657-01-27T08:29:52"_qs;
    }
    void utcCalendar()
    {
        QFETCH(std::int64_t, t);
        QFETCH(QString, text);
        QCOMPARE(iso(platform::civilFromSeconds(t)), text);
    }

    // In Europe/Prague: the offset and abbreviation of the time, to the
    // second around the autumn change, and far beyond the zone's last
    // change, where its yearly rule goes on.
    void localTimes_data()
    {
        QTest::addColumn<std::int64_t>("t");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("zone");
        // Local 02:00:00 to 02:59:59 comes twice that night, so only offset and abbreviation tell
        // the passes apart: autumn - 1 is 00:59:59 UTC plus 7200, autumn is 01:00:00 UTC plus
        // 3600.
        const std::int64_t autumn = secondsOf(2024, 10, 27, 1); // 03:00 CEST becomes 02:00 CET
        QTest::newRow("1910") << secondsOf(1910, 5, 1, 11) << u"1910-05-01T12:00:00"_qs << 3600 << u"CET"_qs;
        QTest::newRow("1975") << secondsOf(1975, 1, 1, 10) << u"1975-01-01T11:00:00"_qs << 3600 << u"CET"_qs;
        QTest::newRow("before 1970") << std::int64_t(-2) << u"1970-01-01T00:59:58"_qs << 3600 << u"CET"_qs;
        QTest::newRow("last second of summer time") << autumn - 1 << u"2024-10-27T02:59:59"_qs << 7200 << u"CEST"_qs;
        QTest::newRow("first second of winter time") << autumn << u"2024-10-27T02:00:00"_qs << 3600 << u"CET"_qs;
        QTest::newRow("2150, summer") << secondsOf(2150, 6, 1, 10) << u"2150-06-01T12:00:00"_qs << 7200 << u"CEST"_qs;
        QTest::newRow("12345, summer") << secondsOf(12345, 7, 1) << u"+12345-07-01T02:00:00"_qs << 7200 << u"CEST"_qs;
        QTest::newRow("5000000, summer") << secondsOf(5000000, 7, 1) << u"+5000000-07-01T02:00:00"_qs << 7200
                                         << u"CEST"_qs;
        QTest::newRow("5000000, winter") << secondsOf(5000000, 1, 1) << u"+5000000-01-01T01:00:00"_qs << 3600
                                         << u"CET"_qs;
        // t is already the largest 64-bit value, so t + 3600 as a plain 64-bit sum would overflow;
        // the local time still has to come out one hour past the UTC one.
        QTest::newRow("the last 64-bit second") << std::int64_t(INT64_MAX) << u"+292277026596-12-04T16:30:07"_qs
                                                << 3600 << u"CET"_qs;
    }
    void localTimes()
    {
        QFETCH(std::int64_t, t);
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(QString, zone);
        SKIP_WITHOUT_ZONE_SETTING();
        // Declared before the clock, so that the zone is set when the clock is made and the
        // setting outlives it.
        const fixture::ZoneSetting prague("Europe/Prague");
        platform::LocalClock clock;
        // Twice: the second answer comes from what the clock kept of the day.
        for (int round = 0; round < 2; ++round) {
            const platform::LocalTime l = clock.local(t);
            QCOMPARE(iso(l.civil), text);
            QCOMPARE(l.offset, long(offset));
            QCOMPARE(QString::fromLatin1(l.zone.data()), zone);
            QCOMPARE(clock.offsetAt(t), long(offset));
        }
    }

    void offsets_data()
    {
        QTest::addColumn<long>("offset");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTC") << 0L << u"+00:00"_qs;
        QTest::newRow("CEST") << 7200L << u"+02:00"_qs;
        QTest::newRow("India") << 19800L << u"+05:30"_qs;
        // The sign stands for the whole offset: -12600 is -(3 * 3600 + 30 * 60), and the minutes,
        // whose remainder is negative too, must be printed as 30.
        QTest::newRow("Newfoundland") << -12600L << u"-03:30"_qs;
    }
    void offsets()
    {
        QFETCH(long, offset);
        QFETCH(QString, text);
        std::string out;
        platform::appendIsoOffset(out, offset);
        QCOMPARE(QString::fromStdString(out), text);
    }
};

QTEST_GUILESS_MAIN(TestLocalTime)
#include "tst_localtime.moc"
