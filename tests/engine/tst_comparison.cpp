#include "common/CoreFixtures.h"
#include "common/TestRoot.h"

#include <engine/Comparison.h>
#include <platform/DosTime.h>
#include <util/StrUtil.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <QDir>

#include <filesystem>
#include <map>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace engine;
using platform::FindResult;

namespace {

using fixture::utc;

// The packed local date-time that the listings hold for this instant. Packing works in local time,
// so the result depends on the zone in force when it is called.
std::uint32_t packed(std::time_t t)
{
    // Made anew for each call, so nothing a clock may hold is carried over when timeRule changes
    // the zone.
    platform::LocalDosClock clock;
    return clock.pack(t);
}

using fixture::FedSource;
using fixture::file;

// The same strings are the keys of the fed folders and the patterns of the comparison, so the mask
// belongs to the key: a folder fed under "/fed/one/" alone would be another entry of the map.
const std::string kOne = "/fed/one/*.*";
const std::string kTwo = "/fed/two/*.*";

// Names in listing order, not in the order they were fed, so a comparison with the result checks
// the sorting as well.
QByteArrayList listNames(const FolderListing& l)
{
    QByteArrayList out;
    for (const auto& e : l.entries)
        out << QByteArray::fromStdString(std::string(e.Name));
    return out;
}

// One letter per entry, so position k of the result belongs to entry k of the listing: "OIO" means
// that just the second name has a partner. Tests with a local variable of the same name have to
// call it as ::codes.
QByteArray codes(const FolderListing& l)
{
    QByteArray out;
    for (const auto& e : l.entries)
        out += char(e.Code);
    return out;
}

// Names as a category's list shows them. For a pair this is folder 1's spelling, also in the
// category for files newer in folder 2; the partner in folder 2 is reached through sizedEntry
// instead.
QByteArrayList categoryNames(const Comparison& c, Category cat)
{
    QByteArrayList out;
    for (std::size_t i = 0; i < c.panes.lists[categoryIndex(cat)].items.size(); ++i)
        out << QByteArray::fromStdString(std::string(c.itemEntry(cat, i).Name));
    return out;
}

// Copies by length, so the view needs no terminating zero and the result stays valid after the
// text it came from changes. Inside freeSpaceText a local variable hides it, hence ::bytes there.
QByteArray bytes(std::string_view s) { return QByteArray(s.data(), qsizetype(s.size())); }

using fixture::writeFile;

using fixture::ZoneSetting;
using fixture::setFileTime;

// Both folders fed with files of the given names, all of one size and time.
void feedNames(FedSource& src, const QByteArrayList& folder1, const QByteArrayList& folder2)
{
    // With one time and one size for all, no pair can be newer or differ in size, so the codes
    // depend on the names alone.
    const std::uint32_t t = packed(utc(2015, 1, 1));
    for (const auto& n : folder1)
        src.folders[kOne].push_back(file(n.constData(), 1, t));
    for (const auto& n : folder2)
        src.folders[kTwo].push_back(file(n.constData(), 1, t));
}

} // namespace

