// The settings file behind the history menus: where it lives, its layout,
// and texts that are not valid UTF-8.

#include <ui/history/HistoryStore.h>

#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using ui::HistoryStore;

class TestHistoryStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QFile::remove(HistoryStore::filePathFor(QStringLiteral("Zelvaran History"))); }

    void fileLivesInTheConfigFolder()
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QVERIFY(!config.isEmpty());
        QCOMPARE(HistoryStore(QStringLiteral("Zelvaran History")).filePath(),
                 config + QStringLiteral("/Zelvaran/Zelvaran History.ini"));
    }

    void keyCannotLeaveTheFolder()
    {
        const QString path = HistoryStore::filePathFor(QStringLiteral("../../x"));
        QVERIFY(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") +
                                QStringLiteral("/Zelvaran/")));
        QCOMPARE(path.count(QLatin1Char('/')),
                 (qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Zelvaran/"))
                     .count(QLatin1Char('/')));
    }

    void layoutOfASection()
    {
        HistoryStore store(QStringLiteral("Zelvaran History"));
        QVERIFY(store.save(QStringLiteral("Folder 1 &History"), QStringLiteral("Zelvaran History"),
                           {"/old/*.*", "/new/*.txt"}));
        QSettings file(store.filePath(), QSettings::IniFormat);
        file.beginGroup(QStringLiteral("Folder 1 &History"));
        QCOMPARE(file.childKeys().size(), 3);
        QCOMPARE(file.value(QStringLiteral("Zelvaran History")).toString(), QStringLiteral("2"));
        QCOMPARE(file.value(QStringLiteral("1")).toString(), QStringLiteral("/old/*.*"));
        QCOMPARE(file.value(QStringLiteral("2")).toString(), QStringLiteral("/new/*.txt"));
    }

    void saveReplacesTheWholeSection()
    {
        HistoryStore store(QStringLiteral("Zelvaran History"));
        store.save(QStringLiteral("S"), QStringLiteral("Zelvaran History"), {"a", "b", "c"});
        store.save(QStringLiteral("S"), QStringLiteral("Zelvaran History"), {});
        QSettings file(store.filePath(), QSettings::IniFormat);
        file.beginGroup(QStringLiteral("S"));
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
        QTest::newRow("utf-8") << QByteArray("/home/ann/Gr\xc3\xbc\xc3\x9f"
                                             "e/*.*");
        QTest::newRow("latin-1 byte, not utf-8") << QByteArray("/home/ann/caf\xe9/*.*");
        QTest::newRow("lone continuation bytes") << QByteArray("/tmp/\x80\xbf\xff/*.txt");
        QTest::newRow("looks like a byte-array marker") << QByteArray("@ByteArray(x)");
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
        QTest::newRow("missing") << QString() << 0;
        QTest::newRow("not a number") << QStringLiteral("many") << 0;
        QTest::newRow("negative") << QStringLiteral("-3") << 0;
        QTest::newRow("fewer than stored") << QStringLiteral("2") << 2;
        QTest::newRow("more than stored") << QStringLiteral("5") << 3;
    }
    void countRules()
    {
        QFETCH(QString, count);
        QFETCH(int, expected);
        HistoryStore store(QStringLiteral("Zelvaran History"));
        {
            QDir().mkpath(QFileInfo(store.filePath()).path());
            QSettings file(store.filePath(), QSettings::IniFormat);
            file.beginGroup(QStringLiteral("S"));
            if (!count.isNull())
                file.setValue(QStringLiteral("Zelvaran History"), count);
            file.setValue(QStringLiteral("1"), QStringLiteral("a"));
            file.setValue(QStringLiteral("2"), QStringLiteral("b"));
            file.setValue(QStringLiteral("3"), QStringLiteral("c"));
        }
        QCOMPARE(store.load(QStringLiteral("S"), QStringLiteral("Zelvaran History")).size(),
                 expected);
    }

    void emptyValuesAreSkipped()
    {
        HistoryStore store(QStringLiteral("Zelvaran History"));
        {
            QDir().mkpath(QFileInfo(store.filePath()).path());
            QSettings file(store.filePath(), QSettings::IniFormat);
            file.beginGroup(QStringLiteral("S"));
            file.setValue(QStringLiteral("Zelvaran History"), QStringLiteral("3"));
            file.setValue(QStringLiteral("1"), QStringLiteral("a"));
            file.setValue(QStringLiteral("3"), QStringLiteral("c"));
        }
        QCOMPARE(store.load(QStringLiteral("S"), QStringLiteral("Zelvaran History")),
                 (QList<QByteArray>{"a", "c"}));
    }
};

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_historystore.moc"
