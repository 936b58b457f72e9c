/*
 * Runs the built zelvaran-compare program as a child process on small prepared folders and checks
 * its exit status, standard output and standard error. initTestCase writes the folders the tests
 * share, with sizes and times chosen so that each file lands in a known category; tests needing
 * special permissions or changing files make folders of their own. The helpers compare and
 * compareAsUser start the program with the temporary root as working folder, and jsonOf parses
 * what it printed. The last test calls the display functions directly, without a child process.
 */
#include "common/CoreFixtures.h"
#include "common/TestRoot.h"
#include "common/LocaleFixture.h"
#include "common/ProgramRun.h"

#include <cli/JsonWriter.h>

#include <ZelvaranVersion.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

using fixture::utc;
using fixture::writeFile;

using Run = fixture::ProgramRun;

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named with _data
// supplies the rows for its namesake. The shared folders one and two must stay as initTestCase
// leaves them, because many expected counts and byte totals depend on their exact contents.
class TestCompare : public QObject {
    Q_OBJECT

    fixture::TestRoot m_tmp;
    // Set in initTestCase and used as the child's working folder, which is why arguments such as
    // "one" need no full path.
    QString m_root;

    // Runs the command in the temporary folder; arguments are bytes, env
    // holds "NAME=value" settings beside the test's own environment.  The
    // memory of matched files is kept in a state folder of this run, so
    // that no memory of an earlier run (of folders of the same paths) is
    // met.
    Run compare(const QList<QByteArray>& args, const QStringList& env = {})
    {
        QStringList list;
        for (const auto& a : args)
            list << QString::fromLocal8Bit(a);
        // The state folder lives as long as m_root, so one call can meet what an earlier call on
        // the same pair remembered. The memory test depends on that.
        return fixture::runProgram(fixture::builtProgram(u"zelvaran-compare"_qs), list,
                                   QStringList{u"XDG_STATE_HOME="_qs + m_root + u"/.state"_qs} + env, m_root);
    }

    // The command as an ordinary user (nobody) when the test runs as root,
    // who may search every folder.
    Run compareAsUser(const QList<QByteArray>& args)
    {
        if (::geteuid() != 0)
            return compare(args);
        // Supplementary groups are cleared as well, since a group kept from root could still grant
        // access. The "--" ends setpriv's own options before the program's name.
        QStringList list{u"--reuid=65534"_qs, u"--regid=65534"_qs, u"--clear-groups"_qs, u"--"_qs,
                         fixture::builtProgram(u"zelvaran-compare"_qs)};
        for (const auto& a : args)
            list << QString::fromLocal8Bit(a);
        return fixture::runProgram(u"setpriv"_qs, list, {}, m_root);
    }

    // Bytes rather than QString, so names that are not valid text can be built from the result. A
    // trailing slash in rel is kept, which lets callers append a file name directly.
    QByteArray path(const char* rel) const { return m_root.toLocal8Bit() + '/' + rel; }

