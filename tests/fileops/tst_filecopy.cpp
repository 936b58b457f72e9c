// The file copy and file date routines.

#include "FileFixture.h"

#include <util/ErrorReport.h>
#include <util/FileCopy.h>
#include <util/LocaleStyle.h>

#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <limits>

using namespace fixture;

namespace {

// Turns a local calendar date into the time_t that the tests stamp on files and compare with. The
// fields follow struct tm, so 9 March 2001 is stored as year 101, month 2, day 9.
std::time_t local(int y, int mo, int d, int h, int mi, int s)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 leaves it to mktime to find out whether daylight saving applied on that date. A plain 0
    // would claim standard time and could shift summer dates by an hour.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The way back from local(): the year a timestamp falls in when read as local time. setFileDate
// uses it to check the century without relying on mktime alone.
int localYear(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_year + 1900;
}

// Counts the platform calls of some kinds; optionally refuses the kernel copy.
struct CallCounter {
    int reads = 0, writes = 0, kernelCopies = 0;
    bool noKernelCopy = false;
    // The returned function holds a pointer to this counter, so the counter must outlive the
    // FaultHook it is given to. Its result is an errno value: 0 lets the call go ahead, anything
    // else makes the call fail with that code.
    platform::FileOpHook hook()
    {
        return [this](const platform::FileOpEvent& e) {
            switch (e.op) {
            case platform::FileOp::Read: ++reads; break;
            case platform::FileOp::Write: ++writes; break;
            case platform::FileOp::CopyRange:
                // Counted before the refusal, so an attempt shows up even when ENOSYS sends the
                // copy to the read and write loop.
                ++kernelCopies;
                return noKernelCopy ? ENOSYS : 0;
            default: break;
            }
            return 0;
        };
    }
};

} // namespace

