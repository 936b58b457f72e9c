// The shared sort state of the detail views, the key of each column and the
// date-time texts the keys are read back from.

#include <ui/details/DetailSort.h>

#include <platform/DosTime.h>

#include <QTest>

using ui::DetailSort;
using ui::DetailView;
using ui::SortKeyKind;

namespace {

// Packs calendar fields into the 32-bit DOS form. The time parts default to zero, so dos(1998, 12,
// 5) is midnight of that day. The DOS form stores seconds in steps of two, which is why the tests
// use even seconds; an odd one could not come back unchanged.
std::uint32_t dos(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return platform::packDosDateTime(platform::DosDateTime{y, mo, d, h, mi, s});
}

// A fixed locale keeps the expected texts independent of the settings of the machine that runs the
// tests.
QLocale us() { return QLocale(QLocale::English, QLocale::UnitedStates); }

} // namespace

// Qt Test runs each slot once per row of the table filled by the slot of the same name with _data
// appended; slots without such a partner run once.
class TestDetailSort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clickSequence_data()
    {
        // The clicks are replayed in order on a fresh state; column and ascending describe what is
        // left after the last one.
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::newRow("start") << QList<int>{} << 0 << true;
        // The fresh state is already column 0 ascending, so this click counts as a repeat on the
        // current column and flips the direction.
        QTest::newRow("name column first click sorts descending") << QList<int>{0} << 0 << false;
        QTest::newRow("another column ascending") << QList<int>{2} << 2 << true;
        QTest::newRow("same column again descending") << QList<int>{2, 2} << 2 << false;
        QTest::newRow("third click ascending again") << QList<int>{2, 2, 2} << 2 << true;
        // The second click leaves column 2 descending. The click on column 1 must drop that
        // direction rather than carry it over.
        QTest::newRow("switching columns resets to ascending") << QList<int>{2, 2, 1} << 1 << true;
    }

    void clickSequence()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(int, column);
        QFETCH(bool, ascending);
        DetailSort sort(us());
        for (int c : clicks)
            sort.columnClick(c);
        QCOMPARE(sort.sortColumn, column);
        QCOMPARE(sort.sortAscending, ascending);
    }

    void stateSharedBetweenViews()
    {
        // One state for both views: column 2 clicked in the single-folder
        // view makes a first click on column 2 of the two-folder view descend.
        DetailSort sort(us());
        // columnClick takes no view argument, so the two calls differ only in the view they stand
        // for, and the second one is a repeat click.
        sort.columnClick(2); // onlyDetailsView
        sort.columnClick(2); // bothDetailsView
        QCOMPARE(sort.sortColumn, 2);
        QVERIFY(!sort.sortAscending);
    }

    void keyKinds_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("kinds");
        // Turns the kinds into ints for the table. The position in the list is the column index,
        // so inserting an entry shifts the expectations for the columns after it.
        auto k = [](std::initializer_list<SortKeyKind> l) {
            QList<int> out;
            for (auto x : l)
                out << int(x);
            return out;
        };
        using K = SortKeyKind;
        // Mode 1 has no separate column for the other name, so the size is column 1 and the date
        // column 2. The trailing None entries ask for columns 3 and 4, beyond the last one of this
        // view.
        QTest::newRow("single, long names") << int(DetailView::Only) << 1
                                            << k({K::Caption, K::Size, K::DateTime, K::None, K::None});
        QTest::newRow("single, DOS names") << int(DetailView::Only) << 0
                                           << k({K::Caption, K::Text, K::Size, K::DateTime, K::None});
        // Size and date come twice, folder 1 in columns 1 and 2 and folder 2 in columns 3 and 4.
        QTest::newRow("two-folder, long names")
            << int(DetailView::Both) << 1 << k({K::Caption, K::Size, K::DateTime, K::Size, K::DateTime, K::None});
        // With DOS names each folder also gets a text column ahead of its size, which moves folder
        // 2's group to columns 4 to 6.
        QTest::newRow("two-folder, DOS names")
            << int(DetailView::Both) << 0
            << k({K::Caption, K::Text, K::Size, K::DateTime, K::Text, K::Size, K::DateTime, K::None});
    }

    void keyKinds()
    {
        QFETCH(int, view);
        QFETCH(int, mode);
        QFETCH(QList<int>, kinds);
        for (int c = 0; c < kinds.size(); ++c)
            QCOMPARE(int(DetailSort::keyKind(DetailView(view), mode, c)), kinds[c]);
    }

    void sizeOrder_data()
    {
        QTest::addColumn<QString>("smaller"); // sorts first ascending
        QTest::addColumn<QString>("larger");
        // Compared as plain text, "10,000" would come first because '1' is below '9'. The left
        // padding of the keys lines up the digits, so a blank meets the extra leading digit.
        QTest::newRow("9,999 before 10,000") << "9,999" << "10,000";
        QTest::newRow("999 before 1,000") << "999" << "1,000";
        QTest::newRow("0 before 5") << "0" << "5";
        // Keys are as wide as the largest 64-bit size, so longer texts sort
        // by number too.
        QTest::newRow("99,999,999 before 100,000,000") << "99,999,999" << "100,000,000";
        QTest::newRow("999,999,999 before 1,000,000,000") << "999,999,999" << "1,000,000,000";
        // The left value is 2^31, one more than a signed 32-bit number can hold, and the right one
        // is 2^63 - 1.
        QTest::newRow("2,147,483,648 before the largest 64-bit size")
            << "2,147,483,648" << "9,223,372,036,854,775,807";
    }

    void sizeOrder()
    {
        QFETCH(QString, smaller);
        QFETCH(QString, larger);
        // sizeKey is static and knows no locale, while the comparison does. The padding therefore
        // has to hold up under the collation of each of these locales.
        for (const QLocale& l : {us(), QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
            DetailSort sort(l);
            QVERIFY2(sort.compareKeys(DetailSort::sizeKey(smaller), DetailSort::sizeKey(larger)) < 0,
                     qPrintable(l.name()));
            // compareKeys applies the direction itself, so callers must not negate its result
            // again.
            sort.sortAscending = false;
            QVERIFY(sort.compareKeys(DetailSort::sizeKey(smaller), DetailSort::sizeKey(larger)) > 0);
        }
        // The full width is 25 characters, the length of the largest value with its six commas: 20
        // blanks + 5, 19 + 6, 14 + 11, and no blank at all for the last one.
        QCOMPARE(DetailSort::sizeKey(QStringLiteral("9,999")), QString(20, u' ') + QStringLiteral("9,999"));
        QCOMPARE(DetailSort::sizeKey(QStringLiteral("10,000")), QString(19, u' ') + QStringLiteral("10,000"));
        QCOMPARE(DetailSort::sizeKey(QStringLiteral("100,000,000")), QString(14, u' ') + QStringLiteral("100,000,000"));
        QCOMPARE(DetailSort::sizeKey(QStringLiteral("9,223,372,036,854,775,807")),
                 QStringLiteral("9,223,372,036,854,775,807"));
    }

    void collation()
    {
        DetailSort sort(us());
        // Letters alphabetically, lowercase before the same uppercase letter,
        // case-sensitive: neither pair compares equal.
        QVERIFY(sort.compareKeys(QStringLiteral("apple"), QStringLiteral("Banana")) < 0);
        // The two names differ in case alone, so the case decides only after the letters have
        // tied.
        QVERIFY(sort.compareKeys(QStringLiteral("readme.txt"), QStringLiteral("README.TXT")) < 0);
        QVERIFY(sort.compareKeys(QStringLiteral("ReadMe.txt"), QStringLiteral("README.TXT")) != 0);
        // A blank counts, and sorts before every digit.
        QVERIFY(sort.compareKeys(QStringLiteral(" 9"), QStringLiteral("10")) < 0);
    }

    void twoDigitYears_data()
    {
        QTest::addColumn<int>("pivot");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        // The pivot is the first year of a hundred-year window. With 1931 it runs from 1931 to
        // 2030, so 30 lands on its last year and 31 on its first.
        QTest::newRow("pivot 1931: 30 is 2030") << 1931 << "3/9/30 2:22:06 PM" << "2030/03/09 14:22:06";
        QTest::newRow("pivot 1931: 31 is 1931") << 1931 << "3/9/31 2:22:06 PM" << "1931/03/09 14:22:06";
        QTest::newRow("pivot 1956: 98 is 1998") << 1956 << "12/5/98 1:00:00 AM" << "1998/12/05 01:00:00";
        QTest::newRow("pivot 1956: 55 is 2055") << 1956 << "1/1/55 11:59:58 PM" << "2055/01/01 23:59:58";
        // 12 PM stays hour 12, while 12 AM below becomes hour 00.
        QTest::newRow("pivot 1956: 56 is 1956") << 1956 << "1/1/56 12:00:02 PM" << "1956/01/01 12:00:02";
        // A text without a time reads as midnight and gives a key of the same shape as one with a
        // time.
        QTest::newRow("midnight, date alone") << 1956 << "12/25/98" << "1998/12/25 00:00:00";
        QTest::newRow("midnight with the appended time") << 1956 << "12/5/98 12:00:00 AM" << "1998/12/05 00:00:00";
        // Text that cannot be parsed gives an empty key.
        QTest::newRow("not a date") << 1956 << "yesterday" << "";
    }

    void twoDigitYears()
    {
        QFETCH(int, pivot);
        QFETCH(QString, text);
        QFETCH(QString, key);
        ui::DetailDateFormat dates(us(), pivot);
        // The table rests on a two-digit year in the US date layout, so this is checked before the
        // key.
        QVERIFY(dates.twoDigitYear());
        QCOMPARE(dates.dateTimeKey(text), key);
    }

    void dateKeysOrderChronologically()
    {
        // Year first: 1/2/99 (1999) sorts before 1/1/20 (2020) with pivot 1956,
        // though "1/1/20" comes first as text.
        DetailSort sort(us(), 1956);
        // Each time goes from packed value to shown text to key, so the order is tested on what
        // the view displays.
        const QString a = sort.dates().modifiedText(dos(1999, 1, 2, 10));
        const QString b = sort.dates().modifiedText(dos(2020, 1, 1, 9));
        QCOMPARE(a, QStringLiteral("1/2/99 10:00:00 AM"));
        QVERIFY(sort.compareKeys(sort.key(SortKeyKind::DateTime, a), sort.key(SortKeyKind::DateTime, b)) < 0);
        // And to the second.
        const QString c = sort.dates().modifiedText(dos(2020, 1, 1, 9, 0, 2));
        QVERIFY(sort.compareKeys(sort.key(SortKeyKind::DateTime, b), sort.key(SortKeyKind::DateTime, c)) < 0);
    }

    void separatorsOfTheLocale()
    {
        ui::DetailDateFormat german(QLocale(QLocale::German, QLocale::Germany), 1956);
        QCOMPARE(german.dateFormat(), QStringLiteral("dd.MM.yy"));
        QCOMPARE(german.timeFormat(), QStringLiteral("HH:mm:ss"));
        // The key reorders the fields to year, month, day but keeps the separator of the locale,
        // here a dot where the US keys have a slash. Keys are thus comparable only within one
        // locale.
        QCOMPARE(german.dateTimeKey(QStringLiteral("05.12.98 14:03:04")), QStringLiteral("1998.12.05 14:03:04"));
    }

    void midnightTexts_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<uint>("time");
        QTest::addColumn<QString>("text");
        // At exact midnight the length of the date text decides: "12/5/98" has 7 characters and
        // gets the time, while texts of 6 or 8 characters stand alone.
        QTest::newRow("7-character date gets the time")
            << us() << uint(dos(1998, 12, 5)) << "12/5/98 12:00:00 AM";
        QTest::newRow("6-character date stays alone") << us() << uint(dos(1998, 1, 5)) << "1/5/98";
        QTest::newRow("8-character date stays alone") << us() << uint(dos(1998, 12, 25)) << "12/25/98";
        QTest::newRow("German 8-character date stays alone")
            << QLocale(QLocale::German, QLocale::Germany) << uint(dos(1998, 12, 5)) << "05.12.98";
        // The time is not midnight, so it is shown whatever the length of the date.
        QTest::newRow("a second after midnight") << us() << uint(dos(1998, 12, 5, 0, 0, 2)) << "12/5/98 12:00:02 AM";
        QTest::newRow("afternoon") << us() << uint(dos(2001, 3, 9, 14, 22, 6)) << "3/9/01 2:22:06 PM";
        QTest::newRow("time zone field dropped")
            << QLocale(QLocale::English, QLocale::UnitedKingdom) << uint(dos(2001, 3, 9, 14, 22, 6))
            << "09/03/2001 14:22:06";
    }

    void midnightTexts()
    {
        QFETCH(QLocale, locale);
        QFETCH(uint, time);
        QFETCH(QString, text);
        QCOMPARE(ui::DetailDateFormat(locale, 1956).modifiedText(time), text);
    }

    // The views sort by keys made straight from the file times; they must be
    // the keys the shown texts read back as, in every layout of date.
    void keysReadBackFromTexts_data()
    {
        QTest::addColumn<QLocale>("locale");
        // Only the first element names std::pair: the element type is deduced from it, and the
        // braced ones after it are converted to that type.
        for (auto [lang, country] : {std::pair{QLocale::English, QLocale::UnitedStates},
                                     {QLocale::English, QLocale::UnitedKingdom},
                                     {QLocale::German, QLocale::Germany},
                                     {QLocale::French, QLocale::France},
                                     {QLocale::Japanese, QLocale::Japan},
                                     {QLocale::Finnish, QLocale::Finland},
                                     {QLocale::Hungarian, QLocale::Hungary}})
            QTest::newRow(qPrintable(QLocale(lang, country).name())) << QLocale(lang, country);
        QTest::newRow("C") << QLocale::c();
    }

    void keysReadBackFromTexts()
    {
        QFETCH(QLocale, locale);
        ui::DetailDateFormat dates(locale, 1956);
        for (int i = 0; i < 400; ++i) {
            // Covers 1980 to 2107, the full range of the 7-bit DOS year. Since 7 and 128 share no
            // factor, 128 steps visit each year once. Years after 2055 fall outside the pivot
            // window: where the locale shows two digits, 2060 reads back as 1960, and the direct
            // key must agree.
            const int year = 1980 + (i * 7) % 128;
            // Days stop at 28 so that they exist in every month, and the seconds are even.
            const std::uint32_t t =
                dos(year, 1 + i % 12, 1 + (i * 5) % 28, (i * 11) % 24, (i * 13) % 60, (i % 3 == 0) ? 0 : (i * 2) % 60);
            const QString text = dates.modifiedText(t);
            QCOMPARE(dates.dateTimeKeyOf(t), dates.dateTimeKey(text));
        }
        // Midnights, with and without the appended time.
        for (std::uint32_t t : {dos(1998, 12, 5), dos(1998, 1, 5), dos(2020, 10, 10)})
            QCOMPARE(dates.dateTimeKeyOf(t), dates.dateTimeKey(dates.modifiedText(t)));
    }

    void rowsCompare()
    {
        DetailSort sort(us(), 1956);
        // The rows are chosen so that a comes first by name and by size but last by date; the
        // change of sign below shows that the chosen column is really used.
        const QStringList a{QStringLiteral("a.txt"), QStringLiteral("9,999"), QStringLiteral("1/2/99 10:00:00 AM")};
        const QStringList b{QStringLiteral("B.txt"), QStringLiteral("10,000"), QStringLiteral("1/1/99 10:00:00 AM")};
        QVERIFY(sort.compareRows(DetailView::Only, 1, a, b) < 0);
        // Setting the field directly leaves the direction ascending, which a second columnClick
        // might not.
        sort.sortColumn = 1;
        QVERIFY(sort.compareRows(DetailView::Only, 1, a, b) < 0);
        sort.sortColumn = 2;
        QVERIFY(sort.compareRows(DetailView::Only, 1, a, b) > 0);
        // A column the view does not have compares equal.
        sort.sortColumn = 4;
        QCOMPARE(sort.compareRows(DetailView::Only, 1, a, b), 0);
        sort.sortColumn = 3;
        QCOMPARE(sort.compareRows(DetailView::Only, 1, a, b), 0);
        // DOS names: "Modified" is column 3, after the long name.
        const QStringList da{a[0], QStringLiteral("zeta.txt"), a[1], a[2]};
        const QStringList db{b[0], QStringLiteral("alpha.txt"), b[1], b[2]};
        // sortColumn is still 3 from the check above. In mode 1 that column did not exist; in mode
        // 0 it holds the date, so the same state now gives an order.
        QVERIFY(sort.compareRows(DetailView::Only, 0, da, db) > 0);
        sort.sortColumn = 1;
        QVERIFY(sort.compareRows(DetailView::Only, 0, da, db) > 0);
        sort.sortAscending = false;
        QVERIFY(sort.compareRows(DetailView::Only, 0, da, db) < 0);
    }
};

// Runs without a GUI application, which is enough for sorting and formatting. The moc include
// after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDetailSort)
#include "tst_detailsort.moc"
