/*
 * Pins down the string and number helpers of util: counting and finding a pattern, grouping
 * digits, right-justifying, and reading an integer from loosely written text. Most tests are a
 * pair, a _data function that lists the rows and a function that runs once for each of them. The
 * formatters read the globals DecimalChar and ThousandsChar, so both are put back to point and
 * comma before and after each row. The one error case installs a halt handler of its own, which
 * records the error and lets the test program go on.
 */
#include <util/ErrorReport.h>
#include <util/StrUtil.h>

#include <QTest>

#include <cstdint>
#include <limits>
#include <vector>

using namespace util;

namespace {

// A string_view need not end in a zero byte, so the copy takes its length from the view.
QByteArray bytes(std::string_view s) { return QByteArray(s.data(), qsizetype(s.size())); }

// Takes the place of the program's handler and keeps messages and exit statuses in the order they
// come. Because endProgram returns here, the function that raised the error runs on and gives its
// caller a result, which the test can check as well.
class RecordingHalt final : public HaltHandler {
public:
    std::vector<std::string> shown;
    std::vector<int> exits;
    void showHaltMessage(std::string_view message) override { shown.emplace_back(message); }
    void endProgram(int exitStatus) override { exits.push_back(exitStatus); }
};

// Says which alternative of CommasValue a row fills. This is separate from the kind number,
// because some rows pass a real value with an integer kind.
enum ValueType { Int, Real, Text };

} // namespace

