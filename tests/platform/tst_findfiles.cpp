/*
 * Checks mask matching, pattern splitting and DirectoryFinder's searches against real files on
 * disk. One folder is filled before the first test with regular files, links, a subfolder and
 * special files, and most tests search it, while those needing other contents build a temporary
 * folder of their own. The mask rules are first checked as plain tables through maskMatches, then
 * again through scans that also apply exclusions. Names travel as QByteArray or std::string
 * because some are not valid UTF-8 and would not survive QString.
 */
#include "common/CoreFixtures.h"
#include "common/TestRoot.h"

#include <platform/DosTime.h>
#include <platform/FindFiles.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

using fixture::utc;
using fixture::writeFile;

// Sorted by bytes, so comparisons do not depend on the order in which a search returns its
// entries. Duplicates are kept, so an entry reported twice fails the comparison.
QByteArrayList names(const std::vector<FindResult>& results)
{
    QByteArrayList out;
    for (const auto& r : results)
        out << QByteArray::fromStdString(r.longName);
    std::sort(out.begin(), out.end());
    return out;
}

// Compares exactly, case included, and returns null when no entry has the name. The pointer leads
// into the vector, so it holds only while that vector lives unchanged.
const FindResult* byName(const std::vector<FindResult>& results, const std::string& name)
{
    auto it = std::find_if(results.begin(), results.end(), [&](const FindResult& r) { return r.longName == name; });
    return it == results.end() ? nullptr : &*it;
}

} // namespace

// Qt Test calls initTestCase once before the tests and cleanupTestCase after them, so the tests
// share m_dir and must leave its contents as they found them. A slot ending in _data supplies the
// rows for the slot of the same name without it.
class TestFindFiles : public QObject {
    Q_OBJECT

    fixture::TestRoot m_tmp;
    std::string m_dir; // with a trailing "/"
    // Modification time given to target.dat, kept so that the entry for the link to it can be
    // checked against the same value.
    std::time_t m_targetTime = utc(2015, 6, 1, 12, 0, 0);

private Q_SLOTS:
    // Names that are not valid UTF-8 go too: the removal works on bytes.
    void cleanupTestCase() { QVERIFY_REMOVED(m_tmp.clear()); }

