/*
 * Checks the packing of times into 32-bit DOS dates, from plain calendar fields and from Unix
 * times through LocalDosClock. Most clock results are unpacked again and compared as text, so a
 * failure shows a readable local time. The zone is a setting of the whole process: tests that need
 * daylight saving set it before they create a clock, and cleanup() goes back to UTC. The later
 * tests aim at what a clock remembers between calls, first with one clock over many rows, then
 * with one clock used by several threads.
 */
#include "common/CoreFixtures.h"

#include <platform/DosTime.h>

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <cstdlib>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using namespace platform;

namespace {

using fixture::utc;

QString text(const DosDateTime& dt)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", dt.year, dt.month, dt.day, dt.hour, dt.minute,
                             dt.second);
}

// tzset() makes the C library read TZ again; changing the variable alone need not affect later
// local time conversions.
void useZone(const char* tz)
{
    qputenv("TZ", tz);
    ::tzset();
}

} // namespace

class TestDosTime : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalDosClock> m_sharedClock;

private Q_SLOTS:
    // Runs after each row, a failed or skipped one too, so a zone set by one test does not reach
    // the next.
    void cleanup() { useZone("UTC"); }

    // The bit layout: years since 1980 in bits 25-31, month 21-24, day 16-20,
    // hours 11-15, minutes 5-10, seconds / 2 in 0-4.
    void packedLayout_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<uint>("packed");
        // Year 0, month 1 and day 1 give 1 << 21 | 1 << 16 = 0x00210000. The smallest valid value
        // is therefore not zero, as months and days count from 1.
        QTest::newRow("first") << 1980 << 1 << 1 << 0 << 0 << 0 << 0x00210000u;
        // The year is 29, so the upper half is 29 << 9 | 12 << 5 | 31 = 0x3B9F; the lower half is
        // 23 << 11 | 59 << 5 | 29 = 0xBF7D.
        QTest::newRow("December 2009") << 2009 << 12 << 31 << 23 << 59 << 58 << 0x3B9FBF7Du;
        QTest::newRow("odd second drops") << 2009 << 12 << 31 << 23 << 59 << 59 << 0x3B9FBF7Du;
        QTest::newRow("last") << 2107 << 12 << 31 << 23 << 59 << 58 << 0xFF9FBF7Du;
        // A year out of range moves the whole date to the nearest end, not just the year: the last
        // day of 1979 becomes the first of 1980, and the first day of 2108 the last of 2107.
        QTest::newRow("before 1980") << 1979 << 12 << 31 << 23 << 59 << 58 << 0x00210000u;
        QTest::newRow("after 2107") << 2108 << 1 << 1 << 0 << 0 << 0 << 0xFF9FBF7Du;
    }
    void packedLayout()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(uint, packed);
        QCOMPARE(packDosDateTime({year, month, day, hour, minute, second}), packed);
    }

    void localPack_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("local");
        QTest::newRow("December 2009") << qint64(utc(2009, 12, 31, 23, 59, 59)) << u"2009-12-31 23:59:58"_qs;
        QTest::newRow("January 2010") << qint64(utc(2010, 1, 1, 0, 0, 0)) << u"2010-01-01 00:00:00"_qs;
        QTest::newRow("leap day") << qint64(utc(2024, 2, 29, 12, 34, 57)) << u"2024-02-29 12:34:56"_qs;
        QTest::newRow("2040") << qint64(utc(2040, 6, 15, 10, 0, 0)) << u"2040-06-15 10:00:00"_qs;
        QTest::newRow("2050") << qint64(utc(2050, 6, 15, 10, 0, 0)) << u"2050-06-15 10:00:00"_qs;
        QTest::newRow("1980 start") << qint64(utc(1980, 1, 1, 0, 0, 0)) << u"1980-01-01 00:00:00"_qs;
        QTest::newRow("just before 1980") << qint64(utc(1979, 12, 31, 23, 59, 59)) << u"1980-01-01 00:00:00"_qs;
        QTest::newRow("epoch") << qint64(0) << u"1980-01-01 00:00:00"_qs;
        // 400 days before 1970, so a negative time has to be clamped like an early positive one.
        QTest::newRow("before epoch") << qint64(-86400 * 400) << u"1980-01-01 00:00:00"_qs;
        QTest::newRow("2107 end") << qint64(utc(2107, 12, 31, 23, 59, 59)) << u"2107-12-31 23:59:58"_qs;
        QTest::newRow("after 2107") << qint64(utc(2108, 1, 1, 0, 0, 0)) << u"2107-12-31 23:59:58"_qs;
        QTest::newRow("far future") << (qint64(1) << 40) << u"2107-12-31 23:59:58"_qs;
        // File times a tmpfs keeps at the ends of the 64-bit range.
        QTest::newRow("64-bit end") << std::numeric_limits<qint64>::max() << u"2107-12-31 23:59:58"_qs;
        // Near the ends of the range, adding a zone offset or rounding to a day could overflow, so
        // these rows want the clamped ends and no wrapped date.
        QTest::newRow("64-bit end, one day short") << std::numeric_limits<qint64>::max() - 86400
                                                   << u"2107-12-31 23:59:58"_qs;
        QTest::newRow("64-bit start") << std::numeric_limits<qint64>::min() << u"1980-01-01 00:00:00"_qs;
        QTest::newRow("64-bit start, one second on") << std::numeric_limits<qint64>::min() + 1
                                                     << u"1980-01-01 00:00:00"_qs;
    }
    void localPack()
    {
        QFETCH(qint64, time);
        QFETCH(QString, local);
        LocalDosClock clock;
        QCOMPARE(text(unpackDosDateTime(clock.pack(std::time_t(time)))), local);
    }

    // Packed values order as unsigned numbers, also past 2043 where the top
    // bit is set and a signed reading would turn negative.
    void packedOrder()
    {
        LocalDosClock clock;
        const std::uint32_t dec2009 = clock.pack(utc(2009, 12, 31, 12, 0, 0));
        const std::uint32_t jan2010 = clock.pack(utc(2010, 1, 1, 12, 0, 0));
        const std::uint32_t y2040 = clock.pack(utc(2040, 1, 1, 0, 0, 0));
        const std::uint32_t y2050 = clock.pack(utc(2050, 1, 1, 0, 0, 0));
        QVERIFY(dec2009 < jan2010);
        QVERIFY(y2040 < y2050);
        // Shows that the comparison before it really crosses the sign bit: 2040 is year 60 and
        // leaves the top bit clear, 2050 is year 70, and 70 << 25 is 0x8C000000.
        QVERIFY(std::int32_t(y2050) < 0);
        // 1975 is clamped to 0x00210000, and two seconds into 1980 is the very next value,
        // 0x00210001.
        QVERIFY(clock.pack(utc(1975, 1, 1, 0, 0, 0)) < clock.pack(utc(1980, 1, 1, 0, 0, 2)));
    }

    void twoSecondStep()
    {
        LocalDosClock clock;
        // Starts on an even second: 20 and 21 both pack as 10, 22 and 23 as 11.
        const std::time_t t = utc(2021, 4, 1, 9, 15, 20);
        QCOMPARE(clock.pack(t), clock.pack(t + 1));
        QVERIFY(clock.pack(t + 1) != clock.pack(t + 2));
        QCOMPARE(clock.pack(t + 2), clock.pack(t + 3));
    }

    // Central European time with its two changes of 2021; the same clock is
    // used for every row, so what it remembers of one day must not spoil the next.
    void daylightSaving_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("local");
        QTest::newRow("winter") << qint64(utc(2021, 1, 15, 12, 0, 0)) << u"2021-01-15 13:00:00"_qs;
        QTest::newRow("summer") << qint64(utc(2021, 7, 1, 12, 0, 0)) << u"2021-07-01 14:00:00"_qs;
        // Still 27 March in UTC but already the 28th in local time, so the days of the two do not
        // coincide.
        QTest::newRow("spring, day before") << qint64(utc(2021, 3, 27, 23, 30, 0)) << u"2021-03-28 00:30:00"_qs;
        // The clocks change at 01:00 UTC. This row and the next are an hour apart, yet their local
        // times are two hours apart, so one offset for the whole day would be wrong.
        QTest::newRow("spring, before") << qint64(utc(2021, 3, 28, 0, 30, 0)) << u"2021-03-28 01:30:00"_qs;
        QTest::newRow("spring, after") << qint64(utc(2021, 3, 28, 1, 30, 0)) << u"2021-03-28 03:30:00"_qs;
        QTest::newRow("spring, evening") << qint64(utc(2021, 3, 28, 23, 30, 0)) << u"2021-03-29 01:30:00"_qs;
        // This row and the next are different times with the same local time, 02:30, since the
        // hour is repeated. They pack alike, and the packed value cannot tell them apart.
        QTest::newRow("autumn, before") << qint64(utc(2021, 10, 31, 0, 30, 0)) << u"2021-10-31 02:30:00"_qs;
        QTest::newRow("autumn, after") << qint64(utc(2021, 10, 31, 1, 30, 0)) << u"2021-10-31 02:30:00"_qs;
        QTest::newRow("autumn, evening") << qint64(utc(2021, 10, 31, 22, 0, 0)) << u"2021-10-31 23:00:00"_qs;
    }
    void daylightSaving()
    {
        QFETCH(qint64, time);
        QFETCH(QString, local);
        SKIP_WITHOUT_ZONE_SETTING();
        // One hour east of UTC, summer time from the last Sunday of March at 02:00 to the last
        // Sunday of October at 03:00, both local.
        useZone("CET-1CEST,M3.5.0,M10.5.0/3");
        // Created on the first row that gets here, after the zone is set, and kept as a member
        // because the test object outlives the rows.
        if (!m_sharedClock)
            m_sharedClock = std::make_unique<LocalDosClock>();
        // A clock with no earlier calls gives the reference; if only the shared one fails, what it
        // remembered is at fault.
        LocalDosClock fresh;
        QCOMPARE(text(unpackDosDateTime(fresh.pack(std::time_t(time)))), local);
        QCOMPARE(text(unpackDosDateTime(m_sharedClock->pack(std::time_t(time)))), local);
    }

    // The threads of a scan share one clock.  Days far apart that share a
    // slot of its table (4,096 days apart) and days of a change of offset
    // come out as a clock of one's own gives them, whichever thread asks.
    void sharedByThreads()
    {
        useZone("CET-1CEST,M3.5.0,M10.5.0/3");
        std::vector<std::time_t> times;
        // Half an hour before the spring change of 1990, so the first time already lies on a day
        // with two offsets.
        const std::time_t start = utc(1990, 3, 25, 0, 30, 0);
        for (int k = 0; k < 4000; ++k) {
            // Steps of three days cover about 33 years, and the second term varies the time of
            // day: k = 1 lies 3 days and 7,919 seconds after the start. The partner 4,096 days
            // later wants the same slot for another day.
            const std::time_t t = start + std::time_t(k) * 86400 * 3 + (k * 7919) % 86400;
            times.push_back(t);
            times.push_back(t + std::time_t(4096) * 86400);
        }
        std::vector<std::uint32_t> want;
        for (std::time_t t : times) {
            // A new clock for each time, so no remembered day can affect the expected values.
            LocalDosClock own;
            want.push_back(own.pack(t));
        }
        LocalDosClock shared;
        // Sized before the threads start: each one appends to its own inner vector, and the outer
        // one is not changed again, so the results need no lock.
        std::vector<std::vector<std::uint32_t>> got(8);
        std::vector<std::thread> threads;
        for (std::size_t w = 0; w < got.size(); ++w)
            threads.emplace_back([&, w] {
                // Each thread walks the times from another place on.
                for (std::size_t i = 0; i < times.size(); ++i)
                    got[w].push_back(shared.pack(times[(i + w * 997) % times.size()]));
            });
        // Joined before any comparison, as a failing QCOMPARE returns from the function, and
        // destroying a thread that is still joinable ends the program.
        for (auto& t : threads)
            t.join();
        // The index repeats each thread's starting offset: thread 1 began at entry 997 of the
        // 8,000, so its first result belongs to want[997].
        for (std::size_t w = 0; w < got.size(); ++w)
            for (std::size_t i = 0; i < times.size(); ++i)
                QCOMPARE(got[w][i], want[(i + w * 997) % times.size()]);
    }
};

QTEST_GUILESS_MAIN(TestDosTime)
#include "tst_dostime.moc"