class TestStrUtil : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // cleanNumStr and addcommas change these two globals, and the expected texts of the other
    // tests are written with point and comma.
    void init()
    {
        DecimalChar = '.';
        ThousandsChar = ',';
    }
    void cleanup() { init(); }

    void strCountAndPos_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("pos");
        QTest::newRow("four slashes, last") << QByteArray("/") << QByteArray("/home/ann/Data/*.*") << 4 << 4 << 15;
        QTest::newRow("four slashes, first") << QByteArray("/") << QByteArray("/home/ann/Data/*.*") << 4 << 1 << 1;
        QTest::newRow("past the last") << QByteArray("/") << QByteArray("/home/ann/Data/*.*") << 4 << 5 << 0;
        QTest::newRow("from the end") << QByteArray("/") << QByteArray("/home/ann/Data/*.*") << 4 << -1 << 15;
        QTest::newRow("second from the end") << QByteArray("/") << QByteArray("/home/ann/Data/*.*") << 4 << -2 << 10;
        QTest::newRow("fourth from the end") << QByteArray("/") << QByteArray("/home/ann/Data/*.*") << 4 << -4 << 1;
        QTest::newRow("fifth from the end") << QByteArray("/") << QByteArray("/home/ann/Data/*.*") << 4 << -5 << 0;
        // The doubled backslashes are C++ escapes; the text has single ones at 3, 5, 7 and 9.
        QTest::newRow("backslash path") << QByteArray("\\") << QByteArray("C:\\a\\b\\c\\d.txt") << 4 << 4 << 9;
        QTest::newRow("no separator") << QByteArray("/") << QByteArray("*.*") << 0 << 0 << 0;
        // There is no find number zero, so the answer is 0 although the text has two slashes.
        QTest::newRow("n zero") << QByteArray("/") << QByteArray("/a/b") << 2 << 0 << 0;
        QTest::newRow("empty text") << QByteArray("/") << QByteArray() << 0 << 1 << 0;
        // An empty pattern counts as found nowhere, not as found between all characters.
        QTest::newRow("empty pattern") << QByteArray() << QByteArray("abc") << 0 << 1 << 0;
        // The literal is split because the b would otherwise be read as one more hex digit of the
        // escape. The text has four bytes, with finds at 2 and 4.
        QTest::newRow("high byte") << QByteArray("\xff") << QByteArray("a\xff" "b\xff") << 2 << 2 << 4;
        // Counting consumes each find; locating blots out only its first byte.
        QTest::newRow("overlap, count") << QByteArray("aa") << QByteArray("aaaa") << 2 << 3 << 3;
        // In "aaa" the pattern stands at 1 and, overlapping, at 2. Counting steps over the whole
        // first find and sees one, while locating still reaches the second.
        QTest::newRow("overlap, odd") << QByteArray("aa") << QByteArray("aaa") << 1 << 2 << 2;
        // The overlapping finds in "aaaa" are at 1, 2 and 3, so a fourth does not exist.
        QTest::newRow("overlap, too many") << QByteArray("aa") << QByteArray("aaaa") << 2 << 4 << 0;
        QTest::newRow("longer pattern") << QByteArray("ab") << QByteArray("xabyab") << 2 << 2 << 5;
        QTest::newRow("pattern longer than text") << QByteArray("abc") << QByteArray("ab") << 0 << 1 << 0;
    }
    void strCountAndPos()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, text);
        QFETCH(int, count);
        QFETCH(int, n);
        QFETCH(int, pos);
        QCOMPARE(StrCount(pattern.toStdString(), text.toStdString()), count);
        QCOMPARE(StrPosN(n, pattern.toStdString(), text.toStdString()), pos);
    }

    void lastSeparatorTwoWays_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("deep") << QByteArray("/a/bb/ccc/dddd/*.*");
        QTest::newRow("root") << QByteArray("/*.*");
        QTest::newRow("trailing") << QByteArray("/tmp/");
        QTest::newRow("none") << QByteArray("*.txt");
    }
    void lastSeparatorTwoWays()
    {
        QFETCH(QByteArray, path);
        const std::string p = path.toStdString();
        // For a single character finds cannot overlap, so the last find is also the one whose
        // number is the count. Without a slash the count is 0, and n = 0 gives 0 too.
        QCOMPARE(StrPosN(-1, "/", p), StrPosN(StrCount("/", p), "/", p));
        // lastIndexOf counts from 0 and returns -1 for none; adding 1 turns both into the
        // convention of StrPosN. For "/tmp/" that is 4 + 1 = 5.
        QCOMPARE(StrPosN(-1, "/", p), int(path.lastIndexOf('/')) + 1);
    }

    void commas_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("intValue");
        QTest::addColumn<double>("realValue");
        QTest::addColumn<QByteArray>("textValue");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QByteArray>("expected");
        // These rows share kind 7 and a width of 12, which does not pad a text: 1234567 comes back
        // as nine characters.
        auto textRow = [](const char* name, const char* value, const char* expected, int width = 12) {
            QTest::newRow(name) << 7 << int(Text) << qint64(0) << 0.0 << QByteArray(value) << width << 0
                                << QByteArray(expected);
        };
        textRow("text 1234567", "1234567", "1,234,567");
        textRow("text -1234", "-1234", "-1,234");
        textRow("text 123", "123", "123");
        textRow("text 1000", "1000", "1,000");
        textRow("text 0", "0", "0");
        textRow("text 64-bit size", "5368709120", "5,368,709,120");
        // The commas use up leading blanks: five blanks and seven digits make 12 characters, and
        // so do three blanks and 1,234,567.
        textRow("text keeps its width", "     1234567", "   1,234,567");
        // Fully grouped, the 25 digits would need 33 characters. The result stops after 22, which
        // here falls just behind a comma.
        textRow("text cut to 22", "1234567890123456789012345", "1,234,567,890,123,456,");
        // For integer kinds the width is a minimum that is filled with blanks on the left; 0 asks
        // for no padding.
        auto intRow = [](const char* name, int kind, qint64 v, int width, const char* expected) {
            QTest::newRow(name) << kind << int(Int) << v << 0.0 << QByteArray() << width << 0 << QByteArray(expected);
        };
        intRow("byte", 2, 255, 5, "  255");
        intRow("word", 8, 65535, 0, "65,535");
        intRow("integer right-justified", 9, 1234567, 12, "   1,234,567");
        intRow("longint negative", 11, -1234567, 0, "-1,234,567");
        // The grouped number takes ten characters and is not cut down to the width of 8.
        intRow("longint grows past its width", 11, -1234567, 8, "-1,234,567");
        auto realRow = [](const char* name, int kind, double v, int width, int decimals, const char* expected) {
            QTest::newRow(name) << kind << int(Real) << qint64(0) << v << QByteArray() << width << decimals
                                << QByteArray(expected);
        };
        realRow("single", 18, 1234.5, 0, 1, "1,234.5");
        // Rounding comes before grouping: 1234.6 without decimals is 1235, shown as 1,235.
        realRow("real no decimals", 6, 1234.6, 0, 0, "1,235");
        realRow("double", 19, 1234567.891, 0, 2, "1,234,567.89");
        realRow("double small", 19, 12.5, 8, 2, "   12.50");
        // The number itself takes 13 characters, so two blanks fill it up to 15.
        realRow("extended negative", 20, -9876543.25, 15, 2, "  -9,876,543.25");
        // A float read as an integer kind takes the nearest 64-bit integer.
        realRow("float past 64 bits as longint", 11, 1e30, 0, 0, "9,223,372,036,854,775,");
        // The value stops at -9223372036854775808. The sign uses one of the 22 characters, so this
        // cut falls before the last comma and not behind it.
        realRow("float below 64 bits as longint", 11, -1e30, 0, 0, "-9,223,372,036,854,775");
        // Within range the fraction is dropped toward zero: -1234.9 gives -1,234, not -1,235.
        realRow("float fraction as integer", 9, -1234.9, 0, 0, "-1,234");
        realRow("float past 64 bits as byte", 2, 1e30, 0, 0, "255");
        // NaN has no nearest integer and counts as 0.
        realRow("NaN as integer", 9, std::numeric_limits<double>::quiet_NaN(), 0, 0, "0");
    }
    void commas()
    {
        QFETCH(int, kind);
        QFETCH(int, type);
        QFETCH(qint64, intValue);
        QFETCH(double, realValue);
        QFETCH(QByteArray, textValue);
        QFETCH(int, width);
        QFETCH(int, decimals);
        QFETCH(QByteArray, expected);
        // The casts choose the alternative that is stored; kind tells Commas how to read it.
        CommasValue value;
        if (type == Int)
            value = std::int64_t(intValue);
        else if (type == Real)
            value = static_cast<long double>(realValue);
        else
            value = textValue.toStdString();
        QCOMPARE(bytes(Commas(value, kind, width, decimals)), expected);
    }

    void commasUnknownKindReports220()
    {
        RecordingHalt halt;
        SetHaltHandler(&halt);
        // Both flags are globals, so they are given known values before the call that is meant to
        // fail with kind 3.
        Halted = false;
        ReportErrors = true;
        const std::string result = Commas(std::string("1234"), 3, 12, 0);
        // The handler is a local object, and a failing QVERIFY or QCOMPARE returns from the
        // function at once. It is taken out before the first check so that no pointer to it stays
        // behind.
        SetHaltHandler(nullptr);
        Halted = false;
        QVERIFY(result.empty());
        // One error must lead to one message and one exit status, not to several.
        QCOMPARE(halt.shown.size(), 1u);
        QCOMPARE(bytes(halt.shown[0]), QByteArray("Error # 220 (Invalid parameter)\nInvalid type specified. [Commas()]"));
        QCOMPARE(halt.exits, std::vector<int>{220});
        QCOMPARE(ErrorCode, 220);
    }

    // The width only adds blanks on the left. A longer text is not cut, and a width of zero or
    // below leaves the text as it is, with its own blanks.
    void rightJustify_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("pads") << QByteArray("123") << 10 << QByteArray("       123");
        QTest::newRow("longer stays uncut") << QByteArray("123456789012") << 10 << QByteArray("123456789012");
        QTest::newRow("exact width") << QByteArray("1234567890") << 10 << QByteArray("1234567890");
        QTest::newRow("width zero") << QByteArray(" 12") << 0 << QByteArray(" 12");
        QTest::newRow("negative width") << QByteArray("12") << -5 << QByteArray("12");
        QTest::newRow("empty") << QByteArray() << 3 << QByteArray("   ");
    }
    void rightJustify()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, width);
        QFETCH(QByteArray, expected);
        // Both functions must give the same result for each row.
        QCOMPARE(bytes(RightJustify(text.toStdString(), width)), expected);
        QCOMPARE(bytes(RightJust(text.toStdString(), width)), expected);
    }

    void cleanNumStr_data()
    {
        QTest::addColumn<char>("decimalChar");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("cleaned");
        QTest::addColumn<int>("value");
        // The leading blank, the plus, the dollar sign and the thousands separator all go, which
        // leaves 1234.
        QTest::newRow("blank plus dollar") << '.' << QByteArray(" +$1,234") << QByteArray("1234") << 1234;
        QTest::newRow("negative") << '.' << QByteArray("-42") << QByteArray("-42") << -42;
        QTest::newRow("trailing letters") << '.' << QByteArray("12abc") << QByteArray("12") << 12;
        QTest::newRow("letters only") << '.' << QByteArray("abc") << QByteArray() << 0;
        QTest::newRow("empty") << '.' << QByteArray() << QByteArray() << 0;
        QTest::newRow("minus only") << '.' << QByteArray(" - ") << QByteArray() << 0;
        // Repeated minus signs do not cancel out: one or more of them before the digits make the
        // number negative.
        QTest::newRow("signs and blanks") << '.' << QByteArray("  - -+7") << QByteArray("-7") << -7;
        // A zero is put before a bare fraction, and the integer value drops the fraction, so -0.5
        // reads as 0.
        QTest::newRow("negative fraction") << '.' << QByteArray("$-.5") << QByteArray("-0.5") << 0;
        QTest::newRow("bare fraction") << '.' << QByteArray(".75") << QByteArray("0.75") << 0;
        QTest::newRow("cut at blank") << '.' << QByteArray("12 34") << QByteArray("12") << 12;
        QTest::newRow("decimal cut") << '.' << QByteArray("3.99") << QByteArray("3.99") << 3;
        QTest::newRow("trailing point") << '.' << QByteArray("5.") << QByteArray("5") << 5;
        // A minus behind a digit ends the number; it is neither a sign nor a subtraction.
        QTest::newRow("inner minus") << '.' << QByteArray("1-2") << QByteArray("1") << 1;
        QTest::newRow("largest") << '.' << QByteArray("2147483647") << QByteArray("2147483647") << 2147483647;
        // Written as a literal, -2147483648 would be a minus before 2147483648, which does not fit
        // an int, so the limit is named instead.
        QTest::newRow("smallest") << '.' << QByteArray("-2147483648") << QByteArray("-2147483648")
                                  << std::numeric_limits<int>::min();
        // A Time text of a date from 2044 on is negative; it reads back as the same 32 bits.
        QTest::newRow("negative packed time") << '.' << QByteArray("-1234567890") << QByteArray("-1234567890")
                                              << -1234567890;
        // The cleaned text has a point for the decimals whatever DecimalChar is: the thousands
        // points go first in meaning, and the comma becomes a point, giving 1234.56.
        QTest::newRow("decimal comma") << ',' << QByteArray("1.234,56") << QByteArray("1234.56") << 1234;
        QTest::newRow("decimal comma, plain") << ',' << QByteArray("-1.234") << QByteArray("-1234") << -1234;
        QTest::newRow("decimal comma first") << ',' << QByteArray("-,5") << QByteArray("-0.5") << 0;
    }
    void cleanNumStr()
    {
        QFETCH(char, decimalChar);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, cleaned);
        QFETCH(int, value);
        DecimalChar = decimalChar;
        // The two separators must differ, or a grouping character could not be told from the
        // decimal one.
        ThousandsChar = decimalChar == '.' ? ',' : '.';
        std::string work = text.toStdString();
        CleanNumStr(work);
        QCOMPARE(bytes(work), cleaned);
        // CleanNumStr changes its argument in place, so it gets a copy; NumStrToInt is given the
        // uncleaned text and has to cope with it alone.
        QCOMPARE(NumStrToInt(text.toStdString()), value);
    }

    void addcommas_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("0") << qint64(0) << QByteArray("0");
        QTest::newRow("999") << qint64(999) << QByteArray("999");
        QTest::newRow("1000") << qint64(1000) << QByteArray("1,000");
        QTest::newRow("1234") << qint64(1234) << QByteArray("1,234");
        QTest::newRow("123456") << qint64(123456) << QByteArray("123,456");
        QTest::newRow("1234567") << qint64(1234567) << QByteArray("1,234,567");
        QTest::newRow("int32 max") << qint64(2147483647) << QByteArray("2,147,483,647");
        QTest::newRow("2 GiB") << qint64(2147483648) << QByteArray("2,147,483,648");
        QTest::newRow("4 GiB") << qint64(4294967296) << QByteArray("4,294,967,296");
        QTest::newRow("int64 max") << std::numeric_limits<qint64>::max() << QByteArray("9,223,372,036,854,775,807");
        // The sign is not a digit: three digits behind a minus must not turn into "-,123".
        QTest::newRow("-123") << qint64(-123) << QByteArray("-123");
        QTest::newRow("-123456") << qint64(-123456) << QByteArray("-123,456");
        // This value has no positive counterpart in 64 bits, so grouping it by way of a plain
        // negation would overflow.
        QTest::newRow("int64 min") << std::numeric_limits<qint64>::min() << QByteArray("-9,223,372,036,854,775,808");
    }
    void addcommas()
    {
        QFETCH(qint64, value);
        QFETCH(QByteArray, expected);
        // The test slot has the same name as the function and hides it inside the class, so the
        // namespace must be written out.
        QCOMPARE(bytes(util::addcommas(value)), expected);
        // Grouped by the thousands separator of the numeric locale, as every
        // other number on screen.
        ThousandsChar = '.';
        DecimalChar = ',';
        // An integer has no decimals, so each comma of the expected text is a grouping one and can
        // simply be replaced.
        QCOMPARE(bytes(util::addcommas(value)), QByteArray(expected).replace(',', '.'));
        ThousandsChar = ' ';
        DecimalChar = '.';
        QCOMPARE(bytes(util::addcommas(value)), QByteArray(expected).replace(',', ' '));
    }
};

QTEST_GUILESS_MAIN(TestStrUtil)
#include "tst_strutil.moc"