// Most tests call runPass, which also fills the panes; classifyPair and classify stop after
// scanFolders and classify, as they read nothing but the listings.
class TestComparison : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row, also when a check has failed and left the test early, so the comma
    // set by freeSpaceText cannot reach the texts of later tests.
    void cleanup() { util::DecimalChar = '.'; }

    // The newer file of a pair is decided by the packed DOS date-times alone.
    void classifyPair_data()
    {
        // The instants are given in seconds and packed in the test itself, so a row can choose two
        // instants that fall into one packed step.
        QTest::addColumn<qint64>("time1");
        QTest::addColumn<qint64>("time2");
        QTest::addColumn<QByteArray>("codes"); // folder 1, folder 2
        const std::time_t step = utc(2020, 5, 17, 8, 30, 10);
        // Month and day both drop from 12-31 to 01-01 while the year rises, so the year has to
        // weigh more than the other two.
        QTest::newRow("December 2009 against January 2010")
            << qint64(utc(2009, 12, 31)) << qint64(utc(2010, 1, 1)) << QByteArray("DN");
        // The year is stored from 1980 in the top seven bits: 2050 gives 70, which sets the
        // highest bit, while 2040 gives 60, which does not. Compared as signed numbers, 2050 would
        // come out as the older one.
        QTest::newRow("2050 against 2040") << qint64(utc(2050, 3, 1)) << qint64(utc(2040, 3, 1)) << QByteArray("ND");
        // Seconds are stored halved: 10 and 11 both become 5, so the two times are equal once
        // packed.
        QTest::newRow("within one two-second step") << qint64(step) << qint64(step + 1) << QByteArray("II");
        // Also one second apart, but 12 and 11 become 6 and 5, so here the first file is newer.
        QTest::newRow("next two-second step") << qint64(step + 2) << qint64(step + 1) << QByteArray("ND");
        // A time before the format's first year still has to sort below a real one and must not
        // wrap round to a late year.
        QTest::newRow("before 1980 against 1985")
            << qint64(utc(1975, 6, 1)) << qint64(utc(1985, 6, 1)) << QByteArray("DN");
        // Both fall below the range and pack to the same lowest value, so nine years of difference
        // are lost and the pair is identical.
        QTest::newRow("both before 1980") << qint64(utc(1970, 1, 2)) << qint64(utc(1979, 6, 1)) << QByteArray("II");
        // A time past the range packs to the last value it has, 2107-12-31 23:59:58, and so equals
        // a file of exactly that time.
        QTest::newRow("after 2107 against 2107")
            << qint64(utc(2110, 1, 1)) << qint64(utc(2107, 12, 31, 23, 59, 58)) << QByteArray("II");
    }
    void classifyPair()
    {
        QFETCH(qint64, time1);
        QFETCH(qint64, time2);
        QFETCH(QByteArray, codes);
        FedSource src;
        // The names differ in letter case and the sizes are 1 and 999: neither may influence the
        // code, which has to come from the times.
        src.folders[kOne] = {file("README.TXT", 1, packed(time1))};
        src.folders[kTwo] = {file("readme.txt", 999, packed(time2))};
        Comparison c(src);
        c.pattern = {kOne, kTwo};
        // The two steps in their needed order: the scan fills the listings from the source, and
        // classify then writes the codes into them.
        c.scanFolders();
        c.classify();
        // Folder 1's letter comes first, so "DN" reads as older in folder 1 and newer in folder 2.
        QCOMPARE(::codes(c.folder1Listing) + ::codes(c.folder2Listing), codes);
    }

    // Real files: a pair is the same time when its modification instants
    // (UTC) are at most 2 s apart, or with IgnoreHourShift also 3600 +/- 2 s
    // apart, wherever the two fall in the packed local steps.  The zone has
    // an autumn change (Berlin, 2024-10-27 03:00 summer time to 02:00).
    void timeRule_data()
    {
        // Seconds and nanoseconds are separate columns, because the limits lie at one millisecond
        // to either side of 2, 3598 and 3602 seconds.
        QTest::addColumn<qint64>("sec1");
        QTest::addColumn<int>("nsec1");
        QTest::addColumn<qint64>("sec2");
        QTest::addColumn<int>("nsec2");
        QTest::addColumn<bool>("ignoreHourShift");
        QTest::addColumn<QByteArray>("codes"); // folder 1, folder 2
        // Separate from the codes, because the two can disagree in both directions: equal packed
        // times with a "DN" pair, and different packed times with an "II" pair.
        QTest::addColumn<bool>("samePacked");  // what the lists show is the same date-time
        const qint64 step = utc(2024, 6, 3, 10, 20, 30); // an even second: a packed step starts here
        // 02:30 summer time and 02:30 winter time: one hour apart, one local reading.
        const qint64 summer = utc(2024, 10, 27, 0, 30), winter = utc(2024, 10, 27, 1, 30);
        // Each case runs with the option off and on, which gives 22 rows; the suffix keeps their
        // names apart. Only the expected codes of the cases 3598 to 3602 s apart change with the
        // option.
        for (const bool option : {false, true}) {
            const char* o = option ? ", hour shifts ignored" : "";
            auto row = [&](const char* name, qint64 s1, int n1, qint64 s2, int n2, const char* codes, bool same) {
                QTest::addRow("%s%s", name, o) << s1 << n1 << s2 << n2 << option << QByteArray(codes) << same;
            };
            // The second before step is odd and packs to the step before it, so the lists show two
            // times although the files are 1 ms apart. The code has to follow the instants.
            row("1 ms across a step", step - 1, 999500000, step, 500000, "II", false);
            // The largest distance tested within one packed step: 30 and 31 s both store as 15.
            row("1.999 s apart", step, 0, step + 1, 999000000, "II", true);
            // The limit itself still counts as the same time; one millisecond more, in the next
            // two rows, no longer does, whichever folder holds the later file.
            row("2 s apart", step + 2, 0, step, 0, "II", false);
            row("2.001 s apart", step, 0, step + 2, 1000000, "DN", false);
            row("2.001 s apart, later in folder 1", step + 2, 1000000, step, 0, "ND", false);
            // 00:30 and 01:30 UTC both read 02:30 in Berlin that night. The lists show one time,
            // yet without the option the files are an hour apart and folder 2's is newer.
            row("one hour across the autumn change", summer, 0, winter, 0, option ? "II" : "DN", true);
            // The upper end of the hour's tolerance, 3600 + 2; the next row has the lower end,
            // 3600 - 2, with the later file in folder 1.
            row("3602 s apart", step, 0, step + 3602, 0, option ? "II" : "DN", false);
            row("3598 s apart", step + 3598, 0, step, 0, option ? "II" : "ND", false);
            // One millisecond outside the tolerance, above it here and below it in the next row,
            // so the option makes no difference.
            row("3602.001 s apart", step, 0, step + 3602, 1000000, "DN", false);
            row("3597.999 s apart", step + 3597, 999000000, step, 0, "ND", false);
            // The option forgives a shift of one hour, not of any whole number of hours.
            row("two hours apart", step, 0, step + 7200, 0, "DN", false);
        }
    }
    void timeRule()
    {
        QFETCH(qint64, sec1);
        QFETCH(int, nsec1);
        QFETCH(qint64, sec2);
        QFETCH(int, nsec2);
        QFETCH(bool, ignoreHourShift);
        QFETCH(QByteArray, codes);
        QFETCH(bool, samePacked);
        SKIP_WITHOUT_ZONE_SETTING();
        // Has to be in force before the pass and until the packed() calls at the end, so that the
        // listed and the expected times are read in one zone.
        const ZoneSetting zone("Europe/Berlin");
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const std::string one = tmp.path().toStdString() + "/one/", two = tmp.path().toStdString() + "/two/";
        QVERIFY(QDir().mkdir(QString::fromStdString(one)));
        QVERIFY(QDir().mkdir(QString::fromStdString(two)));
        // Both files get 3 bytes, so the check at the end can demand that no size difference is
        // flagged; the names differ in case to show that real files pair this way too.
        QVERIFY(writeFile(one + "f.txt", 3));
        QVERIFY(writeFile(two + "F.TXT", 3));
        // Without nanoseconds the rows at 1.999 and 2.001 s would be rounded to other distances
        // and fail for a reason outside the engine.
        if (!setFileTime(one + "f.txt", sec1, nsec1) || !setFileTime(two + "F.TXT", sec2, nsec2))
            QSKIP("The file system of the temporary folder does not keep nanoseconds.");

        platform::DirectoryFinder finder;
        Comparison c(finder);
        c.pattern = {one + "*.*", two + "*.*"};
        // The option has to be off in a new Comparison: ignoring hour shifts is the user's choice.
        QVERIFY(!c.IgnoreHourShift);
        c.IgnoreHourShift = ignoreHourShift;
        c.runPass(true, false);
        // Checked before the entries are indexed: with any other number of entries the joined
        // codes differ and the test ends here, so entry [0] exists below.
        QCOMPARE(::codes(c.folder1Listing) + ::codes(c.folder2Listing), codes);
        // The lists keep showing the packed local date-time of each file.
        QCOMPARE(c.folder1Listing[0].Time, packed(std::time_t(sec1)));
        // Packing takes whole seconds, so the nanoseconds have no part in what the lists show.
        QCOMPARE(c.folder2Listing[0].Time, packed(std::time_t(sec2)));
        // Guards the rows themselves: it confirms that a case meant to lie across a packed step
        // really does.
        QCOMPARE(c.folder1Listing[0].Time == c.folder2Listing[0].Time, samePacked);
        QVERIFY(!c.folder1Listing[0].sizeDiffers);
    }

    // Identical pairs of different sizes stay identical and are flagged and
    // counted; names equal but for letter case are flagged in their folder.
    void warnings()
    {
        // One pair for each outcome: equal sizes, 5 against 6, and 0 against 9, where an empty
        // file counts like any other. The pair "newer.txt" differs in size as well but is not
        // identical, so it must not be flagged. Each folder also holds one pair of names equal but
        // for case.
        FedSource src;
        const std::uint32_t t = packed(utc(2016, 4, 4)), later = packed(utc(2017, 4, 4));
        src.folders[kOne] = {file("same.txt", 5, t),   file("grown.txt", 5, t), file("Grown2.txt", 0, t),
                             file("newer.txt", 1, later), file("a.txt", 1, t),  file("A.TXT", 1, t)};
        src.folders[kTwo] = {file("SAME.TXT", 5, t), file("grown.txt", 6, t), file("grown2.txt", 9, t),
                             file("newer.txt", 2, t), file("c", 1, t),         file("C", 1, t), file("d", 1, t)};
        Comparison c(src);
        c.pattern = {kOne, kTwo};
        c.runPass(true, false);
        // The identical pairs in name order, where letter case does not count, with folder 1's
        // spelling "Grown2.txt".
        QCOMPARE(categoryNames(c, Category::Identical),
                 (QByteArrayList{"grown.txt", "Grown2.txt", "same.txt"}));
        // Collects the names of one folder's entries that carry a mark, in listing order. It takes
        // a plain function pointer, so the lambdas handed to it cannot capture anything.
        auto flagged = [&](Side side, bool (*flag)(const FileEntry&)) {
            QByteArrayList out;
            for (const FileEntry& e : c.listing(side).entries)
                if (flag(e))
                    out << QByteArray::fromStdString(std::string(e.Name));
            return out;
        };
        QCOMPARE(flagged(Side::One, [](const FileEntry& e) -> bool { return e.sizeDiffers; }), (QByteArrayList{"grown.txt", "Grown2.txt"}));
        QCOMPARE(flagged(Side::Two, [](const FileEntry& e) -> bool { return e.sizeDiffers; }), (QByteArrayList{"grown.txt", "grown2.txt"}));
        // Counts pairs, not entries: four entries are flagged above, two in each folder.
        QCOMPARE(c.panes.sizeDiffersCount, 2);
        QCOMPARE(flagged(Side::One, [](const FileEntry& e) -> bool { return e.caseTwin; }), (QByteArrayList{"A.TXT", "a.txt"}));
        QCOMPARE(flagged(Side::Two, [](const FileEntry& e) -> bool { return e.caseTwin; }), (QByteArrayList{"C", "c"}));
        // One mark per folder, set as soon as it holds any such names; the text for the user is
        // made from it.
        QCOMPARE(c.panes.caseTwins, (std::array<bool, 2>{true, true}));
        QCOMPARE(bytes(sizeDiffersText(c.panes.sizeDiffersCount)), QByteArray("2 identical files differ in size."));
        QCOMPARE(bytes(caseTwinsText(Side::One)), QByteArray("Folder 1 holds names that differ only in letter case."));
        QCOMPARE(bytes(caseTwinsText(Side::Two)), QByteArray("Folder 2 holds names that differ only in letter case."));

        // A later pass clears what no longer holds.
        src.folders[kOne] = {file("grown.txt", 6, t), file("newer.txt", 1, later)};
        // The sizes now agree and the twins are gone, while "newer.txt" stays a pair of different
        // sizes that is not identical.
        src.folders[kTwo] = {file("grown.txt", 6, t), file("newer.txt", 2, t)};
        // The same Comparison is used again on purpose: a new one would begin with cleared marks
        // and prove nothing.
        c.runPass(true, false);
        QVERIFY(flagged(Side::One, [](const FileEntry& e) -> bool { return e.sizeDiffers; }).isEmpty());
        QVERIFY(flagged(Side::Two, [](const FileEntry& e) -> bool { return e.caseTwin; }).isEmpty());
        QCOMPARE(c.panes.sizeDiffersCount, 0);
        QCOMPARE(c.panes.caseTwins, (std::array<bool, 2>{false, false}));
    }

    // The rows give names in an unsorted order, and the expected columns are in listing order.
    // Only folder 1's sorted names are checked; folder 2's order shows through its codes.
    void classify_data()
    {
        QTest::addColumn<QByteArrayList>("folder1");
        QTest::addColumn<QByteArrayList>("folder2");
        QTest::addColumn<QByteArrayList>("sorted1");
        QTest::addColumn<QByteArray>("codes1");
        QTest::addColumn<QByteArray>("codes2");
        QTest::newRow("both empty") << QByteArrayList{} << QByteArrayList{} << QByteArrayList{} << QByteArray()
                                    << QByteArray();
        QTest::newRow("folder 2 empty") << QByteArrayList{"b", "c", "a"} << QByteArrayList{}
                                        << QByteArrayList{"a", "b", "c"} << QByteArray("OOO") << QByteArray();
        QTest::newRow("folder 1 empty") << QByteArrayList{} << QByteArrayList{"y", "x"} << QByteArrayList{}
                                        << QByteArray() << QByteArray("OO");
        // Merging a, c, e with b, c, d, f has to step on in either list alone: a, b, d, e and f
        // stay single and c pairs, which gives "OIO" and "OIOO".
        QTest::newRow("interleaved") << QByteArrayList{"e", "c", "a"} << QByteArrayList{"f", "d", "c", "b"}
                                     << QByteArrayList{"a", "c", "e"} << QByteArray("OIO") << QByteArray("OIOO");
        // The expected order puts "Makefile" before "README.TXT" in both spellings, so both
        // folders line up for the pairing.
        QTest::newRow("case-different pairs") << QByteArrayList{"README.TXT", "Makefile"}
                                              << QByteArrayList{"readme.txt", "MAKEFILE"}
                                              << QByteArrayList{"Makefile", "README.TXT"} << QByteArray("II")
                                              << QByteArray("II");
        // Byte order would put "A-B.TXT" before "a.txt" and "_" after "-"
        // differently in the two folders; the name order pairs them all.
        QTest::newRow("name order, not byte order")
            << QByteArrayList{"report_2", "file01", "a-b.txt", "report-2", "a.txt", "file~1"}
            << QByteArrayList{"REPORT_2", "FILE01", "A-B.TXT"}
            << QByteArrayList{"a.txt", "a-b.txt", "file~1", "file01", "report-2", "report_2"}
            << QByteArray("OIOIOI") << QByteArray("III");
        // The names differ in case where they pair. The single bytes FF and FE are not UTF-8 and
        // have no other case, so each stays alone in its folder.
        QTest::newRow("odd bytes") << QByteArrayList{"\xff", "new\nline", "-dash", " blank"}
                                   << QByteArrayList{"-DASH", "\xfe", " BLANK"}
                                   << QByteArrayList{" blank", "-dash", "new\nline", "\xff"} << QByteArray("IIOO")
                                   << QByteArray("IIO");
    }
    void classify()
    {
        QFETCH(QByteArrayList, folder1);
        QFETCH(QByteArrayList, folder2);
        QFETCH(QByteArrayList, sorted1);
        QFETCH(QByteArray, codes1);
        QFETCH(QByteArray, codes2);
        FedSource src;
        feedNames(src, folder1, folder2);
        Comparison c(src);
        c.pattern = {kOne, kTwo};
        c.scanFolders();
        c.classify();
        // Checked before the codes, since these mean nothing if the order is wrong.
        QCOMPARE(listNames(c.folder1Listing), sorted1);
        QCOMPARE(::codes(c.folder1Listing), codes1);
        QCOMPARE(::codes(c.folder2Listing), codes2);
    }

    // A Linux folder can hold names that differ in letter case only. The
    // exact name pairs first, so "a.txt" is never shown as only in folder 1
    // while folder 2 holds an "a.txt" that a copy would overwrite.
    void caseTwins_data()
    {
        QTest::addColumn<QByteArrayList>("folder1");
        QTest::addColumn<QByteArrayList>("folder2");
        QTest::addColumn<QByteArray>("codes1"); // in listing order (bytes within a twin run)
        QTest::addColumn<QByteArray>("codes2");
        QTest::addColumn<bool>("caseSensitive");
        // Lists as "A.txt", "a.txt", because capitals have the lower bytes. The second one is the
        // exact name and takes the partner, so the codes are "OI" and not "IO".
        QTest::newRow("twins in folder 1") << QByteArrayList{"a.txt", "A.txt"} << QByteArrayList{"a.txt"}
                                           << QByteArray("OI") << QByteArray("I") << false;
        QTest::newRow("twins in folder 2") << QByteArrayList{"A.txt"} << QByteArrayList{"a.txt", "A.txt"}
                                           << QByteArray("I") << QByteArray("IO") << false;
        // Fed in opposite orders, yet each name finds its exact partner.
        QTest::newRow("twins in both") << QByteArrayList{"a.txt", "A.txt"} << QByteArrayList{"A.txt", "a.txt"}
                                       << QByteArray("II") << QByteArray("II") << false;
        // No exact name exists, so the first in listing order, "A.TXT", takes the single partner
        // and "a.txt" is left over.
        QTest::newRow("no exact name") << QByteArrayList{"A.TXT", "a.txt"} << QByteArrayList{"A.txt"}
                                       << QByteArray("IO") << QByteArray("I") << false;
        // "a.txt" takes its exact partner first, and then "A.TXT" is paired with the remaining
        // "a.TXT". Pairing in listing order alone would join "A.TXT" with "a.TXT" as well, but
        // only by luck of the order.
        QTest::newRow("exact and other case") << QByteArrayList{"A.TXT", "a.txt"}
                                              << QByteArrayList{"a.txt", "a.TXT", "b"} << QByteArray("II")
                                              << QByteArray("IIO") << false;
        // Names equal byte for byte pair; the rest are only in their folders.
        QTest::newRow("case-sensitive, other case") << QByteArrayList{"A.txt"} << QByteArrayList{"a.txt"}
                                                    << QByteArray("O") << QByteArray("O") << true;
        QTest::newRow("case-sensitive, twins in folder 1") << QByteArrayList{"a.txt", "A.txt"}
                                                           << QByteArrayList{"a.txt"} << QByteArray("OI")
                                                           << QByteArray("I") << true;
        // The same names as in the row without an exact name above, where one pair was made; here
        // each of them stays alone.
        QTest::newRow("case-sensitive, no exact name") << QByteArrayList{"A.TXT", "a.txt"} << QByteArrayList{"A.txt"}
                                                       << QByteArray("OO") << QByteArray("O") << true;
    }
    void caseTwins()
    {
        QFETCH(QByteArrayList, folder1);
        QFETCH(QByteArrayList, folder2);
        QFETCH(QByteArray, codes1);
        QFETCH(QByteArray, codes2);
        QFETCH(bool, caseSensitive);
        FedSource src;
        feedNames(src, folder1, folder2);
        Comparison c(src);
        c.pattern = {kOne, kTwo};
        // Set before the pass, which reads it while pairing.
        c.CaseSensitive = caseSensitive;
        c.runPass(true, false);
        QCOMPARE(::codes(c.folder1Listing), codes1);
        QCOMPARE(::codes(c.folder2Listing), codes2);
        // No name shown as only in folder 1 exists under that exact name in folder 2.
        for (std::size_t k = 0; k < c.panes.lists[categoryIndex(Category::OnlyIn1)].items.size(); ++k) {
            // A copy of its own, as the failure message needs a string that ends in a zero.
            const std::string name(c.itemEntry(Category::OnlyIn1, k).Name);
            // A negative result means not found. The rule is checked by lookup, apart from the
            // expected codes, so it also holds a newly added row to it.
            QVERIFY2(c.folder2Listing.findExact(name) < 0, name.c_str());
        }
    }

    // Letter case beyond ASCII, as simple case folding has it, in pairing
    // and in the case-twin mark; bytes that are not UTF-8 pair only with
    // the same bytes.
    void foldedNames_data()
    {
        QTest::addColumn<QByteArrayList>("folder1");
        QTest::addColumn<QByteArrayList>("folder2");
        QTest::addColumn<QByteArray>("codes1"); // in listing order
        QTest::addColumn<QByteArray>("codes2");
        QTest::addColumn<bool>("twins1");
        // The letters differ in their second byte, BD against BE, so a folding that knows ASCII
        // alone would leave both files single.
        QTest::newRow("Czech") << QByteArrayList{"\xc5\xbdlu\xc5\xa5.txt"} << QByteArrayList{"\xc5\xbelu\xc5\xa5.TXT"}
                               << QByteArray("I") << QByteArray("I") << false;
        QTest::newRow("German") << QByteArrayList{"\xc3\x84rger.txt", "\xc3\x96l.TXT"}
                                << QByteArrayList{"\xc3\xb6l.txt", "\xc3\xa4rger.txt"} << QByteArray("II")
                                << QByteArray("II") << false;
        // Simple folding maps one character to one character, so the sharp s never becomes two
        // letters. The literal is split because the "e" after it would otherwise be read as one
        // more hex digit of the escape.
        QTest::newRow("sharp s is not SS") << QByteArrayList{"Stra\xc3\x9f" "e.txt"} << QByteArrayList{"STRASSE.txt"}
                                           << QByteArray("O") << QByteArray("O") << false;
        // The capital form takes three bytes and the small one two, so names of different byte
        // lengths can still be equal.
        QTest::newRow("capital sharp s") << QByteArrayList{"STRA\xe1\xba\x9e" "E.txt"}
                                         << QByteArrayList{"stra\xc3\x9f" "e.txt"} << QByteArray("I") << QByteArray("I")
                                         << false;
        // The capital sigma and the final small one both fold to the ordinary small sigma.
        QTest::newRow("Greek sigmas") << QByteArrayList{"\xce\x9f\xce\xa3.txt"} << QByteArrayList{"\xce\xbf\xcf\x82.txt"}
                                      << QByteArray("I") << QByteArray("I") << false;
        // "\xcf\x82" (CF 82) lists before "\xcf\x83"; neither is the exact name.
        QTest::newRow("Greek sigmas as twins") << QByteArrayList{"\xcf\x83", "\xcf\x82"} << QByteArrayList{"\xce\xa3"}
                                               << QByteArray("IO") << QByteArray("I") << true;
        QTest::newRow("Turkish, plain folding") << QByteArrayList{"\xc4\xb1.txt", "\xc4\xb0.txt", "I.txt"}
                                                << QByteArrayList{"i.txt"} << QByteArray("IOO") << QByteArray("I") << false;
        // Neither twin is the exact name, so the one with the lower first letter in bytes, C5 BD,
        // takes the partner and lists first.
        QTest::newRow("twins beyond ASCII") << QByteArrayList{"\xc5\xbelu\xc5\xa5.txt", "\xc5\xbdLU\xc5\xa4.txt"}
                                            << QByteArrayList{"\xc5\xbdlu\xc5\xa5.txt"} << QByteArray("IO") << QByteArray("I")
                                            << true;
        // A sign outside the Latin letters that folds to the plain "k", so a three-byte character
        // pairs with a one-byte one.
        QTest::newRow("Kelvin sign") << QByteArrayList{"\xe2\x84\xaa.txt"} << QByteArrayList{"k.TXT"} << QByteArray("I")
                                     << QByteArray("I") << false;
        // E9 and C9 are not turned into each other, as they are no valid characters here. In the
        // second pair the stray byte C3 is the same on both sides and the ASCII letter behind it
        // still folds, so those two match.
        QTest::newRow("not UTF-8") << QByteArrayList{"caf\xe9.txt", "\xc3" "A.txt"}
                                   << QByteArrayList{"CAF\xc9.TXT", "\xc3" "a.txt"} << QByteArray("OI") << QByteArray("OI")
                                   << false;
        // A name may carry a path, and then the folder part is folded along with the file name.
        QTest::newRow("paths") << QByteArrayList{"Ann\xc3\xa9" "e/a.txt", "Ann\xc3\xa9" "e/b.txt"}
                               << QByteArrayList{"ANN\xc3\x89" "E/A.TXT"} << QByteArray("IO") << QByteArray("I") << false;
    }
    void foldedNames()
    {
        QFETCH(QByteArrayList, folder1);
        QFETCH(QByteArrayList, folder2);
        QFETCH(QByteArray, codes1);
        QFETCH(QByteArray, codes2);
        QFETCH(bool, twins1);
        FedSource src;
        feedNames(src, folder1, folder2);
        Comparison c(src);
        c.pattern = {kOne, kTwo};
        c.runPass(true, false);
        QCOMPARE(::codes(c.folder1Listing), codes1);
        QCOMPARE(::codes(c.folder2Listing), codes2);
        // No row has twins in folder 2, hence the fixed false.
        QCOMPARE(c.panes.caseTwins, (std::array<bool, 2>{twins1, false}));
        // In the rows with twins all of folder 1's names belong to one set, so the mark is
        // expected on each entry or on none.
        for (const FileEntry& e : c.folder1Listing.entries)
            QCOMPARE(e.caseTwin, twins1);
    }

    // Each older twin is sized from its own partner in folder 2.
    void caseTwinsPartnerSizes()
    {
        // The partners have different sizes, 50 and 70, so the total tells which were used: 120 is
        // right, while one partner taken twice would give 100 or 140.
        FedSource src;
        const std::uint32_t old = packed(utc(2000, 1, 1)), fresh = packed(utc(2010, 1, 1));
        src.folders[kOne] = {file("a.txt", 1, old), file("A.txt", 2, old)};
        src.folders[kTwo] = {file("a.txt", 50, fresh), file("A.txt", 70, fresh)};
        Comparison c(src);
        c.pattern = {kOne, kTwo};
        c.runPass(true, false);
        // Capitals list first within a twin run, so index 0 below is "A.txt".
        QCOMPARE(categoryNames(c, Category::NewerIn2), (QByteArrayList{"A.txt", "a.txt"}));
        QCOMPARE(bytes(c.sizedEntry(Category::NewerIn2, 0).Name), QByteArray("A.txt"));
        QCOMPARE(bytes(c.sizedEntry(Category::NewerIn2, 1).Name), QByteArray("a.txt"));
        QCOMPARE(c.panes.CategoryTotal[categoryIndex(Category::NewerIn2)], 120);
    }

    void fillpanesListsAndCaptions()
    {
        // One pair or single file for each of the five categories, and two for newer in 2, so that
        // a sum and a plural are seen as well. Partners differ in size to show whose bytes are
        // counted.
        FedSource src;
        const std::uint32_t y2000 = packed(utc(2000, 5, 1)), y2001 = packed(utc(2001, 5, 1));
        src.folders[kOne] = {file("only1.bin", 1234567, y2001), file("a.txt", 10, y2001), file("b.txt", 20, y2000),
                             file("same.txt", 5, y2000), file("c.txt", 30, y2000)};
        src.folders[kTwo] = {file("only2.txt", 1000, y2000), file("A.TXT", 11, y2000), file("C.TXT", 4000, y2001),
                             file("B.TXT", 300, y2001), file("same.txt", 7, y2000)};
        Comparison c(src);
        c.pattern = {kOne, kTwo};
        c.runPass(true, false);
        const PaneContents& p = c.panes;
        QCOMPARE(categoryNames(c, Category::OnlyIn1), QByteArrayList{"only1.bin"});
        QCOMPARE(categoryNames(c, Category::OnlyIn2), QByteArrayList{"only2.txt"});
        QCOMPARE(categoryNames(c, Category::NewerIn1), QByteArrayList{"a.txt"});
        // Listed under folder 1's names, although the newer files are folder 2's.
        QCOMPARE(categoryNames(c, Category::NewerIn2), (QByteArrayList{"b.txt", "c.txt"}));
        QCOMPARE(categoryNames(c, Category::Identical), QByteArrayList{"same.txt"});
        // The order of the array is only in 1, only in 2, newer in 1, newer in 2, identical.
        QCOMPARE(p.CategoryCount, (std::array<std::int64_t, 5>{1, 1, 1, 2, 1}));
        // Newer in 2 adds the folder 2 partners' sizes; identical folder 1's.
        QCOMPARE(p.CategoryTotal, (std::array<std::int64_t, 5>{1234567, 1000, 10, 4300, 5}));
        // The entry whose size counts: for newer in 2 it is folder 2's, with that folder's
        // spelling, and 300 + 4000 makes the 4300 above.
        QCOMPARE(bytes(c.sizedEntry(Category::NewerIn2, 0).Name), QByteArray("B.TXT"));
        QCOMPARE(bytes(c.sizedEntry(Category::NewerIn2, 1).Name), QByteArray("C.TXT"));
        QCOMPARE(bytes(c.sizedEntry(Category::Identical, 0).Name), QByteArray("same.txt"));
        // Folder 1's 5 bytes, not the 7 of the partner.
        QCOMPARE(c.sizedEntry(Category::Identical, 0).Size, 5);
        // The captions begin with a space, and "File" is singular for a count of one.
        QCOMPARE(bytes(p.countCaption[0]), QByteArray(" 1 File Only in Folder 1"));
        QCOMPARE(bytes(p.countCaption[1]), QByteArray(" 1 File Only in Folder 2"));
        QCOMPARE(bytes(p.countCaption[2]), QByteArray(" 1 File Newer in 1"));
        QCOMPARE(bytes(p.countCaption[3]), QByteArray(" 2 Files Newer in 2"));
        QCOMPARE(bytes(p.countCaption[4]), QByteArray(" 1 File Identical in Both"));
        QCOMPARE(bytes(p.bytesCaption[0]), QByteArray(" 1,234,567 Bytes"));
        QCOMPARE(bytes(p.bytesCaption[1]), QByteArray(" 1,000 Bytes"));
    }

    // Every "D" entry finds its own partner, however the others fall.
    void partnerSearchResumes()
    {
        FedSource src;
        const std::uint32_t old = packed(utc(2000, 1, 1)), fresh = packed(utc(2010, 1, 1));
        // The names beginning with "d" are the older ones of their pairs. "i2" will be identical
        // and "o4" has no partner, so the older entries are not the whole list.
        for (const char* n : {"d1", "i2", "d3", "o4", "d5", "d6"})
            src.folders[kOne].push_back(file(n, 1, n[0] == 'd' ? old : fresh));
        std::int64_t size = 100;
        // The size doubles with each name, so D1, D3, D5 and D6 have 200, 1600, 3200 and 12800
        // bytes and no two files share a size. "p2", "p5" and "z" exist in folder 2 alone and
        // shift the positions of the partners.
        for (const char* n : {"D1", "I2", "p2", "D3", "D5", "p5", "D6", "z"})
            src.folders[kTwo].push_back(file(n, size *= 2, n[0] == 'D' ? fresh : n[0] == 'I' ? fresh : old));
        Comparison c(src);
        c.pattern = {kOne, kTwo};
        c.runPass(true, false);
        QCOMPARE(categoryNames(c, Category::NewerIn2), (QByteArrayList{"d1", "d3", "d5", "d6"}));
        QByteArrayList partners;
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            partners << bytes(c.sizedEntry(Category::NewerIn2, i).Name);
            sum += c.sizedEntry(Category::NewerIn2, i).Size;
        }
        QCOMPARE(partners, (QByteArrayList{"D1", "D3", "D5", "D6"}));
        // The total is summed by the pass, and has to agree with the partners looked up one by
        // one: 17800.
        QCOMPARE(c.panes.CategoryTotal[categoryIndex(Category::NewerIn2)], sum);
    }

    void sizesPast32Bits()
    {
        FedSource src;
        const std::uint32_t t = packed(utc(2020, 1, 1));
        // The first size is past a signed 32-bit number, the second past an unsigned one. The LL
        // keeps the shift itself from being done in a narrower type.
        src.folders[kOne] = {file("big1", 3LL << 30, t), file("big2", 5LL << 30, t)};
        Comparison c(src);
        c.pattern = {kOne, kTwo};
        c.runPass(true, false);
        QCOMPARE(c.panes.CategoryTotal[0], 8LL << 30);
        QCOMPARE(bytes(c.panes.bytesCaption[0]), QByteArray(" 8,589,934,592 Bytes"));
    }

    void emptyListings()
    {
        FedSource src;
        Comparison c(src);
        // Nothing is fed to the source, so both listings are empty and the captions have to show
        // zeros.
        c.pattern = {kOne, ""};
        c.runPass(false, true);
        // Zero takes the plural, like any count but one.
        QCOMPARE(bytes(c.panes.countCaption[0]), QByteArray(" 0 Files Only in Folder 1"));
        QCOMPARE(bytes(c.panes.countCaption[4]), QByteArray(" 0 Files Identical in Both"));
        QCOMPARE(bytes(c.panes.bytesCaption[0]), QByteArray(" 0 Bytes"));
        QCOMPARE(bytes(c.panes.bytesCaption[1]), QByteArray(" 0 Bytes"));
        // An empty field has no free space to show.
        QCOMPARE(c.panes.freeSpaceBytes[1], -1);
        // The mark for "unknown" is formatted like a number, so -1 reaches the pane as it is.
        QCOMPARE(bytes(c.panes.freeSpaceText[1]), QByteArray("-1B"));
        QVERIFY(c.panes.freeSpaceBytes[0] >= 0); // answered by an existing ancestor
    }

    void freeSpaceText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<char>("decimalChar");
        QTest::addColumn<QByteArray>("text");
        // Exactly 1024 of a unit stays in that unit, as also 1 MiB and 1 TiB show; the next larger
        // unit starts above it.
        QTest::newRow("1024 bytes") << qint64(1024) << '.' << QByteArray("1024B");
        QTest::newRow("1025 bytes") << qint64(1025) << '.' << QByteArray("1.001KB");
        // 1000000 / 1024 is 976.5625 and is shown as 976.5, and 50 GiB is shown as 49.99GB. The
        // text is therefore not the rounded quotient, and formatting with ordinary rounding would
        // break these rows.
        QTest::newRow("1000000 bytes") << qint64(1000000) << '.' << QByteArray("976.5KB");
        // The cast stands on the first factor, so the whole product is computed in 64 bits.
        QTest::newRow("50 GiB") << qint64(50) * 1024 * 1024 * 1024 << '.' << QByteArray("49.99GB");
        QTest::newRow("1 TiB") << qint64(1024) * 1024 * 1024 * 1024 << '.' << QByteArray("1024GB");
        QTest::newRow("1 MiB") << qint64(1024) * 1024 << '.' << QByteArray("1024KB");
        QTest::newRow("zero") << qint64(0) << '.' << QByteArray("0B");
        // A negative value passes through without a unit step.
        QTest::newRow("failed query") << qint64(-1) << '.' << QByteArray("-1B");
        QTest::newRow("decimal comma") << qint64(1025) << ',' << QByteArray("1,001KB");
    }
    void freeSpaceText()
    {
        QFETCH(qint64, bytes);
        QFETCH(char, decimalChar);
        QFETCH(QByteArray, text);
        // Set for the whole process; cleanup puts the point back.
        util::DecimalChar = decimalChar;
        QCOMPARE(::bytes(formatFreeSpace(bytes)), text);
    }

    void deleteMode_data()
    {
        QTest::addColumn<bool>("recycle");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<int>("mode");
        QTest::newRow("recycle") << true << false << int(Recycle);
        // With both asked for, the choice that keeps the files recoverable comes first.
        QTest::newRow("recycle wins") << true << true << int(Recycle);
        QTest::newRow("delete") << false << true << int(Delete);
        // Wiping has no switch of its own: it is what remains when neither of the two is chosen.
        QTest::newRow("wipe") << false << false << int(Wipe);
    }
    void deleteMode()
    {
        QFETCH(bool, recycle);
        QFETCH(bool, remove);
        QFETCH(int, mode);
        FedSource src;
        Comparison c(src);
        // Each row starts from the same value, so the result comes from the pass.
        c.DeleteMode = 0;
        c.runPass(recycle, remove);
        QCOMPARE(c.DeleteMode, mode);
    }

    // Fed entries carry short names, as a file system with 8.3 names gives them.
    void dosNames()
    {
        FedSource src;
        const std::uint32_t t = packed(utc(2012, 2, 3));
        // "README.TXT" has no short name in folder 1 but one in folder 2, so the two ways of
        // getting a short name have to meet in one pair.
        src.folders[kOne] = {file("Long File Name.txt", 10, t, "LONGFI~1.TXT"), file("README.TXT", 20, t)};
        src.folders[kTwo] = {file("long file name.txt", 10, t, "LONGFI~1.TXT"), file("readme.txt", 20, t, "README.TXT")};
        Comparison c(src);
        c.pattern = {kOne, kTwo};
        // With this mode Name holds the short name, which also sorts and pairs, and the long one
        // moves to longName().
        c.FilenameMode = DosNames;
        c.runPass(true, false);
        QCOMPARE(listNames(c.folder1Listing), (QByteArrayList{"LONGFI~1.TXT", "README.TXT"}));
        QCOMPARE(bytes(c.folder1Listing[0].longName()), QByteArray("Long File Name.txt"));
        // An entry without a short name is listed under its own name, and still gets a long name.
        QCOMPARE(bytes(c.folder1Listing[1].longName()), QByteArray("README.TXT"));
        QVERIFY(c.folder1Listing[0].hasLongName && c.folder1Listing[1].hasLongName);
        QCOMPARE(bytes(c.folder2Listing[0].longName()), QByteArray("long file name.txt"));
        QCOMPARE(categoryNames(c, Category::Identical), (QByteArrayList{"LONGFI~1.TXT", "README.TXT"}));

        // Going back on the same object shows that the pass leaves no long names over from the
        // mode before.
        c.FilenameMode = LongNames;
        c.runPass(true, false);
        QCOMPARE(listNames(c.folder1Listing), (QByteArrayList{"Long File Name.txt", "README.TXT"}));
        for (const auto& e : c.folder1Listing.entries) {
            QVERIFY(!e.hasLongName);
            QVERIFY(e.longName().empty());
        }
        QCOMPARE(categoryNames(c, Category::Identical), (QByteArrayList{"Long File Name.txt", "README.TXT"}));
    }

    // On the real file system: two passes in a row give identical listings,
    // special files and subfolders are left out, a missing folder is empty.
    void realFolders()
    {
        fixture::TestRoot tmp;
        QVERIFY(tmp.isValid());
        const std::string root = tmp.path().toStdString();
        const std::string one = root + "/one/", two = root + "/two/";
#ifdef _WIN32
        QSKIP("names that are not valid UTF-16, named pipes and links in the folders are POSIX's");
#else
        QCOMPARE(::mkdir(one.c_str(), 0755), 0);
        QCOMPARE(::mkdir(two.c_str(), 0755), 0);
        // This pair is identical although the sizes are 3 and 4, as the size does not decide the
        // code.
        QVERIFY(writeFile(one + "same.txt", 3, utc(2019, 1, 1)));
        QVERIFY(writeFile(two + "SAME.TXT", 4, utc(2019, 1, 1, 12, 0, 1)));
        QVERIFY(writeFile(one + "newer.txt", 5, utc(2019, 2, 1)));
        QVERIFY(writeFile(two + "newer.txt", 6, utc(2018, 2, 1)));
        // A name that is not UTF-8 and holds a line break: it has to come through the scan byte
        // for byte.
        QVERIFY(writeFile(one + "\xe9t\xe9\n-x", 7, utc(2019, 3, 1)));
        QVERIFY(writeFile(two + "-dash", 8, utc(2019, 3, 1)));
        // Each of these four would add an entry if it were taken for a file: a named pipe, a
        // folder, a link to a folder and a link whose target does not exist.
        QCOMPARE(::mkfifo((one + "fifo").c_str(), 0644), 0);
        QCOMPARE(::mkdir((two + "sub").c_str(), 0755), 0);
        QCOMPARE(::symlink("sub", (two + "sublink").c_str()), 0);
        QCOMPARE(::symlink("gone", (two + "dangling").c_str()), 0);

        platform::DirectoryFinder finder;
        Comparison c(finder);
        c.pattern = {one + "*.*", two + "*.*"};
        c.runPass(true, false);
        QCOMPARE(listNames(c.folder1Listing), (QByteArrayList{"newer.txt", "same.txt", "\xe9t\xe9\n-x"}));
        QCOMPARE(listNames(c.folder2Listing), (QByteArrayList{"-dash", "newer.txt", "SAME.TXT"}));
        QCOMPARE(c.panes.CategoryCount, (std::array<std::int64_t, 5>{1, 1, 1, 0, 1}));
        // Copies, as the next pass writes its results into the same members.
        const FolderListing first1 = c.folder1Listing, first2 = c.folder2Listing;
        const PaneContents firstPanes = c.panes;
        c.runPass(true, false);
        // Pairs of pointers, so the listings are compared where they are and not copied again.
        for (auto [a, b] : {std::pair{&first1, &c.folder1Listing}, std::pair{&first2, &c.folder2Listing}}) {
            QCOMPARE(a->size(), b->size());
            for (std::size_t i = 0; i < a->size(); ++i) {
                const FileEntry &x = (*a)[i], &y = (*b)[i];
                QCOMPARE(bytes(x.Name), bytes(y.Name));
                QCOMPARE(x.Size, y.Size);
                QCOMPARE(x.Time, y.Time);
                QCOMPARE(x.Code, y.Code);
            }
        }
        QCOMPARE(c.panes.countCaption, firstPanes.countCaption);
        QCOMPARE(c.panes.CategoryTotal, firstPanes.CategoryTotal);

        // Folder 1 is missing but its parent exists. All three files of folder 2 then count as
        // only in 2, and the free space is still answered.
        c.pattern = {root + "/missing/*.*", two + "*.*"};
        c.runPass(true, false);
        QVERIFY(c.folder1Listing.empty());
        QCOMPARE(c.panes.CategoryCount[categoryIndex(Category::OnlyIn2)], 3);
        QVERIFY(c.panes.freeSpaceBytes[0] >= 0);
#endif
    }
};

// The engine needs no window, so the tests run without a display.
QTEST_GUILESS_MAIN(TestComparison)
#include "tst_comparison.moc"