    // Gives an empty object when the output is not JSON. Lookups in an empty object quietly yield
    // 0 or an empty string, so a test that expects such values must first check that something was
    // parsed.
    static QJsonObject jsonOf(const Run& r)
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
        return error.error == QJsonParseError::NoError ? doc.object() : QJsonObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check returns from this slot, and Qt Test then runs none of the test functions,
        // so they can rely on the whole set-up.
        QVERIFY(m_tmp.isValid());
        QVERIFY(!qEnvironmentVariable("ZELVARAN_BIN_DIR").isEmpty());
        m_root = m_tmp.path();
        const std::string one = path("one/").toStdString(), two = path("two/").toStdString();
        QCOMPARE(::mkdir(one.c_str(), 0755), 0);
        QCOMPARE(::mkdir(two.c_str(), 0755), 0);
        QVERIFY(writeFile(one + "only1.txt", 3, utc(2021, 6, 1)));
        // The byte E9 is é in Latin-1 but not valid UTF-8 here. The name reaches the file system
        // unchanged and later must come out as U+FFFD, with its bytes given separately.
        QVERIFY(writeFile(one + "caf\xe9.txt", 4, utc(2021, 6, 1)));
        // A line break inside a name: JSON must escape it, and the text report must not let it
        // split a row.
        QVERIFY(writeFile(one + "new\nline.txt", 1, utc(2021, 6, 1)));
        // new.txt and NEW.TXT pair without regard to letter case, and the copy in folder 1 is a
        // year younger. The sizes 10 and 11 show which side a reported size came from.
        QVERIFY(writeFile(one + "new.txt", 10, utc(2021, 6, 1, 12, 0, 0)));
        QVERIFY(writeFile(two + "NEW.TXT", 11, utc(2020, 6, 1)));
        QVERIFY(writeFile(one + "old.txt", 20, utc(2020, 1, 1)));
        // The odd second 09 matters: DOS 8.3 mode must round it to 08, while the ordinary mode
        // keeps it.
        QVERIFY(writeFile(two + "OLD.TXT", 300, utc(2021, 3, 4, 5, 6, 9)));
        // One second apart is still within the tolerance, so this pair is identical although its
        // sizes are 5 and 9. That difference in size alone makes the exit status 1.
        QVERIFY(writeFile(one + "same.txt", 5, utc(2019, 1, 1, 0, 0, 0)));
        QVERIFY(writeFile(two + "same.txt", 9, utc(2019, 1, 1, 0, 0, 1)));
        QVERIFY(writeFile(two + "only2.txt", 7, utc(2018, 1, 1)));
        // A subfolder and a FIFO present in folder 1 alone. Neither may be listed as a file: the
        // count for only_in_1 stays at 3.
        QCOMPARE(::mkdir((one + "sub").c_str(), 0755), 0);
        QCOMPARE(::mkfifo((one + "fifo").c_str(), 0644), 0);
        // A folder whose name looks like an option, for the tests of "--".
        const std::string dash = path("-d/").toStdString();
        QCOMPARE(::mkdir(dash.c_str(), 0755), 0);
        QVERIFY(writeFile(dash + "x", 1, utc(2020, 1, 1)));
        // Pairs for the warnings and the time rule, each in folders of their own.
        const std::time_t t = utc(2022, 2, 2);
        // Each row is a path, a size and a time. Pairs one or two seconds apart should match;
        // shift.txt is exactly 3600 s apart, and hour1 and hour2 differ by 3601 s, an hour plus a
        // second within the tolerance.
        for (const auto& [name, size, mtime] : std::initializer_list<std::tuple<const char*, int, std::time_t>>{
                 {"w1/a.txt", 5, t}, {"w1/A.TXT", 5, t}, {"w1/grown.txt", 5, t}, {"w1/shift.txt", 3, t},
                 {"w2/a.txt", 5, t}, {"w2/GROWN.TXT", 6, t + 1}, {"w2/shift.txt", 3, t + 3600},
                 {"sized1/x.txt", 5, t}, {"sized2/x.txt", 6, t},
                 {"even1/x.txt", 5, t}, {"even2/x.txt", 5, t + 2},
                 {"hour1/x.txt", 5, t}, {"hour2/x.txt", 5, t + 3601}}) {
            // Several rows share a parent folder; create_directories accepts one that already
            // exists, where mkdir would fail.
            std::filesystem::create_directories(std::filesystem::path(path(name).toStdString()).parent_path());
            QVERIFY(writeFile(path(name).toStdString(), std::size_t(size), mtime));
        }
        // Two folders in the (test's own) home folder, for "~".
        const std::string home = qEnvironmentVariable("HOME").toStdString();
        // With an empty HOME the next lines would create /h1 and /h2 at the root of the file
        // system.
        QVERIFY(!home.empty());
        std::filesystem::create_directories(home + "/h1");
        std::filesystem::create_directories(home + "/h2");
        // a.txt is equal in both folders and b.txt exists in h2 alone, so comparing them gives 0,
        // 1 and 1.
        QVERIFY(writeFile(home + "/h1/a.txt", 1, utc(2020, 1, 1)));
        QVERIFY(writeFile(home + "/h2/a.txt", 1, utc(2020, 1, 1)));
        QVERIFY(writeFile(home + "/h2/b.txt", 1, utc(2020, 1, 1)));
    }
    void cleanupTestCase()
    {
        QVERIFY_REMOVED(m_tmp.clear());
        // These two folders were made under HOME and not through m_root, so they are removed
        // separately.
        const std::string home = qEnvironmentVariable("HOME").toStdString();
        QVERIFY_REMOVED(fixture::removeBelowOwnRoot(home + "/h1"));
        QVERIFY_REMOVED(fixture::removeBelowOwnRoot(home + "/h2"));
    }

    // How the arguments are read: folders, "~", the GNU forms of options.
    void argumentForms_data()
    {
        QTest::addColumn<QByteArrayList>("args");
        QTest::addColumn<int>("onlyIn1");
        QTest::addColumn<int>("onlyIn2");
        QTest::addColumn<int>("identical");
        // Of the six files in one, three have no partner, two pairs differ in time and same.txt is
        // identical. In two, only2.txt is left over.
        QTest::newRow("existing folders") << QByteArrayList{"--json", "one", "two"} << 3 << 1 << 1;
        QTest::newRow("folders with slash") << QByteArrayList{"--json", "one/", "two/"} << 3 << 1 << 1;
        QTest::newRow("absolute folder") << QByteArrayList{"--json", path("one"), "two"} << 3 << 1 << 1;
        // The mask has to match NEW.TXT and OLD.TXT too. If it minded letter case, new.txt and
        // old.txt would lose their partners and only_in_1 would rise from 3 to 5.
        QTest::newRow("folder and mask") << QByteArrayList{"--json", "one", "two/*.txt"} << 3 << 1 << 1;
        // The masks select only1.txt and old.txt on one side, only2.txt and OLD.TXT on the other.
        // The old pair differs in time, so it appears in none of the three counts checked.
        QTest::newRow("mask stays") << QByteArrayList{"--json", "one/o*", "two/o*"} << 1 << 1 << 0;
        QTest::newRow("tilde folders") << QByteArrayList{"--json", "~/h1", "~/h2/"} << 0 << 1 << 1;
        // Each side keeps its own mask: h1 offers a.txt and h2 offers b.txt, so a.txt finds no
        // partner although h2 holds one.
        QTest::newRow("tilde pattern") << QByteArrayList{"--json", "~/h1/*.*", "~/h2/b*"} << 1 << 1 << 0;
        QTest::newRow("format=json") << QByteArrayList{"--format=json", "one", "two"} << 3 << 1 << 1;
        QTest::newRow("format json") << QByteArrayList{"--format", "json", "one", "two"} << 3 << 1 << 1;
        QTest::newRow("options after patterns") << QByteArrayList{"one", "two", "--json"} << 3 << 1 << 1;
        // GNU style accepts a shortened long option as long as it is unambiguous.
        QTest::newRow("abbreviated option") << QByteArrayList{"--js", "one", "two"} << 3 << 1 << 1;
        QTest::newRow("-- then folders") << QByteArrayList{"--json", "--", "one", "two"} << 3 << 1 << 1;
    }
    void argumentForms()
    {
        QFETCH(QByteArrayList, args);
        QFETCH(int, onlyIn1);
        QFETCH(int, onlyIn2);
        QFETCH(int, identical);
        const Run r = compare(args);
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        const QJsonObject counts = jsonOf(r)[u"counts"_qs].toObject();
        // Without this check, unreadable output would read as 0 and could satisfy the rows that
        // expect 0.
        QVERIFY2(!counts.isEmpty(), r.out.constData());
        QCOMPARE(counts[u"only_in_1"_qs].toInteger(), onlyIn1);
        QCOMPARE(counts[u"only_in_2"_qs].toInteger(), onlyIn2);
        QCOMPARE(counts[u"identical"_qs].toInteger(), identical);
    }

    // The fields beside the lists: schema, free_bytes, instants with their
    // UTC offset (in a zone with summer time) and both files of each pair.
    void jsonAdditions()
    {
        // The zone is spelled out as a POSIX rule, so no zone database is needed: UTC+1 in winter,
        // UTC+2 from the last Sunday of March to the last Sunday of October.
        const Run r = compare({"--json", "one", "two"}, {u"TZ=CET-1CEST,M3.5.0,M10.5.0/3"_qs});
        QCOMPARE(r.status, 1);
        const QJsonObject top = jsonOf(r);
        QCOMPARE(top[u"schema"_qs].toInteger(-1), 3);
        const QJsonObject categories = top[u"categories"_qs].toObject();

        // The entry takes its name from folder 1 but its size and time from the newer file in
        // folder 2. The time written was 05:06:09 UTC, hence 06:06:09 in this zone.
        const QJsonObject old = categories[u"newer_in_2"_qs].toArray()[0].toObject();
        QCOMPARE(old[u"name"_qs].toString(), u"old.txt"_qs);
        QCOMPARE(old[u"size"_qs].toInteger(), 300);
        QCOMPARE(old[u"modified"_qs].toString(), u"2021-03-04T06:06:09"_qs);
        QCOMPARE(old[u"modified_at"_qs].toString(), u"2021-03-04T06:06:09+01:00"_qs);
        const QJsonObject old1 = old[u"folder_1"_qs].toObject(), old2 = old[u"folder_2"_qs].toObject();
        // The entry's own name is already folder 1's spelling, so folder_1 does not repeat it.
        // folder_2 carries a name because OLD.TXT is spelled differently.
        QVERIFY(!old1.contains(u"name"_qs));
        QCOMPARE(old1[u"size"_qs].toInteger(), 20);
        // old.txt was written without a time of day, which the fixture takes as noon UTC; that
        // gives 13:00 with the winter offset.
        QCOMPARE(old1[u"modified_at"_qs].toString(), u"2020-01-01T13:00:00+01:00"_qs);
        QCOMPARE(old2[u"name"_qs].toString(), u"OLD.TXT"_qs);
        QCOMPARE(old2[u"size"_qs].toInteger(), 300);
        QCOMPARE(old2[u"modified"_qs].toString(), u"2021-03-04T06:06:09"_qs);

        const QJsonObject fresh = categories[u"newer_in_1"_qs].toArray()[0].toObject();
        // June falls in summer time, so 12:00 UTC becomes 14:00 with offset +02:00. Together with
        // the winter entries this shows that the offset is worked out for each instant.
        QCOMPARE(fresh[u"modified_at"_qs].toString(), u"2021-06-01T14:00:00+02:00"_qs);
        QCOMPARE(fresh[u"folder_1"_qs].toObject()[u"size"_qs].toInteger(), 10);
        QCOMPARE(fresh[u"folder_2"_qs].toObject()[u"size"_qs].toInteger(), 11);
        QCOMPARE(fresh[u"folder_2"_qs].toObject()[u"name"_qs].toString(), u"NEW.TXT"_qs);

        // Same spelling in both folders: folder_2 carries no name of its own.
        const QJsonObject same = categories[u"identical"_qs].toArray()[0].toObject();
        QVERIFY(!same[u"folder_2"_qs].toObject().contains(u"name"_qs));
        QCOMPARE(same[u"folder_2"_qs].toObject()[u"size"_qs].toInteger(), 9);
        QCOMPARE(same[u"folder_2"_qs].toObject()[u"modified_at"_qs].toString(), u"2019-01-01T01:00:01+01:00"_qs);

        // A file without a partner has just its own fields and no objects for the two sides.
        for (const QJsonValue& v : categories[u"only_in_1"_qs].toArray())
            QVERIFY(!v.toObject().contains(u"folder_1"_qs) && !v.toObject().contains(u"folder_2"_qs));

        const QJsonObject freeBytes = top[u"free_bytes"_qs].toObject();
        for (const QString& f : {u"folder_1"_qs, u"folder_2"_qs}) {
            // Free space changes while the test runs, so type and sign are checked instead of a
            // value. The default of -1 makes a missing number fail.
            QVERIFY2(freeBytes[f].isDouble() && freeBytes[f].toInteger(-1) >= 0, qPrintable(f));
            QVERIFY(top[u"free_space"_qs].toObject()[f].isString());
        }
    }

    // Numbers in the JSON read the same whatever the user's language.
    void jsonNumbersIgnoreLocale_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("en_US") << u"en_US.UTF-8"_qs;
        QTest::newRow("de_DE") << u"de_DE.UTF-8"_qs;
        QTest::newRow("ru_RU") << u"ru_RU.UTF-8"_qs;
    }
    void jsonNumbersIgnoreLocale()
    {
        QFETCH(QString, lang);
        const Run r = compare({"--json", "one", "two"}, {u"LC_ALL="_qs + lang, u"LANG="_qs + lang});
        const QJsonObject top = jsonOf(r);
        // old.txt counts with the 300 bytes of its newer copy in folder 2, printed as a plain
        // number in each language.
        QCOMPARE(top[u"bytes"_qs].toObject()[u"newer_in_2"_qs].toInteger(), 300);
        // The pattern allows a point as the decimal mark and nothing else, so a text such as
        // 12,5GB from a German locale would fail.
        static const QRegularExpression freeText(u"^[0-9]+(\\.[0-9]+)?(E\\+[0-9]+)?(B|KB|MB|GB)$"_qs);
        for (const QString& f : {u"folder_1"_qs, u"folder_2"_qs}) {
            const QString text = top[u"free_space"_qs].toObject()[f].toString();
            QVERIFY2(freeText.match(text).hasMatch(), qPrintable(text));
        }
    }

    // The text output groups and separates numbers as the numeric locale
    // does (LC_ALL, then LC_NUMERIC, then LANG), with the system's locales
    // generated for the test; the JSON keeps plain numbers.
    void textFollowsNumericLocale_data()
    {
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QByteArray>("grouped");
        QTest::addColumn<char>("decimal");
        QTest::newRow("en_US") << QStringList{u"LC_ALL=en_US.UTF-8"_qs} << QByteArray("1,234,567")
                               << '.';
        QTest::newRow("de_DE") << QStringList{u"LC_ALL=de_DE.UTF-8"_qs} << QByteArray("1.234.567")
                               << ',';
        // An LC_ALL in force would outrank both other variables. The German grouping expected here
        // shows that LC_NUMERIC wins over an English LANG.
        QTest::newRow("LC_NUMERIC before LANG")
            << QStringList{u"LC_ALL"_qs, u"LC_NUMERIC=de_DE.UTF-8"_qs, u"LANG=en_US.UTF-8"_qs}
            << QByteArray("1.234.567") << ',';
    }
    void textFollowsNumericLocale()
    {
        QFETCH(QStringList, env);
        QFETCH(QByteArray, grouped);
        QFETCH(char, decimal);
        const fixture::GeneratedLocales made =
            fixture::generateLocales({u"en_US.UTF-8"_qs, u"de_DE.UTF-8"_qs});
        // The system may lack the tools or sources to build locales; the row is then skipped with
        // the reason instead of failing.
        if (made.path.isEmpty())
            QSKIP(qPrintable(u"locales cannot be generated here: "_qs + made.reason));
        // glibc looks for locales in the folder named by LOCPATH. QFETCH made env a local copy, so
        // the addition does not leak into the data table.
        env << u"LOCPATH="_qs + made.path;
        const std::string n1 = path("n1/").toStdString(), n2 = path("n2/").toStdString();
        // The slot runs once for each row, so the folders may already be there; create_directories
        // accepts that.
        std::filesystem::create_directories(n1);
        std::filesystem::create_directories(n2);
        // Seven digits give two group separators, which makes the locale's mark easy to see:
        // 1,234,567 or 1.234.567.
        QVERIFY(writeFile(n1 + "big.bin", 1234567, utc(2021, 6, 1)));

        const Run text = compare({"n1", "n2"}, env);
        QCOMPARE(text.status, 1);
        QVERIFY2(text.out.contains(" " + grouped + " Bytes"), text.out.constData());
        QVERIFY2(text.out.contains(grouped), text.out.constData());
        // Either mark is accepted at this stage so that a wrong one is still found; the loop below
        // then rejects the mark that does not belong to the locale.
        static const QRegularExpression freeText(
            u"\\(free: [0-9]+(\\.|,)?[0-9]*(B|KB|MB|GB)\\)"_qs);
        const QString out = QString::fromUtf8(text.out);
        QRegularExpressionMatchIterator it = freeText.globalMatch(out);
        int seen = 0;
        while (it.hasNext()) {
            const QString free = it.next().captured(0);
            ++seen;
            const QChar other = decimal == '.' ? u',' : u'.';
            QVERIFY2(!free.contains(other), qPrintable(free));
        }
        // One free-space figure for each folder. Without this count, a report holding no such text
        // would pass, because the loop would not run at all.
        QCOMPARE(seen, 2);

        const Run json = compare({"--json", "n1", "n2"}, env);
        // The same environment must leave JSON numbers ungrouped, or parsers would not read them
        // as numbers.
        QVERIFY(!json.out.contains(grouped));
        QCOMPARE(jsonOf(json)[u"bytes"_qs].toObject()[u"only_in_1"_qs].toInteger(), 1234567);
    }

    void version()
    {
        const Run r = compare({"--version"});
        QCOMPARE(r.status, 0);
        // ZELVARAN_VERSION has to be a string literal, because it is joined to its neighbours at
        // compile time.
        QCOMPARE(r.out, QByteArray("zelvaran-compare (Zelvaran) " ZELVARAN_VERSION "\n"));
        QCOMPARE(compare({"-V"}).out, r.out);
    }

    void jsonShapeAndValues()
    {
        // No TZ is passed, yet the expected times further down equal the UTC times written in
        // initTestCase, so the test's own environment has to be in UTC.
        const Run r = compare({"--json", path("one/*.*"), path("two/*.*")});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QByteArray());
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject top = doc.object();
        // The order matters: expectedCounts and expectedBytes below use the same index as this
        // list.
        const QStringList keys = {u"only_in_1"_qs, u"only_in_2"_qs, u"newer_in_1"_qs, u"newer_in_2"_qs,
                                  u"identical"_qs};
        const QJsonObject categories = top[u"categories"_qs].toObject();
        // Exactly five, so a category that was added or renamed is noticed as well as a missing
        // one.
        QCOMPARE(categories.keys().size(), 5);
        for (const QString& k : keys)
            QVERIFY(categories[k].isArray());

        auto names = [&](const QString& k) {
            QStringList out;
            for (const auto& v : categories[k].toArray())
                out << v.toObject()[u"name"_qs].toString();
            return out;
        };
        // The expected lists are in sorted order: c before n before o. The Latin-1 byte shows as
        // U+FFFD, and the line break survives JSON escaping.
        QCOMPARE(names(u"only_in_1"_qs),
                 (QStringList{u"caf\uFFFD.txt"_qs, u"new\nline.txt"_qs, u"only1.txt"_qs}));
        QCOMPARE(names(u"only_in_2"_qs), QStringList{u"only2.txt"_qs});
        QCOMPARE(names(u"newer_in_1"_qs), QStringList{u"new.txt"_qs});
        QCOMPARE(names(u"newer_in_2"_qs), QStringList{u"old.txt"_qs}); // folder 1's spelling
        QCOMPARE(names(u"identical"_qs), QStringList{u"same.txt"_qs});

        const QJsonObject cafe = categories[u"only_in_1"_qs].toArray()[0].toObject();
        // The raw name as hexadecimal digits: 63 61 66 is "caf", e9 the invalid byte, and 2e 74 78
        // 74 ".txt". Index 2 is only1.txt, a valid name, so it must lack this field.
        QCOMPARE(cafe[u"name_bytes"_qs].toString(), u"636166e92e747874"_qs);
        QCOMPARE(cafe[u"size"_qs].toInteger(), 4);
        QVERIFY(!categories[u"only_in_1"_qs].toArray()[2].toObject().contains(u"name_bytes"_qs));

        // Newer in 2 is sized and dated from the folder 2 file (to the second).
        const QJsonObject old = categories[u"newer_in_2"_qs].toArray()[0].toObject();
        QCOMPARE(old[u"size"_qs].toInteger(), 300);
        QCOMPARE(old[u"modified"_qs].toString(), u"2021-03-04T05:06:09"_qs);
        const QJsonObject fresh = categories[u"newer_in_1"_qs].toArray()[0].toObject();
        QCOMPARE(fresh[u"size"_qs].toInteger(), 10);
        QCOMPARE(fresh[u"modified"_qs].toString(), u"2021-06-01T12:00:00"_qs);
        const QJsonObject same = categories[u"identical"_qs].toArray()[0].toObject();
        // An identical pair is described by folder 1's file: 5 bytes and 00:00:00, not the 9 bytes
        // and 00:00:01 of folder 2.
        QCOMPARE(same[u"size"_qs].toInteger(), 5);
        QCOMPARE(same[u"modified"_qs].toString(), u"2019-01-01T00:00:00"_qs);

        const QJsonObject counts = top[u"counts"_qs].toObject(), totals = top[u"bytes"_qs].toObject();
        const int expectedCounts[] = {3, 1, 1, 1, 1};
        // only_in_1 sums 3 + 4 + 1 = 8. The newer categories count the newer file of the pair, 10
        // and 300, and identical counts folder 1's 5 bytes.
        const int expectedBytes[] = {8, 7, 10, 300, 5};
        for (int k = 0; k < 5; ++k) {
            QCOMPARE(counts[keys[k]].toInteger(), expectedCounts[k]);
            QCOMPARE(totals[keys[k]].toInteger(), expectedBytes[k]);
        }
        const QJsonObject free = top[u"free_space"_qs].toObject();
        for (const QString& f : {u"folder_1"_qs, u"folder_2"_qs})
            QVERIFY2(free[f].toString().endsWith(u'B'), qPrintable(free[f].toString()));
    }

    // "size_differs" on identical pairs of different sizes, "case_twin" on
    // entries whose folder holds their name in another letter case, and the
    // hour-shift option; the text report ends with the same warnings.
    void warnings_data()
    {
        QTest::addColumn<bool>("ignoreHourShift");
        QTest::newRow("default") << false;
        QTest::newRow("hour shifts ignored") << true;
    }
    void warnings()
    {
        QFETCH(bool, ignoreHourShift);
        // w1 holds both a.txt and A.TXT while w2 holds a.txt alone, so the exact spelling pairs up
        // and A.TXT is left over. Both entries of folder 1 should then carry the twin mark.
        QByteArrayList args{"--json", "w1", "w2"};
        if (ignoreHourShift)
            args.prepend("--ignore-hour-shift");
        const Run r = compare(args);
        QCOMPARE(r.status, 1);
        const QJsonObject categories = jsonOf(r)[u"categories"_qs].toObject();
        // name: "s" for size_differs, "c" for case_twin, per list
        auto flags = [&](const QString& list) {
            QStringList out;
            for (const QJsonValue& v : categories[list].toArray()) {
                const QJsonObject e = v.toObject();
                QString f = e[u"name"_qs].toString() + u':';
                // A flag present but false is written out as "false", which no expected list
                // contains. The test thus requires that flags which do not apply are left out.
                if (e.contains(u"size_differs"_qs))
                    f += e[u"size_differs"_qs].toBool() ? u"s"_qs : u"false"_qs;
                if (e.contains(u"case_twin"_qs))
                    f += e[u"case_twin"_qs].toBool() ? u"c"_qs : u"false"_qs;
                out << f;
            }
            return out;
        };
        QCOMPARE(flags(u"only_in_1"_qs), QStringList{u"A.TXT:c"_qs});
        if (ignoreHourShift) {
            // With the option the 3600 s difference counts as none, so shift.txt moves from
            // newer_in_2 to identical. Its sizes are equal, so it gains no flag.
            QCOMPARE(flags(u"identical"_qs), (QStringList{u"a.txt:c"_qs, u"grown.txt:s"_qs, u"shift.txt:"_qs}));
            QVERIFY(categories[u"newer_in_2"_qs].toArray().isEmpty());
        } else {
            QCOMPARE(flags(u"identical"_qs), (QStringList{u"a.txt:c"_qs, u"grown.txt:s"_qs}));
            QCOMPARE(flags(u"newer_in_2"_qs), QStringList{u"shift.txt:"_qs});
        }

        // The other option, if given, stays in place, so the text report is checked for both rows.
        // Its closing warnings are the same in each.
        args.removeAll("--json");
        const Run text = compare(args);
        QVERIFY2(text.out.endsWith("\n\n1 identical file differs in size.\n"
                                   "Folder 1 holds names that differ only in letter case.\n"),
                 text.out.constData());
        // A pair of equal size two seconds apart must give no warning; "differ" would match either
        // sentence.
        QVERIFY(!compare({"even1", "even2"}).out.contains("differ"));
    }

    // The memory of matched files: read and kept up to date by every run,
    // left alone by --no-memory; its marks never change the exit status.
    void memory()
    {
        // The steps build on one another: a run without memory, a run that remembers, changes on
        // disk, then runs that compare those changes with what was remembered. Their order cannot
        // be altered.
        const std::string one = path("mem1/").toStdString(), two = path("mem2/").toStdString();
        QCOMPARE(::mkdir(one.c_str(), 0755), 0);
        QCOMPARE(::mkdir(two.c_str(), 0755), 0);
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            for (const std::string& dir : {one, two})
                QVERIFY(writeFile(dir + name, 4, utc(2022, 2, 2)));
        const QByteArrayList pair{"mem1", "mem2"};
        // Collects entries as "category:name=mark". QJsonObject returns its keys sorted, so
        // newer_in_1 comes before only_in_1 in the expected list whatever order the program wrote.
        auto marks = [](const Run& r) {
            QStringList out;
            const QJsonObject categories = jsonOf(r)[u"categories"_qs].toObject();
            for (const QString& list : categories.keys())
                for (const QJsonValue& v : categories[list].toArray())
                    if (v.toObject().contains(u"since_last_match"_qs))
                        out << list + u':' + v[u"name"_qs].toString() + u'=' + v[u"since_last_match"_qs].toString();
            return out;
        };
        // All three pairs match here, but with --no-memory that match must not be stored. The next
        // run would otherwise report a.txt as deleted.
        QCOMPARE(compare(QByteArrayList{"--no-memory", "--json"} + pair).status, 0);
        QVERIFY_REMOVED(fixture::removeBelowOwnRoot(two + "a.txt"));
        // Nothing was remembered without the memory: a.txt is only new.
        Run r = compare(QByteArrayList{"--json"} + pair);
        QCOMPARE(r.status, 1);
        QCOMPARE(marks(r), QStringList());
        QVERIFY(r.err.isEmpty());
        // That run remembered b and c; both are changed, c in both folders.
        QVERIFY_REMOVED(fixture::removeBelowOwnRoot(two + "b.txt"));
        // Both copies of c.txt now differ from the remembered state in size and time. Folder 1's
        // is the later one, 3 March against 20 February, which places it in newer_in_1.
        QVERIFY(writeFile(one + "c.txt", 5, utc(2022, 3, 3)));
        QVERIFY(writeFile(two + "c.txt", 6, utc(2022, 2, 20)));
        // --no-memory also hides marks that the stored state would justify, and it must leave that
        // state alone for the following run.
        QCOMPARE(marks(compare(QByteArrayList{"--no-memory", "--json"} + pair)), QStringList());
        r = compare(QByteArrayList{"--json"} + pair);
        QCOMPARE(r.status, 1);
        // b.txt was remembered as matching and is now gone from folder 2. a.txt is missing there
        // as well, but it was never remembered and so has no mark.
        QCOMPARE(marks(r), (QStringList{u"newer_in_1:c.txt=changed_in_both"_qs, u"only_in_1:b.txt=deleted_in_2"_qs}));
        // The previous run also updated the memory, yet the same two marks appear again: a
        // difference that is still open must not wipe out the last match.
        r = compare(pair);
        QVERIFY2(r.out.endsWith("\n\n1 file was deleted from Folder 2 since the folders last matched.\n"
                                "1 file changed in both folders.\n"),
                 r.out.constData());
        // A run does what its plan says: the memory asks nobody and changes nothing.
        r = compare(QByteArrayList{"--update", "1to2"} + pair);
        QVERIFY2(!r.err.contains("anyway"), r.err.constData());
        QVERIFY(QFileInfo::exists(QString::fromStdString(two + "b.txt")));
    }

    void humanReport()
    {
        const Run r = compare({path("one/*.*"), path("two/*.*")});
        QCOMPARE(r.status, 1);
        // The text report shows the invalid byte as U+FFFD, whose UTF-8 form is EF BF BD, and
        // replaces the line break by a question mark so that each file stays on one line.
        for (const char* text : {" 3 Files Only in Folder 1", " 1 File Only in Folder 2", " 1 File Newer in 1",
                                 " 1 File Newer in 2", " 1 File Identical in Both", "caf\xef\xbf\xbd.txt",
                                 "new?line.txt", "2021-03-04 05:06:09"})
            QVERIFY2(r.out.contains(text), text);
        QVERIFY(!r.out.contains("new\nline"));
    }

    // Each file's own local time to the second over the whole range (1910,
    // 2150, before 1970, nanoseconds apart), with the zone's abbreviation
    // where a pair's two times lie in different offsets, in the text report
    // and the JSON; the sizes of the text report stay in one column.
    void datesAsTheyAre_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("shown"); // in the text report
        QTest::addColumn<QString>("at1");      // modified_at, folder 1 (or the only file)
        QTest::addColumn<QString>("at2");      // modified_at, folder 2 of a pair
        // The file name doubles as the row's name. An empty at2 marks a file that exists in one
        // folder alone.
        auto row = [](const char* name, const char* list, const char* shown, const char* at1, const char* at2) {
            QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(list) << QByteArray(shown)
                                << QString::fromUtf8(at1) << QString::fromUtf8(at2);
        };
        row("1910.txt", "identical", "1910-05-01 12:00:00", "1910-05-01T12:00:00+01:00", "1910-05-01T12:00:00+01:00");
        // The report shows the time of the newer file, here folder 1's from 1975; folder 2's copy
        // dates from 1970.
        row("1975.txt", "newer_in_1", "1975-01-01 11:00:00", "1975-01-01T11:00:00+01:00", "1970-01-01T11:00:00+01:00");
        row("2150.txt", "newer_in_2", "2150-06-01 12:00:10", "2150-06-01T12:00:00+02:00", "2150-06-01T12:00:10+02:00");
        // Both clocks read 02:30 on the night summer time ends, but +02:00 is 00:30 UTC and +01:00
        // is 01:30 UTC. Folder 2 is an hour newer, and the abbreviation is what tells the two
        // apart.
        row("autumn.txt", "newer_in_2", "2024-10-27 02:30:00 CET", "2024-10-27T02:30:00+02:00",
            "2024-10-27T02:30:00+01:00");
        // 00:59:58 at +01:00 is two seconds before 1970 began in UTC, so the stored time is
        // negative.
        row("before 1970.txt", "only_in_1", "1970-01-01 00:59:58", "1970-01-01T00:59:58+01:00", "");
        row("ns.txt", "identical", "2021-03-04 06:06:09", "2021-03-04T06:06:09+01:00", "2021-03-04T06:06:10+01:00");
        row("tick-a.txt", "only_in_1", "2021-03-04 06:06:09", "2021-03-04T06:06:09+01:00", "");
        // fall-a.txt is from 00:40 UTC and fall-b.txt from 01:10 UTC, though the clock reads 02:40
        // for the first and 02:10 for the second. Each has to keep its own offset.
        row("fall-a.txt", "only_in_2", "2024-10-27 02:40:00", "2024-10-27T02:40:00+02:00", "");
        row("fall-b.txt", "only_in_2", "2024-10-27 02:10:00", "2024-10-27T02:10:00+01:00", "");
    }
    void datesAsTheyAre()
    {
        QFETCH(QString, name);
        QFETCH(QString, list);
        QFETCH(QByteArray, shown);
        QFETCH(QString, at1);
        QFETCH(QString, at2);
        // A static local, so the folders are built once, on the first row, and reused by the
        // others.
        static const bool made = fixture::makeDatedFolders((m_root + u"/dated"_qs).toStdString());
        QVERIFY2(made, "the file system does not hold the times");
        const QStringList prague{u"TZ=Europe/Prague"_qs};

        const Run text = compare({path("dated/one/*.*"), path("dated/two/*.*")}, prague);
        QCOMPARE(text.status, 1);
        // Two blanks separate the size from the name, so a longer name that merely ends the same
        // way does not match.
        const QByteArray ending = "  " + name.toUtf8();
        QByteArray line;
        for (const QByteArray& l : text.out.split('\n'))
            if (l.startsWith("  ") && l.endsWith(ending))
                line = l;
        // The blank after the expected time rules out a fraction of a second following it.
        QVERIFY2(line.startsWith("  " + shown + ' '), text.out.constData());
        // The size column ends just before position 36 in each row, also where a zone abbreviation
        // takes four more places after the time.
        QCOMPARE(line.indexOf(ending), 36);

        const Run json = compare({"--json", path("dated/one/*.*"), path("dated/two/*.*")}, prague);
        QJsonObject entry;
        // Searching just the expected list checks the category as well: a file placed elsewhere
        // leaves entry empty and fails below.
        for (const QJsonValue& v : jsonOf(json)[u"categories"_qs].toObject()[list].toArray())
            if (v.toObject()[u"name"_qs].toString() == name)
                entry = v.toObject();
        QVERIFY2(!entry.isEmpty(), json.out.constData());
        if (at2.isEmpty()) {
            QCOMPARE(entry[u"modified_at"_qs].toString(), at1);
            // modified is the same local time without its offset; chopped(6) removes an ending
            // such as "+01:00".
            QCOMPARE(entry[u"modified"_qs].toString(), at1.chopped(6));
        } else {
            const QJsonObject one = entry[u"folder_1"_qs].toObject(), two = entry[u"folder_2"_qs].toObject();
            QCOMPARE(one[u"modified_at"_qs].toString(), at1);
            QCOMPARE(one[u"modified"_qs].toString(), at1.chopped(6));
            QCOMPARE(two[u"modified_at"_qs].toString(), at2);
            QCOMPARE(two[u"modified"_qs].toString(), at2.chopped(6));
        }
    }

    // DOS 8.3 mode keeps the packed times: 1980 to 2107 in two-second steps.
    void datesInDosMode()
    {
        static const bool made = fixture::makeDatedFolders((m_root + u"/dated-dos"_qs).toStdString());
        QVERIFY(made);
        const Run r = compare({"--dos-names", path("dated-dos/one/*.*"), path("dated-dos/two/*.*")},
                              {u"TZ=Europe/Prague"_qs});
        // A packed DOS year is 1980 plus seven bits, so it ends at 2107. The file from 1910 is
        // raised to the first moment, that from 2150 lowered to the last, and the odd second 09
        // drops to 08.
        for (const char* line : {"  1980-01-01 00:00:00              1  1910.txt\n",
                                 "  2107-12-31 23:59:58              2  2150.txt\n",
                                 "  2021-03-04 06:06:08              1  ns.txt\n"})
            QVERIFY2(r.out.contains(line), r.out.constData());
    }

    void dosNames()
    {
        // Linux keeps no short names: every file is listed under its long name.
        const Run r = compare({"--json", "--dos-names", path("one/*.*"), path("two/*.*")});
        QCOMPARE(r.status, 1);
        const QJsonObject categories = QJsonDocument::fromJson(r.out).object()[u"categories"_qs].toObject();
        QCOMPARE(categories[u"newer_in_1"_qs].toArray()[0].toObject()[u"name"_qs].toString(), u"new.txt"_qs);
        QCOMPARE(categories[u"only_in_1"_qs].toArray().size(), 3);
        // DOS 8.3 mode keeps the packed times, in two-second steps.
        const QJsonObject old = categories[u"newer_in_2"_qs].toArray()[0].toObject();
        QCOMPARE(old[u"modified"_qs].toString(), u"2021-03-04T05:06:08"_qs);
        // modified shows the packed time, while modified_at still gives the file's real second,
        // 09.
        QCOMPARE(old[u"modified_at"_qs].toString(), u"2021-03-04T05:06:09+00:00"_qs);
    }

    // The program's three results: 0 when nothing differs, 1 for differences and 2 for an error in
    // arguments or folders.
    void exitStatus_data()
    {
        QTest::addColumn<QByteArrayList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("stderrHas");
        QTest::newRow("same folder") << QByteArrayList{"one/*.*", "one/*.*"} << 0 << QByteArray();
        QTest::newRow("differences") << QByteArrayList{"one/*.*", "two/*.*"} << 1 << QByteArray();
        // The mask SAME.TXT matches same.txt. The pair counts as identical by time, but 5 against
        // 9 bytes still makes the status 1.
        QTest::newRow("only identical files, sizes differ") << QByteArrayList{"one/same.txt", "two/SAME.TXT"} << 1
                                                             << QByteArray();
        QTest::newRow("only a pair of different sizes") << QByteArrayList{"sized1", "sized2"} << 1 << QByteArray();
        QTest::newRow("only identical files, 2 s apart") << QByteArrayList{"even1", "even2"} << 0 << QByteArray();
        QTest::newRow("an hour apart") << QByteArrayList{"hour1", "hour2"} << 1 << QByteArray();
        // 3601 s is an hour plus one second. The tolerance applies around the shifted hour too, so
        // this counts as equal.
        QTest::newRow("an hour apart, hour shifts ignored")
            << QByteArrayList{"--ignore-hour-shift", "hour1", "hour2"} << 0 << QByteArray();
        // Masks that select nothing are no error as long as both folders exist.
        QTest::newRow("no match") << QByteArrayList{"one/*.none", "two/*.none"} << 0 << QByteArray();
        QTest::newRow("missing folder 1") << QByteArrayList{"missing/*.*", "two/*.*"} << 2
                                          << QByteArray("zelvaran-compare: Folder 1 does not exist: missing\n");
        QTest::newRow("missing folder 2") << QByteArrayList{"one/*.*", "two/gone/*.*"} << 2
                                          << QByteArray("Folder 2 does not exist: two/gone\n");
        // Without a wildcard, a name that names nothing is a missing folder,
        // not a mask; one that names a file, or the other's mask, is a mask.
        QTest::newRow("a name that names nothing") << QByteArrayList{"one", "Bx"} << 2
                                                   << QByteArray("Folder 2 does not exist: Bx\n");
        QTest::newRow("a name below a folder that names nothing") << QByteArrayList{"one", "two/Bx"} << 2
                                                                  << QByteArray("Folder 2 does not exist: two/Bx\n");
        QTest::newRow("with ~") << QByteArrayList{"~/Bx", "two"} << 2
                                << QByteArray("Folder 1 does not exist: ~/Bx\n");
        // two holds no only1.txt, but both arguments name the same file, so the second is taken as
        // a mask. The file is then missing from folder 2, a difference and not an error.
        QTest::newRow("one name, before folder 2 holds it") << QByteArrayList{"one/only1.txt", "two/only1.txt"} << 1
                                                            << QByteArray();
        // Neither spelling exists exactly as typed: one holds new.txt and two holds NEW.TXT. Both
        // are still accepted as masks and the pair is found.
        QTest::newRow("one name in either letter case") << QByteArrayList{"one/NEW.txt", "two/new.TXT"} << 1
                                                        << QByteArray();
        QTest::newRow("file as folder") << QByteArrayList{"one/only1.txt/*.*", "two/*.*"} << 2
                                        << QByteArray("one/only1.txt/");
        // Opening a FIFO for reading normally waits for a writer, so the program has to report it
        // as no folder instead of hanging.
        QTest::newRow("FIFO as folder") << QByteArrayList{"one/fifo/*.*", "two/*.*"} << 2 << QByteArray("one/fifo/");
        QTest::newRow("one pattern") << QByteArrayList{"one/*.*"} << 2 << QByteArray("two patterns");
        QTest::newRow("three patterns") << QByteArrayList{"one/*.*", "two/*.*", "one/*.*"} << 2
                                        << QByteArray("two patterns");
        // "--jsn" is not a beginning of "--json", so the rule for shortened options does not
        // accept it.
        QTest::newRow("unknown option") << QByteArrayList{"--jsn", "one/*.*", "two/*.*"} << 2
                                        << QByteArray("--jsn");
        // Without "--" the leading dash makes the pattern an option. The next row passes the same
        // pattern after "--" and compares the folder with itself, hence status 0.
        QTest::newRow("dash pattern without --") << QByteArrayList{"-d/*.*", "-d/*.*"} << 2 << QByteArray("-d/*.*");
        QTest::newRow("dash pattern after --") << QByteArrayList{"--json", "--", "-d/*.*", "-d/*.*"} << 0
                                               << QByteArray();
        QTest::newRow("unknown format") << QByteArrayList{"--format=xml", "one", "two"} << 2 << QByteArray("xml");
        QTest::newRow("value missing") << QByteArrayList{"one", "two", "--format"} << 2
                                       << QByteArray("'--format' needs a value");
        QTest::newRow("value not taken") << QByteArrayList{"--json=yes", "one", "two"} << 2
                                         << QByteArray("'--json' takes no value");
        QTest::newRow("unknown short option") << QByteArrayList{"-x", "one", "two"} << 2 << QByteArray("'-x'");
        // After "--" even "--json" is a pattern, so the complaint is about a missing folder of
        // that name.
        QTest::newRow("option after --") << QByteArrayList{"--", "--json", "one/*.*"} << 2
                                         << QByteArray("Folder 1 does not exist: --json\n");
    }
    void exitStatus()
    {
        QFETCH(QByteArrayList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, stderrHas);
        const Run r = compare(args);
        QCOMPARE(r.status, status);
        // An error leaves standard output empty, so a script does not take a partial report for a
        // result. With status 0 or 1 standard error must be empty instead, and stderrHas is not
        // used.
        if (status == 2) {
            QVERIFY2(r.err.contains(stderrHas), r.err.constData());
            QVERIFY(r.out.isEmpty());
        } else {
            QCOMPARE(r.err, QByteArray());
        }
    }

    void unreadableFolder()
    {
        if (::geteuid() == 0)
            QSKIP("every folder is readable to root");
        const std::string locked = path("locked/").toStdString();
        QCOMPARE(::mkdir(locked.c_str(), 0), 0);
        // The permissions are restored right after the run and before the checks: a failed check
        // returns at once, and a locked folder would get in the way of the clean-up.
        const Run r = compare({"one/*.*", "locked/*.*"});
        ::chmod(locked.c_str(), 0755);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("locked/"), r.err.constData());
    }

    // A folder that can be listed but not searched (mode 644) yields no file:
    // it is a folder that cannot be read.
    void listableButNotSearchable()
    {
        if (::geteuid() == 0) {
            ::chmod(m_root.toLocal8Bit().constData(), 0755);
            // A trial run on readable folders. If even that fails, setpriv or access to the
            // program is the obstacle, so the test restores the root folder's mode and skips.
            if (compareAsUser({"one/*.*", "one/*.*"}).status != 0) {
                ::chmod(m_root.toLocal8Bit().constData(), 0700);
                QSKIP("cannot run the command as another user here");
            }
        }
        const std::string listOnly = path("listonly/").toStdString();
        QCOMPARE(::mkdir(listOnly.c_str(), 0755), 0);
        QVERIFY(writeFile(listOnly + "only1.txt", 3, utc(2021, 6, 1)));
        // The file is written first, because without the search bit an ordinary user could no
        // longer create it. Mode 0644 then allows listing names but not reaching the files behind
        // them.
        QCOMPARE(::chmod(listOnly.c_str(), 0644), 0);
        // Both modes are put back before the checks, which may return early.
        const Run r = compareAsUser({"one/*.*", "listonly/*.*"});
        ::chmod(listOnly.c_str(), 0755);
        ::chmod(m_root.toLocal8Bit().constData(), 0700);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("cannot read the folder \"listonly/\""), r.err.constData());
        QVERIFY(r.out.isEmpty());
    }

    // --subfolders and --exclude: names are relative paths, paired with
    // letter case ignored; excluded folders are not entered.
    void subfolderOptions_data()
    {
        QTest::addColumn<QByteArrayList>("args");
        QTest::addColumn<QStringList>("onlyIn1");
        QTest::addColumn<QStringList>("onlyIn2");
        QTest::addColumn<QStringList>("identical");
        // What the subfolders alone contribute. B/y.txt and b/z.txt lie in folders that match by
        // name in different case, but the files differ, so both stay unpaired.
        const QStringList all1{u"B/y.txt"_qs, u"node_modules/m.js"_qs}, all2{u"b/z.txt"_qs, u"c/skip.tmp"_qs};
        QTest::newRow("one level by default") << QByteArrayList{"--json", "t1", "t2"} << QStringList{u"top.bak"_qs}
                                              << QStringList{} << QStringList{};
        // a/x.txt pairs with A/X.TXT, so letter case is ignored in the folder part as well as in
        // the file name.
        QTest::newRow("--subfolders") << QByteArrayList{"--json", "--subfolders", "t1", "t2"}
                                      << (all1 + QStringList{u"top.bak"_qs}) << all2 << QStringList{u"a/x.txt"_qs};
        QTest::newRow("-r") << QByteArrayList{"--json", "-r", "t1", "t2"} << (all1 + QStringList{u"top.bak"_qs})
                            << all2 << QStringList{u"a/x.txt"_qs};
        // Repeated options add up: node_modules stays excluded after the second one. That one is a
        // list split at semicolons, where blanks around a mask and the empty item between the two
        // semicolons have no effect.
        QTest::newRow("--exclude repeated, a list with blanks")
            << QByteArrayList{"--json", "-r", "--exclude", "node_modules", "--exclude= *.tmp ;; *.bak ", "t1", "t2"}
            << QStringList{u"B/y.txt"_qs} << QStringList{u"b/z.txt"_qs} << QStringList{u"a/x.txt"_qs};
        // top.bak is excluded, and the files in folder a are out of reach without -r, so the three
        // lists are empty.
        QTest::newRow("--exclude in one level takes file names only")
            << QByteArrayList{"--json", "--exclude=*.bak;a", "t1", "t2"} << QStringList{} << QStringList{}
            << QStringList{};
    }
    void subfolderOptions()
    {
        QFETCH(QByteArrayList, args);
        QFETCH(QStringList, onlyIn1);
        QFETCH(QStringList, onlyIn2);
        QFETCH(QStringList, identical);
        const std::string t1 = path("t1/").toStdString(), t2 = path("t2/").toStdString();
        // Rebuilt for each row with the same names and times; folders that already exist are
        // accepted.
        std::filesystem::create_directories(t1 + "a");
        std::filesystem::create_directories(t1 + "B");
        std::filesystem::create_directories(t1 + "node_modules");
        std::filesystem::create_directories(t2 + "A");
        std::filesystem::create_directories(t2 + "b");
        std::filesystem::create_directories(t2 + "c");
        QVERIFY(writeFile(t1 + "a/x.txt", 1, utc(2020, 1, 1)));
        QVERIFY(writeFile(t1 + "B/y.txt", 1, utc(2020, 1, 1)));
        QVERIFY(writeFile(t1 + "node_modules/m.js", 1, utc(2020, 1, 1)));
        QVERIFY(writeFile(t1 + "top.bak", 1, utc(2020, 1, 1)));
        QVERIFY(writeFile(t2 + "A/X.TXT", 1, utc(2020, 1, 1)));
        QVERIFY(writeFile(t2 + "b/z.txt", 1, utc(2020, 1, 1)));
        QVERIFY(writeFile(t2 + "c/skip.tmp", 1, utc(2020, 1, 1)));
        const Run r = compare(args);
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        const QJsonObject categories = jsonOf(r)[u"categories"_qs].toObject();
        // The object holds its category keys even when the lists are empty, so this fails for
        // unreadable output and not for the last row.
        QVERIFY2(!categories.isEmpty(), r.out.constData());
        auto names = [&](const QString& key) {
            QStringList out;
            for (const QJsonValue& v : categories[key].toArray())
                out << v[u"name"_qs].toString();
            return out;
        };
        QCOMPARE(names(u"only_in_1"_qs), onlyIn1);
        QCOMPARE(names(u"only_in_2"_qs), onlyIn2);
        QCOMPARE(names(u"identical"_qs), identical);
    }

    // Folders below that cannot be read are named on standard error and do
    // not make trouble; the pattern's own folder unreadable does.  As root
    // the command runs without the right to read any folder.
    void unreadableSubfolders()
    {
        const std::string t3 = path("t3/").toStdString();
        std::filesystem::create_directories(t3 + "d/locked");
        std::filesystem::create_directories(t3 + "e/shut");
        QVERIFY(writeFile(t3 + "ok.txt", 1, utc(2020, 1, 1)));
        // Written while the folder is still open; afterwards mode 0 shuts it.
        QVERIFY(writeFile(t3 + "d/locked/x", 1, utc(2020, 1, 1)));
        QCOMPARE(::chmod((t3 + "d/locked").c_str(), 0), 0);
        QCOMPARE(::chmod((t3 + "e/shut").c_str(), 0), 0);
        auto run = [&](const QList<QByteArray>& args) {
            if (::geteuid() != 0)
                return compare(args);
            // Root passes permission checks through the capabilities dac_override and
            // dac_read_search. Removing them from the bounding set keeps the started program from
            // regaining them, so mode 0 applies to it as well.
            QStringList list{u"--bounding-set"_qs, u"-dac_override,-dac_read_search"_qs, u"--"_qs,
                             fixture::builtProgram(u"zelvaran-compare"_qs)};
            for (const auto& a : args)
                list << QString::fromLocal8Bit(a);
            return fixture::runProgram(u"setpriv"_qs, list, {}, m_root);
        };
        // Two spellings of the same folder, so its readable files are identical and the status can
        // be 0 despite the locked folders.
        const Run deep = run({"-r", "t3", "t3/"});
        const Run own = run({"-r", "t3/d/locked", "t3"});
        // Without -r the subfolders are not entered, so nothing about them may appear on standard
        // error. The modes are restored next, ahead of the checks.
        const Run flat = run({"t3", "t3"});
        ::chmod((t3 + "d/locked").c_str(), 0755);
        ::chmod((t3 + "e/shut").c_str(), 0755);
        QCOMPARE(deep.status, 0);
        // Two locked folders, met once on each side of the comparison, make four.
        QVERIFY2(deep.err.startsWith("zelvaran-compare: 4 folders could not be read.\n"), deep.err.constData());
        QVERIFY2(deep.err.contains("  t3/d/locked/\n") && deep.err.contains("  t3/e/shut/\n"), deep.err.constData());
        QVERIFY(deep.out.contains("ok.txt"));
        QCOMPARE(own.status, 2);
        QVERIFY2(own.err.contains("t3/d/locked/"), own.err.constData());
        QCOMPARE(flat.status, 0);
        QCOMPARE(flat.err, QByteArray());
    }

    void dashFolderJson()
    {
        const Run r = compare({"--json", "--", "-d/*.*", "-d/*.*"});
        const QJsonObject top = QJsonDocument::fromJson(r.out).object();
        // The folder is compared with itself and holds the single file x, so one identical entry
        // shows that the pattern was read as a folder.
        QCOMPARE(top[u"counts"_qs].toObject()[u"identical"_qs].toInteger(), 1);
        QCOMPARE(top[u"categories"_qs].toObject()[u"identical"_qs].toArray()[0].toObject()[u"name"_qs].toString(),
                 u"x"_qs);
    }

    void help()
    {
        const Run r = compare({"--help"});
        QCOMPARE(r.status, 0);
        for (const char* text : {"Usage: zelvaran-compare", "--json", "--dos-names", "--help", "name_bytes", "--",
                                 "Exit status"})
            QVERIFY2(r.out.contains(text), text);
    }

    // What "name" shows for bytes that are not valid UTF-8.
    void displayText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("valid") << QByteArray("caf\xc3\xa9") << u"caf\u00e9"_qs;
        QTest::newRow("latin-1 byte") << QByteArray("caf\xe9") << u"caf\uFFFD"_qs;
        // One replacement character for each byte that cannot be decoded, not one for the whole
        // sequence: E2 82 is cut short and gives two.
        QTest::newRow("cut sequence") << QByteArray("a\xe2\x82") << u"a\uFFFD\uFFFD"_qs;
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << u"\uFFFD\uFFFD"_qs;
        // ED A0 80 would be the surrogate D800, which strict UTF-8 forbids, so its three bytes are
        // replaced one by one.
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << u"\uFFFD\uFFFD\uFFFD"_qs;
        QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << QString::fromUtf8("\xf0\x9f\x98\x80");
        // The bytes decode to 0x110000, one past the last code point, so all four are replaced.
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << u"\uFFFD\uFFFD\uFFFD\uFFFD"_qs;
    }
    void displayText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const std::string display = cli::toDisplayUtf8(bytes.toStdString());
        QVERIFY(cli::isValidUtf8(display));
        QCOMPARE(QString::fromUtf8(display.data(), qsizetype(display.size())), shown);
        // The original is valid exactly when nothing had to be replaced. This works because no
        // row's input contains a genuine U+FFFD.
        QCOMPARE(cli::isValidUtf8(bytes.toStdString()), !shown.contains(QChar(0xFFFD)));
    }
};

// Starts a core application without a window system, so the test also runs where there is no
// display.
QTEST_GUILESS_MAIN(TestCompare)
#include "tst_compare.moc"