// Qt Test runs the private slots as tests; a slot with a matching _data slot runs once per row,
// with init() before and cleanup() after each run. The tests share one temporary folder and keep
// apart by using their own file names, but the rows of one test reuse the same names, so a
// leftover target has to be removed where a row needs it absent. Faults are injected through
// FaultHook and error reports are caught by RecordingHalt, both local objects placed around the
// call under test.
class TestFileCopy : public QObject {
    Q_OBJECT

private:
    fixture::TestRoot m_tmp;
    // Ends in a slash, so the tests append a bare file name to it.
    std::string dir;

private Q_SLOTS:
    // Runs once before the tests; if it fails, Qt Test skips them, so none works with an unusable
    // folder.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        dir = slash(m_tmp.path());
    }
    // Style 0 and a start year of 2001 are the base for each row; tests that need another style
    // apply it themselves.
    void init() { util::ApplyDateStyle(0, 2001); }
    // The globals are put back here and not at the end of the tests, because a failing QVERIFY or
    // QCOMPARE leaves the test function at once. cleanup() still runs then, so the next row does
    // not inherit changed settings.
    void cleanup()
    {
        util::ErrorCode = 0;
        util::ReportErrors = true;
        util::FourDigitYears = false;
    }

    // Bytes and the exact time; the kernel copies, and where it cannot, the
    // 65,520-byte loop does: one read and one write per block.
    void copiesBytes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("kernel");
        QTest::addColumn<int>("writes");
        QTest::newRow("empty, kernel") << 0 << true << 0;
        QTest::newRow("empty, loop") << 0 << false << 0;
        QTest::newRow("65,520 bytes, loop") << 65520 << false << 1;
        // One byte over a block: a full write of 65,520 bytes and a second one of 1 byte, and so
        // three reads.
        QTest::newRow("65,521 bytes, loop") << 65521 << false << 2;
        QTest::newRow("3 MiB, kernel") << (3 << 20) << true << 0;
        // 3 MiB is 3,145,728 bytes: 48 full blocks make 3,144,960, and the 768 left over need the
        // 49th write.
        QTest::newRow("3 MiB, loop") << (3 << 20) << false << 49;
    }
    void copiesBytes()
    {
        QFETCH(int, size);
        QFETCH(bool, kernel);
        QFETCH(int, writes);
        QByteArray content(size, Qt::Uninitialized);
        // i * 7 alone repeats every 256 bytes; the slowly growing i / 251 shifts the pattern, so a
        // block that is repeated or misplaced shows up. For example, byte 0 is 0, while byte
        // 65,520, the first of the second block, is 149 modulo 256.
        for (int i = 0; i < size; ++i)
            content[i] = char(i * 7 + i / 251);
        const std::string src = dir + "src", dst = dir + "dst";
        // The odd nanoseconds would expose a copy that carries over whole seconds only.
        writeFile(src, content, 1000000000, 0640, 987654321);
        // CreateNew refuses an existing target, so the copy left by the previous row has to go
        // first.
        QVERIFY_REMOVED(fixture::removeBelowOwnRoot(dst));
        CallCounter counter;
        counter.noKernelCopy = !kernel;
        {
            // The inner block ends the hook right after the copy, which keeps the checks below out
            // of the counts.
            FaultHook hook(counter.hook());
            QVERIFY(util::CopyFile(src, dst, util::CopyTarget::CreateNew));
        }
        QCOMPARE(readFile(dst), content);
        QCOMPARE(mtimeOf(dst).tv_sec, std::time_t(1000000000));
        QCOMPARE(mtimeOf(dst).tv_nsec, 987654321L);
        QCOMPARE(counter.writes, writes);
        // The kernel is asked even for the empty file, so at least one call is expected in each
        // kernel row. In the loop rows an empty file takes one read and no write.
        if (kernel)
            QVERIFY(counter.kernelCopies >= 1);
        else
            QCOMPARE(counter.reads, writes + 1); // the last read finds the end
        QCOMPARE(util::ErrorCode, std::uint16_t(0));
    }

    // A replacing copy keeps nothing of the older target but its name.
    void replaces()
    {
        const std::string src = dir + "new", dst = dir + "old";
        writeFile(src, "new", 1000000000, 0600);
        // The old target is longer, read-only and of another date: bytes left behind its new end
        // would fail the content check, and its 0444 mode must neither block the replacement nor
        // survive it.
        writeFile(dst, "a much longer older version", 900000000, 0444);
        QVERIFY(util::CopyFile(src, dst));
        QCOMPARE(readFile(dst), QByteArray("new"));
        QCOMPARE(modeOf(dst), 0600u);
        QVERIFY(!util::CopyFile(src, dst, util::CopyTarget::CreateNew)); // exists: not replaced, not reported
        QCOMPARE(util::ErrorCode, std::uint16_t(0));
    }

    // One file under two spellings, or reached through a link: refused with
    // code 220, the file untouched.
    void refusesCopyOntoItself_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("relative and absolute spelling") << 0;
        QTest::newRow("symbolic link") << 1;
        QTest::newRow("hard link") << 2;
        QTest::newRow("dot segment") << 3;
    }
    void refusesCopyOntoItself()
    {
        QFETCH(int, kind);
        const std::string file = dir + "self";
        writeFile(file, "keep me", 1000000000);
        std::string source = file, target;
        switch (kind) {
        case 0: {
            // The relative name "self" only resolves from inside the test folder. The working
            // directory stays changed afterwards, which does not matter to tests that build their
            // paths from dir.
            QVERIFY(::chdir(dir.c_str()) == 0);
            source = "self";
            target = file;
            break;
        }
        case 1:
            // symlink() and link() fail with EEXIST if the name is already taken, so the name is
            // cleared first.
            QVERIFY_REMOVED(fixture::removeBelowOwnRoot(dir + "sym"));
            QCOMPARE(::symlink(file.c_str(), (dir + "sym").c_str()), 0);
            target = dir + "sym";
            break;
        case 2:
            QVERIFY_REMOVED(fixture::removeBelowOwnRoot(dir + "hard"));
            // A hard link has no target path to resolve: both names are equal entries for one
            // inode, so comparing resolved paths could not tell that they are the same file.
            QCOMPARE(::link(file.c_str(), (dir + "hard").c_str()), 0);
            target = dir + "hard";
            break;
        case 3: target = dir + "./self"; break;
        }
        RecordingHalt halt;
        QVERIFY(!util::CopyFile(source, target));
        // Comparing the whole list also proves that the error was reported exactly once.
        QCOMPARE(halt.statuses, std::vector<int>{220});
        // The halt box shows at most 255 bytes, so a deep folder cuts the detail.
        const std::string expected = "Error # 220 (Invalid parameter)\nFile cannot be copied onto itself. [CopyFile("
            + source + "," + target + ")]";
        QCOMPARE(halt.messages.at(0), expected.substr(0, 255));
        QCOMPARE(readFile(file), QByteArray("keep me"));
    }

    // File date texts by DateStyle.
    void fileDateText_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("fourDigits");
        QTest::addColumn<QByteArray>("text");
        // 9 March is chosen because day and month are both valid as either field, so swapping them
        // gives a different but plausible text that the comparison catches.
        QTest::newRow("style 0") << 0 << false << QByteArray("03/09/01 14:22:06");
        QTest::newRow("style 2") << 2 << false << QByteArray("09/03/01 14:22:06");
        QTest::newRow("style 3") << 3 << false << QByteArray("09-03-01 14:22:06");
        QTest::newRow("style 5") << 5 << false << QByteArray("09.03.01 14:22:06");
        QTest::newRow("style 0, four-digit years") << 0 << true << QByteArray("03/09/2001 14:22:06");
    }
    void fileDateText()
    {
        QFETCH(int, style);
        QFETCH(bool, fourDigits);
        QFETCH(QByteArray, text);
        util::ApplyDateStyle(style, 2001);
        util::FourDigitYears = fourDigits;
        const std::string f = dir + "dated";
        // The stamp is built from local time, so the expected text holds in whatever time zone the
        // test runs.
        writeFile(f, "x", local(2001, 3, 9, 14, 22, 6));
        QCOMPARE(QByteArray::fromStdString(util::FileDateText(f)), text);
    }

    // A missing file gives an empty text and no error at all, unlike SetFileDate, which reports
    // code 2 for it.
    void fileDateTextOfMissingFile()
    {
        RecordingHalt halt;
        QCOMPARE(util::FileDateText(dir + "missing"), std::string());
        QVERIFY(halt.messages.empty());
        QCOMPARE(util::ErrorCode, std::uint16_t(0));
    }

    // SetFileDate reads what FileDateText writes; two-digit years take their
    // century from the pivot (1931 for a start in 2001).
    void setFileDate_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::newRow("2001") << 0 << QByteArray("03/09/01 14:22:06") << 2001 << 3 << 9;
        // The two rows sit on either side of the pivot: the hundred years starting at 1931 end
        // with 2030, so 31 is the oldest year and 30 the latest. 1931 also lies before 1970 and
        // gives a negative time_t.
        QTest::newRow("31 is 1931") << 0 << QByteArray("03/09/31 14:22:06") << 1931 << 3 << 9;
        QTest::newRow("30 is 2030") << 0 << QByteArray("03/09/30 14:22:06") << 2030 << 3 << 9;
        // 18 characters as given, but 17 once the two blanks become one, the normal length with a
        // two-digit year.
        QTest::newRow("two blanks collapse") << 0 << QByteArray("03/09/01  14:22:06") << 2001 << 3 << 9;
        QTest::newRow("outer blanks and controls") << 0 << QByteArray(" \t03/09/01 14:22:06\r\n") << 2001 << 3 << 9;
        QTest::newRow("four-digit year") << 0 << QByteArray("03/09/2001 14:22:06") << 2001 << 3 << 9;
        QTest::newRow("style 5") << 5 << QByteArray("09.03.01 14:22:06") << 2001 << 3 << 9;
        QTest::newRow("style 3") << 3 << QByteArray("09-03-01 14:22:06") << 2001 << 3 << 9;
    }
    void setFileDate()
    {
        QFETCH(int, style);
        QFETCH(QByteArray, text);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        util::ApplyDateStyle(style, 2001);
        const std::string f = dir + "settable";
        // The file is read-only, as setting the date must not depend on write permission; its old
        // time of 5 seconds differs from all the expected ones.
        writeFile(f, "x", 5, 0444);
        QVERIFY(util::SetFileDate(f, text.toStdString()));
        QCOMPARE(mtimeOf(f).tv_sec, local(year, month, day, 14, 22, 6));
        QCOMPARE(localYear(mtimeOf(f).tv_sec), year);
        // Reading a text with a four-digit year must not leave the global switch turned on.
        QVERIFY(!util::FourDigitYears);
    }

    void setFileDateRejects_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("missingFile");
        QTest::addColumn<int>("code");
        // One digit too many, with no blank to collapse: the text stays at 18 characters, between
        // the 17 and 19 of the accepted forms.
        QTest::newRow("18 characters") << QByteArray("03/09/01 14:22:060") << false << 220;
        QTest::newRow("empty") << QByteArray("") << false << 220;
        QTest::newRow("missing file") << QByteArray("03/09/01 14:22:06") << true << 2;
    }
    void setFileDateRejects()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, missingFile);
        QFETCH(int, code);
        // No test creates "nothing here", so the file is missing without having to be removed.
        const std::string f = dir + (missingFile ? "nothing here" : "rejects");
        if (!missingFile)
            writeFile(f, "x", 5);
        RecordingHalt halt;
        QVERIFY(!util::SetFileDate(f, text.toStdString()));
        QCOMPARE(halt.statuses, std::vector<int>{code});
        // The detail quotes the text as it was passed in; for the empty row it ends in
        // "[SetFileDate()]".
        QVERIFY(halt.messages.at(0).ends_with(" [SetFileDate(" + text.toStdString() + ")]"));
        // A rejected text must leave the old date in place.
        if (!missingFile)
            QCOMPARE(mtimeOf(f).tv_sec, std::time_t(5));
    }

    // DateFrom checks the calendar date (February by the full year) and
    // reports code 220, month and day two characters wide.
    void dateFrom_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("detail"); // empty: valid
        QTest::newRow("valid") << 1 << 3 << 9 << QByteArray("03/09/01") << QByteArray();
        // Year 0 stands for 2000, a leap year because it divides by 400; year 1 in the next row
        // stands for 2001. 1900 is taken as written and is no leap year, as it divides by 100 but
        // not by 400.
        QTest::newRow("29 February 2000") << 0 << 2 << 29 << QByteArray("02/29/00") << QByteArray();
        QTest::newRow("29 February 2001") << 1 << 2 << 29 << QByteArray("02/29/01") << QByteArray("[DateFrom(01, 2,29)]");
        QTest::newRow("29 February 1900") << 1900 << 2 << 29 << QByteArray("02/29/1900")
                                          << QByteArray("[DateFrom(1900, 2,29)]");
        QTest::newRow("month 13") << 1 << 13 << 1 << QByteArray("13/01/01") << QByteArray("[DateFrom(01,13, 1)]");
        QTest::newRow("31 April passes") << 1 << 4 << 31 << QByteArray("04/31/01") << QByteArray();
    }
    void dateFrom()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, detail);
        // With reporting off, the error is only stored, so the test can read the code and then
        // fetch the detail with TakeErrorDetail.
        util::ReportErrors = false;
        // A leftover code that fits neither outcome: a valid date has to reset it to 0, not merely
        // leave it alone.
        util::ErrorCode = 99;
        // The formatted text is returned for invalid dates too, so this check applies to all rows.
        QCOMPARE(QByteArray::fromStdString(util::DateFrom(year, month, day)), text);
        if (detail.isEmpty()) {
            QCOMPARE(util::ErrorCode, std::uint16_t(0));
        } else {
            QCOMPARE(util::ErrorCode, std::uint16_t(220));
            QCOMPARE(QByteArray::fromStdString(util::TakeErrorDetail()), detail);
        }
    }

    void timeFrom() { QCOMPARE(util::TimeFrom(4, 5, 6), std::string("04:05:06")); }
    // Fields are padded by their magnitude, the smallest integer included.
    void smallestIntegerField()
    {
        // The magnitude of the smallest int, 2147483648, does not fit an int, so negating it as an
        // int would overflow. The sign is dropped in the result, which is why -6 becomes "06".
        QCOMPARE(util::TimeFrom(std::numeric_limits<int>::min(), 5, -6), std::string("2147483648:05:06"));
    }

    void filePresent_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("kind"); // 0 file, 1 folder, 2 read-only file, 3 dangling link, 4 nothing
        QTest::addColumn<bool>("present");
        QTest::newRow("hidden file") << QByteArray(".hidden") << 0 << true;
        QTest::newRow("read-only file") << QByteArray("ro") << 2 << true;
        QTest::newRow("folder") << QByteArray("sub") << 1 << false;
        // The link itself exists, but its target does not, and that counts as not present.
        QTest::newRow("dangling link") << QByteArray("dangling") << 3 << false;
        QTest::newRow("nothing") << QByteArray("none") << 4 << false;
        QTest::newRow("mask characters are a name") << QByteArray("*") << 4 << false;
    }
    void filePresent()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, kind);
        QFETCH(bool, present);
        const std::string p = dir + name.toStdString();
        switch (kind) {
        case 0: writeFile(p, "x"); break;
        case 1: ::mkdir(p.c_str(), 0755); break;
        case 2: writeFile(p, "x", 0, 0444); break;
        case 3: ::symlink((dir + "no such file").c_str(), p.c_str()); break;
        default: break;
        }
        writeFile(dir + "other", "x"); // something for "*" to match, were it a mask
        QCOMPARE(util::FilePresent(p), present);
    }

    // Each call makes a new empty "TZP" file in the temporary folder.
    void uniqueFilename()
    {
        // The files are left in place between the calls, so the second call has to find a name
        // that the first has not taken.
        const std::string a = util::UniqueFilename(), b = util::UniqueFilename();
        QVERIFY(a != b);
        for (const std::string& p : {a, b}) {
            QVERIFY(startsWith(p, platform::temporaryFolder() + "TZP"));
            QVERIFY(exists(p));
            QCOMPARE(statOf(p).st_size, off_t(0));
        }
    }

    void uniqueFilenameFails()
    {
        RecordingHalt halt;
        // Only the creation of the temporary file fails, as on a full disk; the result is then an
        // empty name and one report with code 101.
        FaultHook hook([](const platform::FileOpEvent& e) {
            return e.op == platform::FileOp::CreateTemp ? ENOSPC : 0;
        });
        QCOMPARE(util::UniqueFilename(), std::string());
        QCOMPARE(halt.statuses, std::vector<int>{101});
        QVERIFY(halt.messages.at(0).ends_with("\nError requesting unique file name [UniqueFilename]"));
    }

    // A read failure half-way is a read report; what was written goes again.
    void readFailure()
    {
        const std::string src = dir + "unreadable", dst = dir + "unreadable copy";
        // 200,000 bytes take four blocks of the loop, so the second read falls in the middle of
        // the copy, after the first 65,520 bytes have been read.
        writeFile(src, QByteArray(200000, 'r'));
        QVERIFY_REMOVED(fixture::removeBelowOwnRoot(dst));
        RecordingHalt halt;
        int reads = 0;
        FaultHook hook([&](const platform::FileOpEvent& e) {
            // Without this refusal the kernel could copy the file and the read fault below would
            // never be reached.
            if (e.op == platform::FileOp::CopyRange)
                return ENOSYS;
            // The && counts reads only, and just the second one fails; the others go through.
            if (e.op == platform::FileOp::Read && ++reads == 2)
                return EIO;
            return 0;
        });
        QVERIFY(!util::CopyFile(src, dst, util::CopyTarget::CreateNew));
        QCOMPARE(halt.statuses, std::vector<int>{30});
        QVERIFY(halt.messages.at(0).find("\nError reading " + src + " [CopyFile(") != std::string::npos);
        // A failed copy must not leave a truncated file under the target's name.
        QVERIFY(!exists(dst));
    }

    // The read-back of a copy against its source, changed after the copy
    // was made: a difference anywhere, in the first or the second of the
    // parts read back, at their border, or in length, fails it.
    void verifierFindsDifferences_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("changedAt"); // byte of the source flipped; -1: none
        QTest::addColumn<qint64>("newSize");   // the source's size after the copy
        QTest::addColumn<bool>("matches");
        // Two full parts and a tail of 100 bytes, so the size is no multiple of the part size and
        // the last read is a short one.
        const qint64 chunk = qint64(util::CopyVerifier::kChunk), size = 2 * chunk + 100;
        QTest::newRow("empty, unchanged") << qint64(0) << qint64(-1) << qint64(0) << true;
        QTest::newRow("small, unchanged") << qint64(5000) << qint64(-1) << qint64(5000) << true;
        QTest::newRow("small, last byte") << qint64(5000) << qint64(4999) << qint64(5000) << false;
        QTest::newRow("large, unchanged") << size << qint64(-1) << size << true;
        // The data ends exactly on a border, where there is no tail to read.
        QTest::newRow("exactly one part, unchanged") << chunk << qint64(-1) << chunk << true;
        QTest::newRow("large, first byte") << size << qint64(0) << size << false;
        QTest::newRow("large, last byte of the first part") << size << chunk - 1 << size << false;
        QTest::newRow("large, first byte of the second part") << size << chunk << size << false;
        QTest::newRow("large, last byte") << size << size - 1 << size << false;
        QTest::newRow("source grew") << size << qint64(-1) << size + 1 << false;
        QTest::newRow("source shorter") << size << qint64(-1) << size - 1 << false;
        QTest::newRow("empty source grew") << qint64(0) << qint64(-1) << qint64(1) << false;
    }
    void verifierFindsDifferences()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, changedAt);
        QFETCH(qint64, newSize);
        QFETCH(bool, matches);
        const std::string src = dir + "verified", dst = dir + "verified copy";
        QByteArray bytes(size, Qt::Uninitialized);
        // i / 4096 adds one every 4,096 bytes to a pattern that otherwise repeats every 256, so
        // neighbouring 4 KiB stretches differ.
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + i / 4096);
        writeFile(src, bytes);
        QVERIFY_REMOVED(fixture::removeBelowOwnRoot(dst));
        util::StagedCopy staged;
        util::CopyFailure failure;
        QVERIFY(util::StageCopy(src, dst, util::CopyTarget::CreateNew, staged, failure));
        // The XOR flips a single bit, so the byte is certain to differ whatever its value was.
        if (changedAt >= 0)
            bytes[changedAt] = char(bytes[changedAt] ^ 0x20);
        // Growing appends 'x' bytes and shrinking cuts the tail; with an unchanged size this does
        // nothing. The bytes both sizes share stay the same, so the length alone has to give the
        // difference away.
        bytes.resize(newSize, 'x');
        writeFile(src, bytes);
        util::CopyVerifier verifier;
        QCOMPARE(verifier.matches(staged), matches);
        // A difference is a result and not an error, so the error code stays 0 in the mismatching
        // rows too.
        QCOMPARE(verifier.lastError(), 0);
    }

    // Where the folder's file system takes O_DIRECT, the read-back uses it:
    // it comes from the device, never from the page cache.
    void readBackPastTheCache()
    {
        const std::string path = dir + "direct";
        writeFile(path, QByteArray(10000, 'd'));
        // Asks the file system directly: open() fails where O_DIRECT is not supported. The outcome
        // is then the value expected from back.direct(), so the test holds on either kind of file
        // system.
        const int probe = ::open(path.c_str(), O_RDONLY | O_DIRECT);
        const bool takesDirect = probe >= 0;
        if (probe >= 0)
            ::close(probe);
        platform::File written, back;
        QCOMPARE(platform::File::openReadWriteNoFollow(path, written), 0);
        QCOMPARE(written.openReadBack(back), 0);
        QCOMPARE(back.direct(), takesDirect);
        // O_DIRECT generally needs the buffer address, the length and the offset to be aligned.
        // That is why the read asks for 16,384 bytes of a 10,000-byte file from offset 0 and
        // expects a short count of 10,000.
        void* buffer = std::aligned_alloc(platform::File::kDirectAlignment, 16384);
        QCOMPARE(back.readAt(buffer, 16384, 0), qint64(10000));
        QCOMPARE(QByteArray(static_cast<const char*>(buffer), 10000), QByteArray(10000, 'd'));
        std::free(buffer);
    }
};

// Supplies a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
