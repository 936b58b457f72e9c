/*
 * Checks how the date style, the number separators and the century pivot follow from the locale
 * variables of the environment. The tests set the variables, call InitLocaleStyle() and then read
 * the globals it fills. By default LOCPATH names an empty folder, so the separators come from the
 * built-in table of languages; systemSeparators() replaces it with generated locales to test the
 * other source. Environment and globals belong to the whole process, so cleanup() puts them back
 * after each row.
 */
#include "common/LocaleFixture.h"

#include <platform/Locale.h>
#include <util/LocaleStyle.h>
#include <util/StrUtil.h>

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

using namespace util;

namespace {

// Keeps the length of the view, so it needs no terminating zero, and lets Qt Test print both sides
// when they differ.
QByteArray bytes(std::string_view s) { return QByteArray(s.data(), qsizetype(s.size())); }

// A null array removes the variable and an empty one sets it to the empty string. The rows need
// both, since an empty variable must be treated as if it were unset.
void setOrUnset(const char* name, const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value.constData());
}

} // namespace

// Each data row runs as a test of its own between init() and cleanup(), so a row sees none of the
// variables set by the row before it.
class TestLocaleStyle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // No locale of the system: the separators come from the language.
        qputenv("LOCPATH", QFile::encodeName(m_noLocales.path()).constData());
    }
    void cleanup()
    {
        // Sets "C" instead of removing the variable, so code that runs between tests meets a fixed
        // locale and not that of the user.
        qputenv("LC_ALL", "C");
        qputenv("LANG", "C");
        qunsetenv("LC_TIME");
        qunsetenv("LC_NUMERIC");
        qunsetenv("LOCPATH");
        // Gives DateStyle and CenturyPivot fixed values again: style 0 and, from the year 2001,
        // pivot 1931.
        ApplyDateStyle(0, 2001);
    }

    // The language comes from the first set of LC_ALL, LC_TIME and LANG and
    // chooses the date style and the two number separators.
    void separatorsByLanguage_data()
    {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcTime");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<int>("style");
        QTest::addColumn<char>("decimalChar");
        QTest::addColumn<char>("thousandsChar");
        QTest::addColumn<QByteArray>("grouped");    // Commas of the text 1234567
        QTest::addColumn<QByteArray>("withDecimals"); // Commas of 1234.5, two decimals
        // A null array, which setOrUnset() turns into a removed variable.
        const QByteArray unset;
        QTest::newRow("C") << QByteArray("C") << unset << unset << 0 << '.' << ',' << QByteArray("1,234,567")
                           << QByteArray("1,234.50");
        QTest::newRow("POSIX") << QByteArray("POSIX") << unset << unset << 0 << '.' << ',' << QByteArray("1,234,567")
                               << QByteArray("1,234.50");
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << unset << unset << 0 << '.' << ','
                                 << QByteArray("1,234,567") << QByteArray("1,234.50");
        // With no variable set at all the result is the same as for "C".
        QTest::newRow("nothing set") << unset << unset << unset << 0 << '.' << ',' << QByteArray("1,234,567")
                                     << QByteArray("1,234.50");
        QTest::newRow("en_US") << QByteArray("en_US.UTF-8") << unset << unset << 0 << '.' << ','
                               << QByteArray("1,234,567") << QByteArray("1,234.50");
        // Same separators as en_US but another date style, so the territory counts and not just
        // the language.
        QTest::newRow("en_GB") << QByteArray("en_GB.UTF-8") << unset << unset << 2 << '.' << ','
                               << QByteArray("1,234,567") << QByteArray("1,234.50");
        QTest::newRow("it_IT") << QByteArray("it_IT.UTF-8") << unset << unset << 3 << ',' << '.'
                               << QByteArray("1.234.567") << QByteArray("1.234,50");
        QTest::newRow("fr_FR") << QByteArray("fr_FR.UTF-8") << unset << unset << 4 << ',' << '.'
                               << QByteArray("1.234.567") << QByteArray("1.234,50");
        QTest::newRow("de_DE") << QByteArray("de_DE.UTF-8") << unset << unset << 5 << ',' << '.'
                               << QByteArray("1.234.567") << QByteArray("1.234,50");
        // The modifier after the @ does not matter, and Austria shares the German style.
        QTest::newRow("de_AT@euro") << QByteArray("de_AT@euro") << unset << unset << 5 << ',' << '.'
                                    << QByteArray("1.234.567") << QByteArray("1.234,50");
        QTest::newRow("es_ES") << QByteArray("es_ES") << unset << unset << 6 << ',' << '.' << QByteArray("1.234.567")
                               << QByteArray("1.234,50");
        // French again, but with style 7 and the separators the other way round from fr_FR: the
        // territory decides both.
        QTest::newRow("fr_CA") << QByteArray("fr_CA.UTF-8") << unset << unset << 7 << '.' << ','
                               << QByteArray("1,234,567") << QByteArray("1,234.50");
        QTest::newRow("ru_RU") << QByteArray("ru_RU.UTF-8") << unset << unset << 8 << '.' << ' '
                               << QByteArray("1 234 567") << QByteArray("1 234.50");
        // A language without an entry falls back to the same values as "C".
        QTest::newRow("unlisted language") << QByteArray("ja_JP.UTF-8") << unset << unset << 0 << '.' << ','
                                           << QByteArray("1,234,567") << QByteArray("1,234.50");
        // The date style follows LC_TIME; numbers do not.
        QTest::newRow("LC_TIME before LANG")
            << unset << QByteArray("de_DE.UTF-8") << QByteArray("en_GB.UTF-8") << 5 << '.' << ','
            << QByteArray("1,234,567") << QByteArray("1,234.50");
        QTest::newRow("empty LC_ALL is unset") << QByteArray("") << unset << QByteArray("ru_RU.UTF-8") << 8 << '.'
                                               << ' ' << QByteArray("1 234 567") << QByteArray("1 234.50");
        // LC_ALL is "C" while the other two are German, so any German value in the result would
        // show that the order was wrong.
        QTest::newRow("LC_ALL wins") << QByteArray("C") << QByteArray("de_DE") << QByteArray("de_DE") << 0 << '.'
                                     << ',' << QByteArray("1,234,567") << QByteArray("1,234.50");
    }
    void separatorsByLanguage()
    {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcTime);
        QFETCH(QByteArray, lang);
        QFETCH(int, style);
        QFETCH(char, decimalChar);
        QFETCH(char, thousandsChar);
        QFETCH(QByteArray, grouped);
        QFETCH(QByteArray, withDecimals);
