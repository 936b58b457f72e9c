/*
 * Pins down the order that compnames gives to file names and relative paths: punctuation first,
 * then digits, letters and high bytes, with letter case folded. Two data tables hold pairs of
 * names with the expected sign, and one shared body checks each row in both directions and again
 * through compnamesKey. Two further tests need no table: one walks a ranked list of single
 * characters, the other tries single-byte names against each other to find which compare equal.
 * The tests keep no state between them, so they can run in any order.
 */
#include <engine/NameOrder.h>

#include <QTest>

#include <cctype>

using engine::compnames;
using engine::compnamesKey;

namespace {

// Reduces a comparison result to -1, 0 or 1, so the rows fix the direction but not the magnitude:
// 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }

} // namespace

class TestNameOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before pairs() and then calls pairs() once per row. An order of -1 means a
    // sorts before b, 1 after it, and 0 that the two compare equal.
    void pairs_data()
    {
        // The column names and types must match the QFETCH lines in pairs(), which look them up by
        // name.
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("report-2 before report_2") << QByteArray("report-2") << QByteArray("report_2") << -1;
        // Plain byte order would give the opposite, since "-" is 0x2d and "." is 0x2e.
        QTest::newRow("a.txt before a-b.txt") << QByteArray("a.txt") << QByteArray("a-b.txt") << -1;
        QTest::newRow("file~1 before file01") << QByteArray("file~1") << QByteArray("file01") << -1;
        QTest::newRow("case ignored") << QByteArray("README.TXT") << QByteArray("readme.txt") << 0;
        QTest::newRow("case ignored, mixed") << QByteArray("MakeFile") << QByteArray("mAKEfILE") << 0;
        // The letter decides before case does: z comes after a, although the byte "Z" (0x5a) is
        // below "a" (0x61).
        QTest::newRow("letters before case") << QByteArray("Zebra") << QByteArray("apple") << 1;
        QTest::newRow("bracket before letters") << QByteArray("[x]") << QByteArray("A") << -1;
        QTest::newRow("digits before letters") << QByteArray("a1") << QByteArray("aa") << -1;
        QTest::newRow("blank before bang") << QByteArray("a b") << QByteArray("a!b") << -1;
        QTest::newRow("bracket before underscore") << QByteArray("[x]") << QByteArray("_x") << -1;
        QTest::newRow("tilde before plus") << QByteArray("x~1") << QByteArray("x+1") << -1;
        QTest::newRow("equals before digits") << QByteArray("x=1") << QByteArray("x0") << -1;
        QTest::newRow("apostrophe before hyphen") << QByteArray("it's") << QByteArray("it-s") << -1;
        QTest::newRow("shorter first") << QByteArray("abc") << QByteArray("abcd") << -1;
        QTest::newRow("both empty") << QByteArray() << QByteArray() << 0;
        QTest::newRow("empty first") << QByteArray() << QByteArray("a") << -1;
        QTest::newRow("high bytes after letters") << QByteArray("\xc3\xa9.txt") << QByteArray("z.txt") << 1;
        QTest::newRow("high bytes in code order") << QByteArray("\x80") << QByteArray("\xff") << -1;
        QTest::newRow("\xc3\x89 folds to \xc3\xa9") << QByteArray("\xc3\x89") << QByteArray("\xc3\xa9") << 0;
        QTest::newRow("equal names") << QByteArray("same.txt") << QByteArray("same.txt") << 0;
        QTest::newRow("colon is not hyphen") << QByteArray("a:b") << QByteArray("a-b") << -1;
        // A backslash is an ordinary character here. Treated as a separator like "/", it would
        // sort before the hyphen and give -1.
        QTest::newRow("backslash is its own") << QByteArray("a\\b") << QByteArray("a-b") << 1;
        // In a relative path "/" sorts before every other character, so the
        // files of a folder stay together.
        QTest::newRow("folder's files before blank") << QByteArray("a/x") << QByteArray("a b") << -1;
        QTest::newRow("folder's files before extension") << QByteArray("a/x") << QByteArray("a.txt") << -1;
        QTest::newRow("slash is not apostrophe") << QByteArray("a/b") << QByteArray("a'b") << -1;
        // The slash has to rank below even byte 0x01, though its own value is 0x2f.
        QTest::newRow("slash before control byte") << QByteArray("a/b") << QByteArray("a\x01b") << -1;
        QTest::newRow("file before its namesake's files") << QByteArray("a") << QByteArray("a/x") << -1;
        QTest::newRow("paths case ignored") << QByteArray("Photos/a.jpg") << QByteArray("photos/A.JPG") << 0;
        // The first differing folder name decides, b before c, and the greater depth of the first
        // path plays no part.
        QTest::newRow("deeper folder inside") << QByteArray("a/b/z") << QByteArray("a/c") << -1;
    }

    // Letter case beyond ASCII: the simple case folding of UTF-8, as the file
    // systems that ignore case compare names; bytes that are not UTF-8
    // compare as bytes.
    void foldedPairs_data()
    {
        // The same three columns as in pairs_data, because foldedPairs() hands its rows to
        // pairs().
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("Czech \xc5\xbdlu\xc5\xa5 and \xc5\xbelu\xc5\xa5")
            << QByteArray("\xc5\xbdlu\xc5\xa5.txt") << QByteArray("\xc5\xbelu\xc5\xa5.txt") << 0;
        QTest::newRow("Czech, all capitals") << QByteArray("\xc5\xbdLU\xc5\xa4.TXT")
                                             << QByteArray("\xc5\xbelu\xc5\xa5.txt") << 0;
        QTest::newRow("German \xc3\x84rger and \xc3\xa4rger")
            << QByteArray("\xc3\x84rger.txt") << QByteArray("\xc3\xa4rger.txt") << 0;
        QTest::newRow("\xc3\x84 is not A") << QByteArray("\xc3\x84rger.txt") << QByteArray("Arger.txt") << 1;
        // Simple folding maps one character to one: "\xc3\x9f" stays apart
        // from "ss", and the capital sharp s folds to it.
        QTest::newRow("\xc3\x9f is not SS") << QByteArray("Stra\xc3\x9f" "e") << QByteArray("STRASSE") << 1;
        QTest::newRow("\xc3\x9f is not ss") << QByteArray("\xc3\x9f") << QByteArray("ss") << 1;
        QTest::newRow("capital sharp s is \xc3\x9f") << QByteArray("STRA\xe1\xba\x9e" "E")
                                                     << QByteArray("stra\xc3\x9f" "e") << 0;
        QTest::newRow("Greek \xce\xa3 and \xcf\x83") << QByteArray("\xce\xa3") << QByteArray("\xcf\x83") << 0;
        QTest::newRow("Greek final \xcf\x82 and \xcf\x83") << QByteArray("\xcf\x82") << QByteArray("\xcf\x83") << 0;
        QTest::newRow("Greek \xce\xa3 and final \xcf\x82") << QByteArray("\xce\x9f\xce\xa3")
                                                            << QByteArray("\xce\xbf\xcf\x82") << 0;
        // Plain (not Turkic) folding: I and i are one letter; dotted capital
        // I and dotless i fold to themselves.
        QTest::newRow("Turkish I and i") << QByteArray("I") << QByteArray("i") << 0;
        QTest::newRow("Turkish \xc4\xb0 is not i") << QByteArray("\xc4\xb0") << QByteArray("i") << 1;
        QTest::newRow("Turkish \xc4\xb1 is not I") << QByteArray("\xc4\xb1") << QByteArray("I") << 1;
        // Neither letter folds, so the code points decide: U+0130 is below U+0131.
        QTest::newRow("Turkish \xc4\xb0 is not \xc4\xb1") << QByteArray("\xc4\xb0") << QByteArray("\xc4\xb1") << -1;
        // A folded character may take fewer bytes than the name's.
        QTest::newRow("Kelvin sign is k") << QByteArray("\xe2\x84\xaa.txt") << QByteArray("K.TXT") << 0;
        // The Kelvin sign takes three bytes and k takes one, so each name must advance by its own
        // length. After the equal first letters, a against b gives -1.
        QTest::newRow("Kelvin sign, then the rest") << QByteArray("\xe2\x84\xaa" "a") << QByteArray("kb") << -1;
        QTest::newRow("long s is s") << QByteArray("\xc5\xbf") << QByteArray("S") << 0;
        // The whole sequence is a long s and folds to s, while the lone 0xc5 stays a byte and
        // sorts after letters. A bytewise prefix rule would give -1 instead.
        QTest::newRow("cut-off sequence against the whole") << QByteArray("x\xc5") << QByteArray("x\xc5\xbf") << 1;
        QTest::newRow("folded code point order") << QByteArray("\xc3\x89") << QByteArray("\xc5\xbd") << -1;
        // Composed and decomposed forms are not folded together.
        QTest::newRow("no normalisation") << QByteArray("\xc3\xa9") << QByteArray("e\xcc\x81") << 1;
        // Bytes that are not UTF-8 stand for themselves, between characters
        // that fold.
        QTest::newRow("stray byte, then a letter") << QByteArray("\xc3" "A") << QByteArray("\xc3" "a") << 0;
        QTest::newRow("letters around a stray byte") << QByteArray("\xc3\x84\xff\xc3\x84") << QByteArray("\xc3\xa4\xff\xc3\xa4") << 0;
        QTest::newRow("stray bytes differ") << QByteArray("bad\xfe") << QByteArray("BAD\xff") << -1;
        // 0xc0 0xae is an overlong form of ".", which is not valid UTF-8, so 0xc0 counts as a high
        // byte and sorts after the real dot.
        QTest::newRow("overlong dot is not a dot") << QByteArray("a\xc0\xae") << QByteArray("a.") << 1;
        QTest::newRow("surrogate bytes are not folded") << QByteArray("\xed\xa0\x80") << QByteArray("\xed\xa0\x81") << -1;
        // In UTF-8 0xc9 and 0xe9 are lead bytes, but no continuation byte follows them here. They
        // compare as bytes, so 0xc9 comes before 0xe9 instead of folding to it.
        QTest::newRow("Latin-1 \xc9 is a byte") << QByteArray("\xc9t\xc9") << QByteArray("\xe9t\xe9") << -1;
        QTest::newRow("folders beyond ASCII") << QByteArray("\xc3\x84/a") << QByteArray("\xc3\xa4 b") << -1;
    }
    // A slot of its own, so that Qt Test pairs it with foldedPairs_data; QFETCH in pairs() then
    // reads the row of the running test.
    void foldedPairs() { pairs(); }
    void pairs()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, order);
        const std::string sa = a.toStdString(), sb = b.toStdString();
        QCOMPARE(sign(compnames(sa, sb)), order);
        // Swapping the names must flip the sign. A row with order 0 must give 0 both ways.
        QCOMPARE(sign(compnames(sb, sa)), -order);
        // The precomputed keys order exactly as compnames does.
        QCOMPARE(sign(compnamesKey(sa).compare(compnamesKey(sb))), order);
    }

    // blank ! # $ % & ( ) , . ' - ; @ [ ] ^ _ ` { } ~ + = 0-9 a-z, bytes 128 up.
    void characterOrder()
    {
        // One-character names in their expected order. "/", ":" and the backslash are not in this
        // list; pairs_data has rows for them.
        std::vector<std::string> order;
        for (const char* c : {" ", "!", "#", "$", "%", "&", "(", ")", ",", ".", "'", "-", ";", "@", "[", "]", "^",
                              "_", "`", "{", "}", "~", "+", "="})
            order.emplace_back(c);
        for (char c = '0'; c <= '9'; ++c)
            order.emplace_back(1, c);
        // Lower case only: a capital compares equal to its small letter and would break the strict
        // order checked below.
        for (char c = 'a'; c <= 'z'; ++c)
            order.emplace_back(1, c);
        // Ints, because these values may not fit a signed char before the cast. A single byte from
        // 128 up is not UTF-8, so it ranks by its value.
        for (int c : {0x80, 0x9f, 0xc3, 0xe9, 0xff})
            order.emplace_back(1, char(c));
        // Compares each name with all later ones, not just its neighbour, so an order that is not
        // transitive shows up too. The 65 names make 65 * 64 / 2 = 2080 pairs.
        for (std::size_t i = 0; i < order.size(); ++i) {
            for (std::size_t j = i + 1; j < order.size(); ++j) {
                if (compnames(order[i], order[j]) >= 0 || compnames(order[j], order[i]) <= 0)
                    QFAIL(qPrintable(QStringLiteral("\"%1\" should sort before \"%2\"")
                                         .arg(QLatin1String(order[i]), QLatin1String(order[j]))));
            }
        }
        for (char c = 'A'; c <= 'Z'; ++c)
            QCOMPARE(compnames(std::string(1, c), std::string(1, char(c - 'A' + 'a'))), 0);
    }

    // Names are equal exactly when they differ in ASCII case only; every
    // byte but NUL and "/" can stand in a Linux name (":" and "\\" too).
    void equalOnlyByCase()
    {
        // The counters are ints so that the loop can pass 255 and end; an 8-bit counter would wrap
        // to 0.
        for (int x = 1; x < 256; ++x) {
            for (int y = 1; y < 256; ++y) {
                if (x == '/' || y == '/')
                    continue;
                const std::string a(1, char(x)), b(1, char(y));
                // The limit of 128 keeps the C locale functions from joining high bytes: in a
                // Latin-1 locale tolower may map 0xc9 to 0xe9, yet as names these two differ.
                const bool sameLetter = x == y || (std::tolower(x) == std::tolower(y) && x < 128 && y < 128 &&
                                                   std::isalpha(x) && std::isalpha(y));
                if ((compnames(a, b) == 0) != sameLetter)
                    QFAIL(qPrintable(QStringLiteral("bytes %1 and %2").arg(x).arg(y)));
            }
        }
    }
};

// Makes a main() with a QCoreApplication, so no display is needed. The moc include has to come
// after the class, as the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNameOrder)
#include "tst_nameorder.moc"
