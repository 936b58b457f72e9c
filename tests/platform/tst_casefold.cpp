// The case folding table against ICU's simple case folding, and the UTF-8
// reading it rests on.

#include <platform/CaseFold.h>

#include <QTest>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

// The table is compared with ICU over the whole code point range, and a few named foldings then
// show which kind of folding is meant.
class TestCaseFold : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every code point folds as ICU's default (non-Turkic) simple folding.
    void everyCodePointAsIcu()
    {
        int folding = 0;
        for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
            const char32_t mine = platform::foldCase(static_cast<char32_t>(c));
            const UChar32 icu = u_foldCase(c, U_FOLD_CASE_DEFAULT);
            if (mine != static_cast<char32_t>(icu))
                QFAIL(qPrintable(QStringLiteral("U+%1 folds to U+%2, ICU says U+%3")
                                     .arg(c, 4, 16, QLatin1Char('0'))
                                     .arg(uint(mine), 4, 16, QLatin1Char('0'))
                                     .arg(icu, 4, 16, QLatin1Char('0'))));
            // Counts the code points that ICU itself changes. Without the check after the loop,
            // two foldings that both returned their argument would agree everywhere and pass.
            folding += icu != c;
        }
        QVERIFY(folding > 1400);
    }

    void someFoldings_data()
    {
        QTest::addColumn<uint>("from");
        QTest::addColumn<uint>("to");
        QTest::newRow("A") << 0x41u << 0x61u;
        QTest::newRow("\xc5\xbd") << 0x17Du << 0x17Eu;
        QTest::newRow("\xce\xa3") << 0x3A3u << 0x3C3u;
        QTest::newRow("final \xcf\x82") << 0x3C2u << 0x3C3u;
        // Simple folding gives one code point for one, so sharp s, whose full folding is two
        // letters, stays as it is, while its capital form folds to it.
        QTest::newRow("\xc3\x9f stays") << 0xDFu << 0xDFu;
        QTest::newRow("capital sharp s") << 0x1E9Eu << 0xDFu;
        QTest::newRow("\xc4\xb0 stays") << 0x130u << 0x130u;
        QTest::newRow("\xc4\xb1 stays") << 0x131u << 0x131u;
        QTest::newRow("Kelvin sign") << 0x212Au << 0x6Bu;
        QTest::newRow("Adlam, the last") << 0x1E921u << 0x1E943u;
        QTest::newRow("past the table") << 0x10FFFFu << 0x10FFFFu;
    }
    void someFoldings()
    {
        QFETCH(uint, from);
        QFETCH(uint, to);
        QCOMPARE(uint(platform::foldCase(from)), to);
    }

    // decodeUtf8 takes exactly the sequences of more than one byte that
    // ICU's strict reading takes, for every two- and three-byte prefix and
    // the edges of the four-byte ones; encodeUtf8 writes them back.
    void utf8AsIcu()
    {
        // True when both readers agree on length and code point for the first n bytes and, where a
        // sequence was taken, encoding it gives back the same bytes.
        auto check = [](const unsigned char* s, int n) {
            char32_t cp = 0;
            const int mine = platform::decodeUtf8(s, static_cast<std::size_t>(n), cp);
            int i = 0;
            UChar32 c;
            U8_NEXT(s, i, n, c);
            // U8_NEXT gives a negative value for an ill-formed sequence, and a single byte stays
            // below 0x80. Both become 0 here, the result decodeUtf8 must give when it takes no
            // longer sequence.
            const int icu = c >= 0x80 ? i : 0;
            if (mine != icu || (icu && cp != static_cast<char32_t>(c)))
                return false;
            if (mine) {
                unsigned char out[4];
                if (platform::encodeUtf8(cp, out) != mine || std::memcmp(out, s, static_cast<std::size_t>(mine)) != 0)
                    return false;
            }
            return true;
        };
        for (int a = 0x80; a < 0x100; ++a)
            for (int b = 0; b < 0x100; ++b) {
                const unsigned char two[2] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b)};
                QVERIFY2(check(two, 2), qPrintable(QStringLiteral("%1 %2").arg(a, 0, 16).arg(b, 0, 16)));
                // The values lie on and just outside the ends of the trail byte range, 0x80 to
                // 0xBF, so a bound that is off by one shows.
                for (int c : {0x00, 0x7F, 0x80, 0xBF, 0xC0})
                    for (int d : {0x80, 0xBF, 0x41}) {
                        const unsigned char four[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                                       static_cast<unsigned char>(c), static_cast<unsigned char>(d)};
                        // With a length of 3, a four-byte lead such as F0 is cut short and must be
                        // refused, although its fourth byte lies in the array.
                        QVERIFY2(check(four, 3) && check(four, 4),
                                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(a, 0, 16).arg(b, 0, 16).arg(c, 0, 16).arg(d, 0, 16)));
                    }
            }
    }
};

QTEST_GUILESS_MAIN(TestCaseFold)
#include "tst_casefold.moc"