#ifdef _WIN32
        QSKIP("a Windows process takes the user's number format, not LC_ALL, LC_TIME or LANG");
#endif
        setOrUnset("LC_ALL", lcAll);
        setOrUnset("LC_TIME", lcTime);
        setOrUnset("LANG", lang);
        // No row expects a question mark, so a separator that InitLocaleStyle() failed to set
        // cannot pass with a value left from an earlier row.
        DecimalChar = '?';
        ThousandsChar = '?';
        InitLocaleStyle();
        QCOMPARE(DateStyle, style);
        QCOMPARE(DecimalChar, decimalChar);
        QCOMPARE(ThousandsChar, thousandsChar);
        // The pivot lies 70 years before the current year, so it is computed here from the clock;
        // centuryPivot() tests the rule with a fixed year.
        QCOMPARE(CenturyPivot, QDate::currentDate().year() - 70);
        QCOMPARE(bytes(Commas(std::string("1234567"), KindString, 12, 0)), grouped);
        // 1234.5 has an exact binary form, so the second decimal is a plain zero and no rounding
        // can blur the result.
        QCOMPARE(bytes(Commas(static_cast<long double>(1234.5), KindDouble, 0, 2)), withDecimals);
        // The shorter function has to group like Commas() and use the same global separator.
        QCOMPARE(bytes(addcommas(1234567)), grouped);
    }

    // Numbers follow LC_ALL, then LC_NUMERIC, then LANG; dates LC_TIME.
    void numbersFollowTheNumericLocale_data()
    {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcNumeric");
        QTest::addColumn<QByteArray>("lcTime");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<int>("style");
        QTest::addColumn<char>("decimalChar");
        QTest::addColumn<char>("thousandsChar");
        const QByteArray unset;
        // The two sources part here: German separators from LC_NUMERIC, but date style 0 from
        // LANG, since LC_TIME is not set.
        QTest::newRow("LC_NUMERIC before LANG") << unset << QByteArray("de_DE.UTF-8") << unset
                                                << QByteArray("en_US.UTF-8") << 0 << ',' << '.';
        QTest::newRow("LC_ALL before LC_NUMERIC")
            << QByteArray("en_US.UTF-8") << QByteArray("de_DE.UTF-8") << unset << unset << 0 << '.'
            << ',';
        // The reverse case: style 5 comes from LC_TIME and must not bring the German separators
        // with it.
        QTest::newRow("LC_TIME for dates only")
            << unset << QByteArray("en_US.UTF-8") << QByteArray("de_DE.UTF-8") << unset << 5 << '.'
            << ',';
        // The empty variable is passed over and LANG decides both, giving style 3 and the Italian
        // separators.
        QTest::newRow("empty LC_NUMERIC is unset")
            << unset << QByteArray("") << unset << QByteArray("it_IT.UTF-8") << 3 << ',' << '.';
        QTest::newRow("C numbers, German dates")
            << unset << QByteArray("C") << QByteArray("de_DE.UTF-8") << unset << 5 << '.' << ',';
    }
    void numbersFollowTheNumericLocale()
    {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcNumeric);
        QFETCH(QByteArray, lcTime);
        QFETCH(QByteArray, lang);
        QFETCH(int, style);
        QFETCH(char, decimalChar);
        QFETCH(char, thousandsChar);
        setOrUnset("LC_ALL", lcAll);
        setOrUnset("LC_NUMERIC", lcNumeric);
        setOrUnset("LC_TIME", lcTime);
        setOrUnset("LANG", lang);
        // Has to follow the changes to the environment, because it works out the style from the
        // variables as they are at the time of the call.
        InitLocaleStyle();
        QCOMPARE(DateStyle, style);
        QCOMPARE(DecimalChar, decimalChar);
        QCOMPARE(ThousandsChar, thousandsChar);
    }

    // Where the system has the locale, its own separators hold; a space of
    // any width is a blank.
    void systemSeparators_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<char>("decimalChar");
        // A separator is a single char. The narrow no-break space takes three bytes in UTF-8, so
        // it cannot be kept as it is and becomes a plain blank.
        QTest::addColumn<char>("thousandsChar");
        QTest::newRow("en_US") << QByteArray("en_US.UTF-8") << '.' << ',';
        QTest::newRow("de_DE") << QByteArray("de_DE.UTF-8") << ',' << '.';
        // Its date style's table says "." for thousands; the locale a narrow
        // no-break space.
        QTest::newRow("fr_FR") << QByteArray("fr_FR.UTF-8") << ',' << ' ';
    }
    void systemSeparators()
    {
        QFETCH(QByteArray, locale);
        QFETCH(char, decimalChar);
        QFETCH(char, thousandsChar);
#ifdef _WIN32
        QSKIP("the locales are glibc's, made with localedef and found through LOCPATH");
#endif
        const fixture::GeneratedLocales made =
            fixture::generateLocales({QStringLiteral("en_US.UTF-8"), QStringLiteral("de_DE.UTF-8"),
                                      QStringLiteral("fr_FR.UTF-8")});
        // An empty path means that no locales could be made; the reason goes into the skip
        // message.
        if (made.path.isEmpty())
            QSKIP(qPrintable(QStringLiteral("locales cannot be generated here: ") + made.reason));
        // Replaces the empty folder set by init(), which sets it again before the next row.
        qputenv("LOCPATH", QFile::encodeName(made.path).constData());
        platform::NumberSeparators found;
        // Asks the system directly first, so a failure shows whether the lookup went wrong or
        // InitLocaleStyle() did not use its result.
        QVERIFY(platform::systemNumberSeparators(locale.toStdString(), found));
        QCOMPARE(found.decimal, decimalChar);
        QCOMPARE(found.thousands, thousandsChar);
        setOrUnset("LC_ALL", locale);
        InitLocaleStyle();
        QCOMPARE(DecimalChar, decimalChar);
        QCOMPARE(ThousandsChar, thousandsChar);
        // "C" groups nothing and falls back to English (United States).
        QVERIFY(!platform::systemNumberSeparators("C", found));
        // This name is not among the generated locales, so the lookup has to report failure
        // instead of passing off other separators as its own.
        QVERIFY(!platform::systemNumberSeparators("xx_YY.UTF-8", found));
    }

    void centuryPivot()
    {
        // A fixed year keeps the result independent of the clock: 2001 - 70 = 1931.
        ApplyDateStyle(5, 2001);
        QCOMPARE(CenturyPivot, 1931);
        QCOMPARE(DateStyle, 5);
    }

private:
    // Nothing here writes to this folder, so it stays empty and a lookup through LOCPATH finds no
    // locale in it. It has to exist as long as the tests run, hence a member.
    QTemporaryDir m_noLocales;
};

// Runs the tests with a QCoreApplication and no GUI, as nothing here needs a display.
QTEST_GUILESS_MAIN(TestLocaleStyle)
#include "tst_localestyle.moc"
