// The settings file behind the history menus: where it lives, its layout,
// and texts that are not valid UTF-8.

#include "common/TestRoot.h"

#include <ui/history/HistoryStore.h>

#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using ui::HistoryStore;

namespace
{

// Section "S" written as another program (or a damaged file) may hold it:
// the count as given (none when null) and the values as they are.
void writeSection(const HistoryStore& store, const QString& count,
                  const QList<std::pair<QString, QString>>& values)
{
    QDir().mkpath(QFileInfo(store.filePath()).path());
    QSettings file(store.filePath(), QSettings::IniFormat);
    // Clears the whole section first, so numbered values from an earlier call cannot mix with the
    // ones written below.
    file.remove(QStringLiteral("S"));
    file.beginGroup(QStringLiteral("S"));
    // A null count leaves the key out, while an empty but non-null string is written as an empty
    // value. The "missing" and "empty" rows of countRules_data() depend on this difference.
    if (!count.isNull())
        file.setValue(QStringLiteral("Zelvaran History"), count);
    for (const auto& [key, value] : values)
        file.setValue(key, value);
}

} // namespace

// Tests the store mostly from two sides: what it writes is read back through a plain QSettings,
// and what load() and option() return is checked against files written by hand. That way a mistake
// made alike in writing and reading still shows. The store objects hold no expected state between
// tests; what carries over is the file on disk and the static damage notice.
class TestHistoryStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each test function and again before each data row, so every row
    // starts without a settings file. Files kept aside under other names are not touched here; the
    // tests that make them remove them.
    void init()
    {
        QVERIFY_REMOVED(fixture::environmentRoot().removeBelow(
            HistoryStore::filePathFor(QStringLiteral("Zelvaran History"))));
    }

    void fileLivesInTheConfigFolder()
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        // With an empty variable the expected path below would start at "/Zelvaran", so the test
        // stops here instead of comparing against a path outside the test folder.
        QVERIFY(!config.isEmpty());
        QCOMPARE(HistoryStore(QStringLiteral("Zelvaran History")).filePath(),
                 config + QStringLiteral("/Zelvaran/Zelvaran History.ini"));
    }

    void keyCannotLeaveTheFolder()
    {
        const QString path = HistoryStore::filePathFor(QStringLiteral("../../x"));
        QVERIFY(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") +
                                QStringLiteral("/Zelvaran/")));
        // The prefix check alone would accept ".../Zelvaran/../../x", which begins correctly and
        // still climbs out. An equal number of slashes shows that the key added none, so the file
        // lies directly in the folder.
        QCOMPARE(path.count(QLatin1Char('/')),
                 (qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Zelvaran/"))
                     .count(QLatin1Char('/')));
    }

    void layoutOfASection()
    {
        HistoryStore store(QStringLiteral("Zelvaran History"));
        QVERIFY(store.save(QStringLiteral("Folder 1 &History"), QStringLiteral("Zelvaran History"),
                           {"/old/*.*", "/new/*.txt"}));
        // Reads through a separate QSettings and not through load(), so the names and numbering in
        // the file itself are pinned down.
        QSettings file(store.filePath(), QSettings::IniFormat);
        file.beginGroup(QStringLiteral("Folder 1 &History"));
        // Three keys for two texts: the count, stored under the name passed as second argument,
        // and the values "1" and "2". Numbering starts at 1 and follows the order of the list
        // given.
        QCOMPARE(file.childKeys().size(), 3);
        QCOMPARE(file.value(QStringLiteral("Zelvaran History")).toString(), QStringLiteral("2"));
        QCOMPARE(file.value(QStringLiteral("1")).toString(), QStringLiteral("/old/*.*"));
        QCOMPARE(file.value(QStringLiteral("2")).toString(), QStringLiteral("/new/*.txt"));
    }

    void saveReplacesTheWholeSection()
    {
        HistoryStore store(QStringLiteral("Zelvaran History"));
        store.save(QStringLiteral("S"), QStringLiteral("Zelvaran History"), {"a", "b", "c"});
        // Saving an empty list must also remove the values "1" to "3". If they stayed, a count
        // damaged later would bring them back, since an unreadable count falls back to the values
        // present.
        store.save(QStringLiteral("S"), QStringLiteral("Zelvaran History"), {});
        QSettings file(store.filePath(), QSettings::IniFormat);
        file.beginGroup(QStringLiteral("S"));
        // The count stays as the single key, with "0", so an emptied list differs from a section
        // that was never written.
        QCOMPARE(file.childKeys(), QStringList{QStringLiteral("Zelvaran History")});
        QCOMPARE(file.value(QStringLiteral("Zelvaran History")).toString(), QStringLiteral("0"));
    }

    void sectionsAreApart()
    {
        HistoryStore store(QStringLiteral("Zelvaran History"));
        store.save(QStringLiteral("Folder 1 &History"), QStringLiteral("Zelvaran History"),
                   {"/one/*.*"});
        store.save(QStringLiteral("Folder 2 H&istory"), QStringLiteral("Zelvaran History"),
                   {"/two/*.*"});
        // Each section is loaded after both were saved, so this also shows that the second save
        // left the first section alone. The "&" is part of the section name and has to survive as
        // it is.
        QCOMPARE(
            store.load(QStringLiteral("Folder 1 &History"), QStringLiteral("Zelvaran History")),
            QList<QByteArray>{"/one/*.*"});
        QCOMPARE(
            store.load(QStringLiteral("Folder 2 H&istory"), QStringLiteral("Zelvaran History")),
            QList<QByteArray>{"/two/*.*"});
    }

    void bytesReadBackUnchanged_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("ascii") << QByteArray("/home/ann/Data/*.*");
        // The literal is split before "e" because a hex escape takes as many hex digits as follow:
        // "\x9fe" would be read as one escape and not as the byte 9f and a letter.
        QTest::newRow("utf-8") << QByteArray("/home/ann/Gr\xc3\xbc\xc3\x9f"
                                             "e/*.*");
        QTest::newRow("latin-1 byte, not utf-8") << QByteArray("/home/ann/caf\xe9/*.*");
        // 80 and bf are continuation bytes without a lead byte, and ff never occurs in UTF-8. A
        // plain conversion to QString and back would turn them into replacement characters.
        QTest::newRow("lone continuation bytes") << QByteArray("/tmp/\x80\xbf\xff/*.txt");
        // QSettings writes byte arrays in the form "@ByteArray(...)". A text that merely looks
        // like that has to come back whole and not as "x".
        QTest::newRow("looks like a byte-array marker") << QByteArray("@ByteArray(x)");
        // Semicolon, equals sign, quote, backslash, brackets and "#" can each have a meaning in an
        // INI file, so they must be escaped on writing and restored on reading.
        QTest::newRow("ini specials") << QByteArray("/a;b=c\"d\\e/[x]#y/*.*");
    }
    void bytesReadBackUnchanged()
    {
        QFETCH(QByteArray, text);
        HistoryStore(QStringLiteral("Zelvaran History"))
            .save(QStringLiteral("S"), QStringLiteral("Zelvaran History"), {text});
        // A fresh store, as in the next run.
        const QList<QByteArray> read =
            HistoryStore(QStringLiteral("Zelvaran History"))
                .load(QStringLiteral("S"), QStringLiteral("Zelvaran History"));
        QCOMPARE(read, QList<QByteArray>{text});
    }

    void countRules_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("expected");
        // A null string makes writeSection() leave the count out. Then nothing is read, although
        // the three values are there; this differs from a count that is present but unreadable.
        QTest::newRow("missing") << QString() << 0;
        QTest::newRow("zero") << QStringLiteral("0") << 0;
        // A valid smaller count is obeyed: with 2, the values "1" and "2" are read and "3" is
        // ignored.
        QTest::newRow("fewer than stored") << QStringLiteral("2") << 2;
        QTest::newRow("as stored") << QStringLiteral("3") << 3;
        // A damaged count reads as the values present.
        QTest::newRow("more than stored") << QStringLiteral("5") << 3;
        QTest::newRow("not a number") << QStringLiteral("many") << 3;
        QTest::newRow("empty") << QStringLiteral("") << 3;
        QTest::newRow("negative") << QStringLiteral("-3") << 3;
        QTest::newRow("largest int") << QStringLiteral("2147483647") << 3;
        // Too large for a 64-bit integer, so the conversion itself fails. The result must be the
        // same as for "many": all three values.
        QTest::newRow("beyond 64 bits") << QStringLiteral("99999999999999999999999") << 3;
    }
    void countRules()
    {
        QFETCH(QString, count);
        QFETCH(int, expected);
        HistoryStore store(QStringLiteral("Zelvaran History"));
        writeSection(store, count, {{"1", "a"}, {"2", "b"}, {"3", "c"}});
        const QList<QByteArray> all{"a", "b", "c"};
        // load() returns the texts in stored order, so the expected list is the front part of a,
        // b, c: mid(0, 2) gives a and b, and mid(0, 0) gives an empty list.
        QCOMPARE(store.load(QStringLiteral("S"), QStringLiteral("Zelvaran History")),
                 all.mid(0, expected));
    }

    // At most `keep` texts are read, the newest, whatever the count says;
    // numbered values far apart do not make the reading walk the gap.
    void keepLimitsWhatIsRead_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QStringList>("expected");
        const QStringList twelve{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
        // The count covers 1 to 12, and the last nine of these are 4 to 12. The oldest three are
        // dropped, and the result stays in stored order.
        QTest::newRow("twelve stored, nine kept")
            << QStringLiteral("12") << twelve << 9
            << QStringList{"4", "5", "6", "7", "8", "9", "10", "11", "12"};
        // The count is applied before the limit: 5 leaves the values 1 to 5, and the newest three
        // of those are 3, 4 and 5, not 10, 11 and 12.
        QTest::newRow("count below the values")
            << QStringLiteral("5") << twelve << 3 << QStringList{"3", "4", "5"};
        QTest::newRow("largest int, twelve present")
            << QStringLiteral("2147483647") << twelve << 2 << QStringList{"11", "12"};
        // Two values with over two billion unused numbers between them. Reading has to go by the
        // keys that exist; trying each number in turn would take far too long, and stepping past
        // the largest int would overflow.
        QTest::newRow("a value at the largest int")
            << QStringLiteral("2147483647") << QStringList{"1", "2147483647"} << 9
            << QStringList{"1", "2147483647"};
        // The count is unreadable, so the keys decide. "01" and "-4" would convert to integers but
        // are not how the store writes its numbers; only "3" is accepted.
        QTest::newRow("keys that are not plain numbers")
            << QStringLiteral("x") << QStringList{"01", "+2", "3", "-4", "5x"} << 9
            << QStringList{"3"};
    }
    void keepLimitsWhatIsRead()
    {
        QFETCH(QString, count);
        QFETCH(QStringList, keys);
        QFETCH(int, keep);
        QFETCH(QStringList, expected);
        HistoryStore store(QStringLiteral("Zelvaran History"));
        QList<std::pair<QString, QString>> values;
        for (const QString& key : keys)
            values.append({key, key}); // each value is its own key
        writeSection(store, count, values);
        QList<QByteArray> want;
        for (const QString& e : expected)
            want << e.toUtf8();
        // Passes the limit explicitly, unlike the other tests here, which call load() without one.
        QCOMPARE(store.load(QStringLiteral("S"), QStringLiteral("Zelvaran History"), keep), want);
    }

    void emptyValuesAreSkipped()
    {
        HistoryStore store(QStringLiteral("Zelvaran History"));
        {
            QDir().mkpath(QFileInfo(store.filePath()).path());
            // The inner block ends before load() is called, because the QSettings destructor is
            // what makes sure the values are in the file.
            QSettings file(store.filePath(), QSettings::IniFormat);
            file.beginGroup(QStringLiteral("S"));
            // The count says 3, but "2" is never written. The gap must be passed over without an
            // empty text in the result and without ending the reading at "1".
            file.setValue(QStringLiteral("Zelvaran History"), QStringLiteral("3"));
            file.setValue(QStringLiteral("1"), QStringLiteral("a"));
            file.setValue(QStringLiteral("3"), QStringLiteral("c"));
        }
        QCOMPARE(store.load(QStringLiteral("S"), QStringLiteral("Zelvaran History")),
                 (QList<QByteArray>{"a", "c"}));
    }
    // Every write makes a new file and renames it over the old one: the old
    // file's inode is never written, and nothing is left beside the file.
    void writesReplaceTheFile()
    {
        HistoryStore store(QStringLiteral("Zelvaran History"));
        QVERIFY(store.save(QStringLiteral("S"), QStringLiteral("Zelvaran History"), {"a"}));
        const QString folder = QFileInfo(store.filePath()).path();
        // Cleared first because the check at the end demands that the settings file is the one
        // file in the folder.
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (name != QStringLiteral("Zelvaran History.ini"))
                QVERIFY_REMOVED(fixture::environmentRoot().removeBelow(
                    folder + QLatin1Char('/') + name)); // other tests' leftovers
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(store.filePath()).constData(), &before), 0);
        // A hard link keeps the old inode's content in view.
        const QString oldName = folder + QStringLiteral("/old.link");
        // link() fails when the new name already exists, so a link left by an interrupted run has
        // to go first.
        QVERIFY_REMOVED(fixture::environmentRoot().removeBelow(oldName));
        QCOMPARE(::link(QFile::encodeName(store.filePath()).constData(),
                        QFile::encodeName(oldName).constData()),
                 0);
        QFile old(oldName);
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray oldContent = old.readAll();
        old.close();

        // Saving a list and setting an option are both tried, since either could write in place.
        // The inode and content checks below cover the two together.
        QVERIFY(store.save(QStringLiteral("S"), QStringLiteral("Zelvaran History"), {"a", "b"}));
        QVERIFY(store.setOption(QStringLiteral("Flag"), true));
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(store.filePath()).constData(), &after), 0);
        // The hard link keeps the first inode in use, so the file system cannot hand its number to
        // a later file. A different number therefore proves a new file.
        QVERIFY(after.st_ino != before.st_ino);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // Reopened by the link's name, the old inode must hold the same bytes as before both
        // writes. A write in place would show here.
        QCOMPARE(old.readAll(), oldContent);
        old.close();
        QVERIFY_REMOVED(fixture::environmentRoot().removeBelow(oldName));
        // Hidden and System widen the listing, so a temporary or lock file left beside the
        // settings file would be noticed too. The link is removed above, as it would be listed as
        // well.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("Zelvaran History.ini")});
        QCOMPARE(store.load(QStringLiteral("S"), QStringLiteral("Zelvaran History")),
                 (QList<QByteArray>{"a", "b"}));
    }

    void damagedFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("folder");
        QTest::newRow("unclosed section") << QByteArray("[Folder 1 &History\n1=/a/*.*\n") << false;
        QTest::newRow("zeros after a crash") << QByteArray(4096, '\0') << false;
        QTest::newRow("line without a value") << QByteArray("[S]\nnot a setting\n") << false;
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x01") << false;
        // No content is used for this row; the test makes a folder at the settings path, which
        // cannot be opened as a file.
        QTest::newRow("a folder in its place") << QByteArray() << true;
    }
    void damagedFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        HistoryStore store(QStringLiteral("Zelvaran History"));
        const QString path = store.filePath();
        const QString aside = path + QStringLiteral(".damaged");
        // The names ".damaged" and ".damaged-2" must both be free. With ".damaged" taken, the
        // first damaged file would be kept under the second name and the checks below would look
        // in the wrong place.
        QVERIFY_REMOVED(fixture::environmentRoot().removeBelow(aside));
        QVERIFY_REMOVED(
            fixture::environmentRoot().removeBelow(path + QStringLiteral(".damaged-2")));
        QDir().mkpath(QFileInfo(path).path());
        if (folder) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // The notice is shared by all stores in the process, so one left from an earlier row or
        // test is taken and dropped here.
        HistoryStore::takeDamageNotice();

        // Reading is what finds the damage: load() returns an empty list, moves the file aside and
        // leaves a notice to be taken.
        QVERIFY(store.load(QStringLiteral("Folder 1 &History"), QStringLiteral("Zelvaran History"))
                    .isEmpty());
        const QString notice = HistoryStore::takeDamageNotice();
        // The notice names the kept file by its whole path.
        QVERIFY2(notice.contains(QLatin1Char('"') + aside + QLatin1Char('"')), qPrintable(notice));
        // Whatever stood at the path is kept as it was, so a folder is still a folder under the
        // new name.
        QCOMPARE(QFileInfo(aside).isDir(), folder);
        if (!folder) {
            QFile kept(aside);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), content);
        }
        QVERIFY(!QFileInfo::exists(path));
        // Said once; the program goes on with a new file.
        QVERIFY(store.save(QStringLiteral("Folder 1 &History"), QStringLiteral("Zelvaran History"),
                           {"/new/*.*"}));
        // Taking the notice above emptied it, and saving into the now free path gives no reason
        // for a new one.
        QVERIFY(HistoryStore::takeDamageNotice().isEmpty());
        QCOMPARE(
            store.load(QStringLiteral("Folder 1 &History"), QStringLiteral("Zelvaran History")),
            QList<QByteArray>{"/new/*.*"});

        // A second damaged file does not replace the first one kept aside.
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[broken\n");
        }
        // This time option() meets the damage first, so the check for a damaged file is not tied
        // to load(). The fallback comes back, as the flag cannot be read.
        QVERIFY(!store.option(QStringLiteral("Flag"), false));
        QVERIFY(HistoryStore::takeDamageNotice().contains(QLatin1Char('"') + path +
                                                          QStringLiteral(".damaged-2\"")));
        QCOMPARE(QFileInfo(aside).isDir(), folder);
        QVERIFY_REMOVED(fixture::environmentRoot().removeBelow(aside));
        QVERIFY_REMOVED(
            fixture::environmentRoot().removeBelow(path + QStringLiteral(".damaged-2")));
    }

    // A damaged file is never written over, also by the first write.
    void damagedFileBeforeAWrite()
    {
        HistoryStore store(QStringLiteral("Zelvaran History"));
        const QString path = store.filePath();
        QVERIFY_REMOVED(fixture::environmentRoot().removeBelow(path + QStringLiteral(".damaged")));
        QDir().mkpath(QFileInfo(path).path());
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[S\n1=/precious/*.*\n");
        }
        // The write is the store's first contact with the file. It must move the damaged file
        // aside before writing, and still succeed.
        QVERIFY(store.setOption(QStringLiteral("Flag"), true));
        QVERIFY(!HistoryStore::takeDamageNotice().isEmpty());
        QFile kept(path + QStringLiteral(".damaged"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("[S\n1=/precious/*.*\n"));
        // The fallback is false, so true can only come from the new file written after the old one
        // was moved.
        QVERIFY(store.option(QStringLiteral("Flag"), false));
        QVERIFY_REMOVED(fixture::environmentRoot().removeBelow(path + QStringLiteral(".damaged")));
    }

    void options_data()
    {
        QTest::addColumn<QString>("stored"); // null: none
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none, fallback off") << QString() << false << false;
        QTest::newRow("none, fallback on") << QString() << true << true;
        QTest::newRow("true") << QStringLiteral("true") << false << true;
        // In the rows with a valid stored value the fallback is its opposite, so a store that
        // ignored the file would give the wrong answer.
        QTest::newRow("false") << QStringLiteral("false") << true << false;
        // A value that is neither true nor false counts as not stored, so the fallback is
        // returned.
        QTest::newRow("not a flag") << QStringLiteral("maybe") << true << true;
    }
    void options()
    {
        QFETCH(QString, stored);
        QFETCH(bool, fallback);
        QFETCH(bool, expected);
        HistoryStore store(QStringLiteral("Zelvaran History"));
        if (!stored.isNull()) {
            QDir().mkpath(QFileInfo(store.filePath()).path());
            QSettings file(store.filePath(), QSettings::IniFormat);
            // Fixes where options live in the file: section "Options", with the option's name as
            // the key.
            file.setValue(QStringLiteral("Options/Flag"), stored);
        }
        QCOMPARE(store.option(QStringLiteral("Flag"), fallback), expected);
    }

    void optionWrittenOnlyWhenItChanges()
    {
        HistoryStore store(QStringLiteral("Zelvaran History"));
        QVERIFY(store.save(QStringLiteral("S"), QStringLiteral("Zelvaran History"), {"/a/*.*"}));
        QVERIFY(store.setOption(QStringLiteral("Flag"), true));
        struct stat first;
        QCOMPARE(::stat(QFile::encodeName(store.filePath()).constData(), &first), 0);
        QVERIFY(store.setOption(QStringLiteral("Flag"), true));
        struct stat same;
        QCOMPARE(::stat(QFile::encodeName(store.filePath()).constData(), &same), 0);
        // Every write makes a new file, so an unchanged inode shows that setting the same value
        // wrote nothing.
        QCOMPARE(same.st_ino, first.st_ino);
        QVERIFY(store.setOption(QStringLiteral("Flag"), false));
        struct stat changed;
        QCOMPARE(::stat(QFile::encodeName(store.filePath()).constData(), &changed), 0);
        // One write lies between the two stat() calls, and the old file still exists while its
        // replacement is made, so the inode numbers must differ.
        QVERIFY(changed.st_ino != first.st_ino);
        // Options and histories live side by side in one file.
        const HistoryStore next(QStringLiteral("Zelvaran History"));
        // The fallback is true, so false has to come from the file, read here by a second store as
        // in a later run.
        QVERIFY(!next.option(QStringLiteral("Flag"), true));
        QCOMPARE(next.load(QStringLiteral("S"), QStringLiteral("Zelvaran History")),
                 QList<QByteArray>{"/a/*.*"});
        QVERIFY(next.save(QStringLiteral("S"), QStringLiteral("Zelvaran History"), {}));
        // Saving an empty history replaces its own section and must leave the "Options" section
        // alone.
        QVERIFY(!next.option(QStringLiteral("Flag"), true));
    }
};

// The store needs no widgets, so a main with just QCoreApplication is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_historystore.moc"