    // The folder, the FIFO, the socket and several links are named *.txt on purpose: a *.txt mask
    // matches their names, so only their type can keep them out of a result. A new entry here must
    // also be reflected in the lists of searchLists_data.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_dir = m_tmp.path().toStdString() + "/";
        const std::string d = m_dir;
        // The odd second matters: DOS times count in steps of two seconds, so 23:59:59 has to come
        // out as 23:59:58 in sizeTimeAndAttributes.
        QVERIFY(writeFile(d + "a.txt", 3, utc(2009, 12, 31, 23, 59, 59)));
        QVERIFY(writeFile(d + "B.TXT", 5));
        QVERIFY(writeFile(d + ".hidden", 1));
        QVERIFY(writeFile(d + "readonly.txt", 2));
        // Done after writing, since an ordinary user could not open a 0444 file for writing.
        QCOMPARE(::chmod((d + "readonly.txt").c_str(), 0444), 0);
        // The 77 bytes differ from the length of a link's own text ("target.dat", 10 bytes), so a
        // link's reported size shows whether it was followed.
        QVERIFY(writeFile(d + "target.dat", 77, m_targetTime));
        QCOMPARE(::mkdir((d + "sub.txt").c_str(), 0755), 0);
        QVERIFY(writeFile(d + "sub.txt/inner.txt", 4));
        // Opening a FIFO for reading blocks until a writer appears, so a search that opened its
        // entries would hang here.
        QCOMPARE(::mkfifo((d + "fifo.txt").c_str(), 0644), 0);
        // Relative link targets are resolved from the folder holding the link, so these work
        // wherever the temporary folder lies.
        QCOMPARE(::symlink("target.dat", (d + "link.txt").c_str()), 0);
        QCOMPARE(::symlink("sub.txt", (d + "dirlink.txt").c_str()), 0);
        QCOMPARE(::symlink("nowhere", (d + "dangling.txt").c_str()), 0);
        // A link to itself can never be resolved: stat fails on it with ELOOP.
        QCOMPARE(::symlink("loop.txt", (d + "loop.txt").c_str()), 0);
        QCOMPARE(::symlink("fifo.txt", (d + "fifolink.txt").c_str()), 0);
        // A socket, bound under a short relative name.
        char cwd[4096];
        // sun_path has room for only about a hundred bytes, which a long temporary path could
        // exceed. Working inside the folder keeps the name short; the old working folder is
        // restored below.
        QVERIFY(::getcwd(cwd, sizeof cwd));
        QCOMPARE(::chdir(d.c_str()), 0);
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, "sock.txt");
        // The bind creates sock.txt in the folder, and the entry stays there after the descriptor
        // is closed.
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(sock);
        QCOMPARE(::chdir(cwd), 0);
        // A device node where the system allows it.
        ::mknod((d + "dev.txt").c_str(), S_IFCHR | 0644, makedev(1, 3));
        // Names made of any bytes.
        for (const char* odd : {"\xff\xfe.bin", "new\nline.txt", "-dash.txt", " blank lead.txt", "trail.txt ",
                                "two  blanks.txt", "tab\there.txt"})
            QVERIFY(writeFile(d + odd, 6));
    }

    // Windows mask rules: ASCII case ignored, "*" any run, "?" one character,
    // "*" and "*.*" everything, a trailing ".*" also matching no extension.
    void maskRules_data()
    {
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("matches");
        // The mask and name form the row's label, so a failure shows the pair that broke.
        auto row = [](const char* m, const char* n, bool r) {
            QTest::addRow("%s ~ %s", m, n) << QByteArray(m) << QByteArray(n) << r;
        };
        row("*.*", "readme.txt", true);
        row("*.*", "noext", true);
        row("*.*", ".hidden", true);
        row("*.*", "a.b.c", true);
        row("*", "noext", true);
        row("*", "a.txt", true);
        row("*.TXT", "readme.txt", true);
        row("*.txt", "README.TXT", true);
        // The mask has to cover the whole name, so text left over after the last literal is a
        // mismatch.
        row("*.txt", "a.txt.gz", false);
        // An empty run for "*" is allowed, but the dot is still required.
        row("*.txt", "txt", false);
        row("README.TXT", "readme.txt", true);
        row("readme.txt", "readme.txt.bak", false);
        row("readme.txt", "xreadme.txt", false);
        row("readme", "readme.txt", false);
        row("?.txt", "a.txt", true);
        row("?.txt", "ab.txt", false);
        row("?.txt", ".txt", false);
        row("a?c", "abc", true);
        row("a?c", "ac", false);
        row("a*b", "ab", true);
        row("a*b", "axxb", true);
        row("a*b", "axxbc", false);
        // The first "a" is a false start: "b" then meets the second "a", so the matcher must go
        // back and let "*" take one more character.
        row("*ab", "aab", true);
        row("a*a*a", "aaa", true);
        // Both runs may be empty, but the three literal letters each need a character of their
        // own.
        row("a*a*a", "aa", false);
        row("*x*y*", "__x__y__", true);
        row("abc.*", "abc", true);
        row("abc.*", "abc.def", true);
        row("abc.*", "abc.", true);
        // Leaving out the extension does not turn ".*" into a free run: after "abc" comes either
        // the end of the name or a dot.
        row("abc.*", "abcd", false);
        row("ABC.*", "abc", true);
        row("a*.*", "abc", true);
        // Only the final ".*" may go unmatched; the dot inside "my.file" stays literal.
        row("my.file.*", "my.file", true);
        row("my.file.*", "my.files", false);
        // Brackets are ordinary characters here, unlike in shell patterns, where "[a]" would match
        // "a".
        row("[a].txt", "[a].txt", true);
        row("[a].txt", "a.txt", false);
        row("\xc3\x89.txt", "\xc3\xa9.txt", true);
        row("\xff*", "\xff\xfe.bin", true);
        row("-*", "-dash.txt", true);
        // The first "*" takes "two", the blank matches one blank, and the second "*" takes the
        // other blank and the rest.
        row("* *", "two  blanks.txt", true);
        // An empty mask is not a shorthand for everything.
        row("", "a", false);
    }
    void maskRules()
    {
        QFETCH(QByteArray, mask);
        QFETCH(QByteArray, name);
        QFETCH(bool, matches);
        QCOMPARE(maskMatches(mask.toStdString(), name.toStdString()), matches);
    }

    // Letters beyond ASCII match as simple case folding has them; "?" takes
    // one character, of UTF-8 or a byte that is not; bytes that are not
    // UTF-8 match only themselves.
    void foldedMaskRules_data()
    {
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("matches");
        auto row = [](const char* what, const char* m, const char* n, bool r) {
            QTest::newRow(what) << QByteArray(m) << QByteArray(n) << r;
        };
        row("Czech, capitals", "\xc5\xbelu\xc5\xa5.*", "\xc5\xbdLU\xc5\xa4.TXT", true);
        row("German, in a run", "*\xc3\xa4rger*", "\xc3\x84rger.txt", true);
        row("? takes a character of two bytes", "?lu\xc5\xa5.txt", "\xc5\xbdlu\xc5\xa5.txt", true);
        row("?? takes two characters", "??u\xc5\xa5.txt", "\xc5\xbdlu\xc5\xa5.txt", true);
        // The three "?" take Ž, l and u, and the literal "u" then meets ť.
        row("??? is one too many", "???u\xc5\xa5.txt", "\xc5\xbdlu\xc5\xa5.txt", false);
        // Simple folding maps one character to one character, so ß does not expand to two letters
        // as it would under full folding. The literal is split because "e" is a hex digit and
        // would otherwise be read as part of the \x9f escape.
        row("\xc3\x9f is not ss", "*ss*", "Stra\xc3\x9f" "e.txt", false);
        row("SS is not \xc3\x9f", "*\xc3\x9f*", "STRASSE.TXT", false);
        row("capital sharp s is \xc3\x9f", "stra\xc3\x9f" "e.*", "STRA\xe1\xba\x9e" "E.TXT", true);
        row("Greek \xcf\x83 and \xce\xa3", "\xcf\x83*", "\xce\xa3.txt", true);
        // Final sigma, ordinary sigma and the capital all fold to the same letter.
        row("Greek final \xcf\x82 and \xce\xa3", "*\xcf\x82.txt", "\xce\x9f\xce\xa3.TXT", true);
        row("i and I", "i*", "Istanbul.txt", true);
        row("\xc4\xb0 is not i", "i*", "\xc4\xb0stanbul.txt", false);
        row("\xc4\xb1 is not I", "I*", "\xc4\xb1spanak.txt", false);
        row("\xc4\xb0 is \xc4\xb0", "\xc4\xb0*", "\xc4\xb0stanbul.txt", true);
        row("Kelvin sign is k", "k.txt", "\xe2\x84\xaa.txt", true);
        row("? takes a stray byte", "?.bin", "\xff.bin", true);
        // \xc3 would begin a two-byte character, but \xff cannot continue one, so each byte counts
        // alone.
        row("?? takes two stray bytes", "??", "\xc3\xff", true);
        row("? takes one character, not two bytes", "??", "\xc3\xa4", false);
        row("stray byte, then a letter", "\xc3" "a", "\xc3" "A", true);
        row("Latin-1 bytes as they are", "*\xe9", "caf\xe9", true);
        row("Latin-1 bytes do not fold", "*\xc9", "caf\xe9", false);
        // The mask holds é as one character, the name as "e" followed by a combining accent. They
        // look alike but are compared as they are stored.
        row("no normalisation", "*\xc3\xa9*", "cafe\xcc\x81.txt", false);
    }
    // Works because both tables use the same column names, and QFETCH reads from the row of the
    // test now running.
    void foldedMaskRules() { maskRules(); }

    // A real folder of names beyond ASCII and names that are not UTF-8,
    // searched through masks and exclusions.
    void foldedScan_data()
    {
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<QByteArrayList>("exclude");
        QTest::addColumn<QByteArrayList>("found");
        const QByteArray zlut("\xc5\xbdlu\xc5\xa5.txt"), arger("\xc3\xa4rger.TXT"), strasse("Stra\xc3\x9f" "e.txt"),
            upper("STRASSE.txt"), sigma("\xce\x9f\xce\xa3.txt"), dotted("\xc4\xb0.txt"), dotless("\xc4\xb1.txt"),
            latin("caf\xe9.txt"), stray("\xc3.txt");
        QTest::newRow("mask folds") << QByteArray("\xc5\xbeLU\xc5\xa4.*") << QByteArrayList{} << QByteArrayList{zlut};
        // The first two exclusions drop ärger.TXT and the sigma name by folding, leaving seven of
        // the nine files. The third, é*, removes nothing: the lone \xc3 byte in one name is not
        // taken for the start of é.
        QTest::newRow("exclusions fold") << QByteArray("*.txt")
                                         << QByteArrayList{"\xc3\x84RGER.txt", "\xce\xbf\xcf\x82.*", "\xc3\xa9*"}
                                         << QByteArrayList{upper, strasse, latin, stray, zlut, dotted, dotless};
        QTest::newRow("sharp s is not ss") << QByteArray("*ss*") << QByteArrayList{} << QByteArrayList{upper};
        QTest::newRow("dotted and dotless i apart") << QByteArray("i.*") << QByteArrayList{} << QByteArrayList{};
        // The first exclusion drops the Latin-1 name. "?.txt" drops three more: the dotted and
        // dotless i, each one character of two bytes, and the single stray byte.
        QTest::newRow("names not UTF-8") << QByteArray("*.txt") << QByteArrayList{"*\xe9.txt", "?.txt"}
                                         << QByteArrayList{upper, strasse, arger, zlut, sigma};
    }
    void foldedScan()
    {
        QFETCH(QByteArray, mask);
        QFETCH(QByteArrayList, exclude);
        QFETCH(QByteArrayList, found);
        // Names that are not valid UTF-8 go too: the removal works on bytes.
        fixture::TestRoot tmp;
        const std::string d = tmp.nativePath() + "/";
        for (const char* name : {"\xc5\xbdlu\xc5\xa5.txt", "\xc3\xa4rger.TXT", "Stra\xc3\x9f" "e.txt", "STRASSE.txt",
                                 "\xce\x9f\xce\xa3.txt", "\xc4\xb0.txt", "\xc4\xb1.txt", "caf\xe9.txt", "\xc3.txt"})
            QVERIFY(writeFile(d + name, 1));
        ScanOptions options;
        for (const QByteArray& m : exclude)
            options.exclude.push_back(m.toStdString());
        ScanReport report;
        std::vector<FindResult> results;
        DirectoryFinder finder;
        // Entries arrive in batches through the callback, so they are gathered here and compared
        // only once the scan has returned.
        finder.scan(d + mask.toStdString(), options, report, [&](std::string_view, std::vector<FindResult>& batch) {
            for (auto& r : batch)
                results.push_back(r);
        });
        QByteArrayList expected = found;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(names(results), expected);
    }

    // The cut falls after the last slash, which stays with the folder, so folder and mask joined
    // give the pattern back.
    void splitPattern_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("mask");
        QTest::newRow("folder and mask") << QByteArray("/home/ann/Data/*.*") << QByteArray("/home/ann/Data/")
                                         << QByteArray("*.*");
        QTest::newRow("root") << QByteArray("/*.txt") << QByteArray("/") << QByteArray("*.txt");
        QTest::newRow("mask only") << QByteArray("*.txt") << QByteArray() << QByteArray("*.txt");
        QTest::newRow("no mask") << QByteArray("/tmp/") << QByteArray("/tmp/") << QByteArray();
        QTest::newRow("relative") << QByteArray("sub/a?.c") << QByteArray("sub/") << QByteArray("a?.c");
    }
    void splitPattern()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, mask);
        // The qualification is needed: inside the class, the plain name means this test slot.
        const PatternParts parts = platform::splitPattern(pattern.toStdString());
        QCOMPARE(QByteArray::fromStdString(parts.folder), folder);
        QCOMPARE(QByteArray::fromStdString(parts.mask), mask);
    }

    // Only regular files (and links to them) are listed; subfolders, links to
    // folders, dangling links, FIFOs, sockets and devices never are, and the
    // search returns rather than blocking on the FIFO.
    void searchLists_data()
    {
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<QByteArrayList>("expected");
        const QByteArrayList odd = {"\xff\xfe.bin", "new\nline.txt", "-dash.txt", " blank lead.txt", "trail.txt ",
                                    "two  blanks.txt", "tab\there.txt"};
        // dev.txt is left out along with the other special files, so the list holds whether or not
        // the system let the device be made.
        QByteArrayList all = QByteArrayList{"a.txt", "B.TXT", ".hidden", "readonly.txt", "target.dat", "link.txt"} + odd;
        std::sort(all.begin(), all.end());
        // "trail.txt " is absent because its final blank comes after the extension, so *.TXT does
        // not cover the whole name.
        QByteArrayList txt = {" blank lead.txt", "-dash.txt", "B.TXT", "a.txt", "link.txt", "new\nline.txt",
                              "readonly.txt", "tab\there.txt", "two  blanks.txt"};
        std::sort(txt.begin(), txt.end());
        QTest::newRow("*.*") << QByteArray("*.*") << all;
        QTest::newRow("*") << QByteArray("*") << all;
        QTest::newRow("*.TXT") << QByteArray("*.TXT") << txt;
        QTest::newRow("one name, other case") << QByteArray("b.txt") << QByteArrayList{"B.TXT"};
        // Already in byte order, "B" (0x42) before "a" (0x61), as names() returns it; a list given
        // here unsorted would fail.
        QTest::newRow("?.txt") << QByteArray("?.txt") << QByteArrayList{"B.TXT", "a.txt"};
        QTest::newRow("folder name") << QByteArray("sub.txt") << QByteArrayList{};
        QTest::newRow("fifo name") << QByteArray("fifo.txt") << QByteArrayList{};
        QTest::newRow("no match") << QByteArray("missing.txt") << QByteArrayList{};
        QTest::newRow("no mask") << QByteArray("") << QByteArrayList{};
    }
    void searchLists()
    {
        QFETCH(QByteArray, mask);
        QFETCH(QByteArrayList, expected);
        DirectoryFinder finder;
        QCOMPARE(names(finder.find(m_dir + mask.toStdString())), expected);
    }

    void linkListedAsItsTarget()
    {
        DirectoryFinder finder;
        const auto results = finder.find(m_dir + "*.*");
        const FindResult* link = byName(results, "link.txt");
        QVERIFY(link);
        QCOMPARE(link->size, 77);
        LocalDosClock clock;
        // Size and time must both be those of target.dat, not those of the link, which was made
        // during this run.
        QCOMPARE(link->dosTime, clock.pack(m_targetTime));
        QVERIFY(link->shortName.empty());
    }

    // Each entry and the folder carry what stat says of them, so a later
    // command can tell whether a name still leads to the same file.
    void identityOfEntriesAndFolder()
    {
        DirectoryFinder finder;
        FileIdentity folder;
        const auto results = finder.findIn(m_dir + "*.*", folder);
        struct stat folderStatus;
        QCOMPARE(::stat(m_dir.c_str(), &folderStatus), 0);
        QCOMPARE(folder.inode, std::uint64_t(folderStatus.st_ino));
        QCOMPARE(folder.device, std::uint64_t(folderStatus.st_dev));
        // stat follows links, so for link.txt the expected inode and times are those of
        // target.dat; viaLink is what tells the two ways of reaching a file apart.
        for (const char* name : {"a.txt", "link.txt"}) {
            const FindResult* r = byName(results, name);
            QVERIFY(r);
            struct stat st;
            QCOMPARE(::stat((m_dir + name).c_str(), &st), 0);
            QCOMPARE(r->id.inode, std::uint64_t(st.st_ino));
            QCOMPARE(r->id.device, std::uint64_t(st.st_dev));
            QCOMPARE(r->id.mtimeSec, std::int64_t(st.st_mtim.tv_sec));
            QCOMPARE(r->id.mtimeNsec, std::uint32_t(st.st_mtim.tv_nsec));
            QCOMPARE(r->id.viaLink, std::string(name) == "link.txt");
        }
        // The folder variable still holds the identity from the first search, so this also checks
        // that a failed search clears it instead of leaving a stale one.
        QVERIFY(!finder.findIn(m_dir + "no-such-folder/*.*", folder).size());
        QVERIFY(!folder.known());
    }

    void sizeTimeAndAttributes()
    {
        DirectoryFinder finder;
        const auto results = finder.find(m_dir + "*.*");
        const FindResult* a = byName(results, "a.txt");
        QVERIFY(a);
        QCOMPARE(a->size, 3);
        // The high word 0x3B9F holds year 29 counted from 1980, month 12 and day 31; the low word
        // 0xBF7D holds hour 23, minute 59 and 29 two-second steps, which is 58 seconds.
        QCOMPARE(a->dosTime, 0x3B9FBF7Du); // 2009-12-31 23:59:58
        QCOMPARE(a->attributes, 0u);
        QVERIFY(byName(results, ".hidden"));
        QCOMPARE(byName(results, ".hidden")->attributes, std::uint32_t(AttrHidden));
        QVERIFY(byName(results, "readonly.txt"));
        QCOMPARE(byName(results, "readonly.txt")->attributes, std::uint32_t(AttrReadOnly));
        for (const auto& r : results)
            QVERIFY((r.attributes & (AttrDirectory | AttrVolumeLabel)) == 0);
    }

    void largeFileSize()
    {
        QTemporaryDir tmp;
        const std::string path = tmp.path().toStdString() + "/big.bin";
        QVERIFY(writeFile(path, 0));
        // 5 GiB does not fit in 32 bits: a size cut to that width would come out as 1 GiB. Being
        // sparse, the file takes up almost no disk space.
        QCOMPARE(::truncate(path.c_str(), 5LL << 30), 0); // sparse, 5 GiB
        DirectoryFinder finder;
        const auto results = finder.find(tmp.path().toStdString() + "/*.*");
        QCOMPARE(results.size(), 1u);
        QCOMPARE(results[0].size, 5LL << 30);
    }

    // Patterns are relative to the shared folder. Each must give an empty result, and the FIFO row
    // must also return without waiting for a writer.
    void unusableFolders_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::newRow("missing folder") << QByteArray("missing/*.*");
        QTest::newRow("folder part is a file") << QByteArray("a.txt/*.*");
        QTest::newRow("folder part is a FIFO") << QByteArray("fifo.txt/*.*");
        QTest::newRow("dangling link as folder") << QByteArray("dangling.txt/*.*");
    }
    void unusableFolders()
    {
        QFETCH(QByteArray, pattern);
        DirectoryFinder finder;
        QVERIFY(finder.find(m_dir + pattern.toStdString()).empty());
    }

    // A link to a folder is followed when it stands in the folder part, although the same link is
    // not listed as an entry.
    void linkToFolderAsFolder()
    {
        DirectoryFinder finder;
        QCOMPARE(names(finder.find(m_dir + "dirlink.txt/*.*")), QByteArrayList{"inner.txt"});
    }

    void relativePatternUsesWorkingFolder()
    {
        char cwd[4096];
        QVERIFY(::getcwd(cwd, sizeof cwd));
        QCOMPARE(::chdir((m_dir + "sub.txt").c_str()), 0);
        DirectoryFinder finder;
        const auto results = finder.find("*.txt");
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave later tests in the wrong folder.
        QCOMPARE(::chdir(cwd), 0);
        QCOMPARE(names(results), QByteArrayList{"inner.txt"});
    }

    void timesWithinOneTwoSecondStep()
    {
        QTemporaryDir tmp;
        const std::string d = tmp.path().toStdString() + "/";
        // Starts on an even second: 10 and 11 both give step 5, while 12 gives step 6.
        const std::time_t t = utc(2020, 5, 17, 8, 30, 10);
        QVERIFY(writeFile(d + "even", 1, t));
        QVERIFY(writeFile(d + "odd", 1, t + 1));
        QVERIFY(writeFile(d + "next", 1, t + 2));
        DirectoryFinder finder;
        const auto results = finder.find(d + "*");
        QCOMPARE(results.size(), 3u);
        QCOMPARE(byName(results, "even")->dosTime, byName(results, "odd")->dosTime);
        QVERIFY(byName(results, "next")->dosTime != byName(results, "odd")->dosTime);
    }

    // Enough entries for the search to split its work; nothing is lost or doubled.
    void manyFiles()
    {
        QTemporaryDir tmp;
        const std::string d = tmp.path().toStdString() + "/";
        const int n = 10000;
        QByteArrayList expected;
        for (int i = 0; i < n; ++i) {
            // Numbers divisible by 3 get .dat and the rest .txt, so 6,666 of the 10,000 files
            // should be found.
            std::string name(1, 'f');
            name += std::to_string(i);
            name += i % 3 ? ".txt" : ".dat";
            QVERIFY(writeFile(d + name, std::size_t(i % 7)));
            if (i % 3)
                expected << QByteArray::fromStdString(name);
        }
        // Its name matches the mask, so it would add one entry if folders were let through.
        QCOMPARE(::mkdir((d + "dir.txt").c_str(), 0755), 0);
        std::sort(expected.begin(), expected.end());
        DirectoryFinder finder;
        const auto results = finder.find(d + "*.txt");
        QCOMPARE(names(results), expected);
        // Ties each name to its own size, which a mix-up between parts of the work would break.
        // For f124.txt, stoi reads 124 and stops at the dot, and 124 % 7 gives the 5 bytes
        // written.
        for (const auto& r : results)
            QCOMPARE(r.size, std::int64_t(std::stoi(r.longName.substr(1)) % 7));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestFindFiles)
#include "tst_findfiles.moc"
