// A fatal report shows the "Program halted." box and ends the process with
// the error code as its exit status, after the histories are saved.
#include "common/WindowFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

// A fatal report ends the process it happens in, so each row runs a helper program and judges it
// by its output, its exit status and the history it leaves on disk.
class TestHaltBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void halts_data();
    void halts();
};

void TestHaltBox::halts_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ended");

    // The "freemem" argument makes the helper free an empty buffer, so here the error comes from
    // the library call and not from a code given on the command line.
    QTest::newRow("FreeMem on an empty reference")
        << QStringList{QStringLiteral("freemem")} << 9
        << QStringLiteral(
               "Error # 9 (Memory block address invalid)\nAttempt to free NIL pointer [FreeMem()]")
        << true;
    QTest::newRow("disk full while copying")
        << QStringList{QStringLiteral("101"), QStringLiteral("CopyFile(a, b)")} << 101
        << QStringLiteral(
               "Error # 101 (Disk write error (probable cause: Disk Full).)\nCopyFile(a, b)")
        << true;
    // 1300 is 5 * 256 + 20, so the parent sees exit status 20 while the box still shows the full
    // number.
    QTest::newRow("code above 255 keeps its low 8 bits")
        << QStringList{QStringLiteral("1300"), QStringLiteral("x")} << (1300 & 0xff)
        << QStringLiteral("Error # 1300 (File format not supported)\nx") << true;
    QTest::newRow("code 0 shows nothing and goes on")
        << QStringList{QStringLiteral("0"), QStringLiteral("nothing")} << 0 << QString() << false;
}

void TestHaltBox::halts()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitStatus);
    QFETCH(QString, text);
    QFETCH(bool, ended);

    QTemporaryDir config;
    QVERIFY(config.isValid());
    QTemporaryDir cwd;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A private configuration folder keeps the helper's history out of the user's own and gives
    // the check at the end a known place to read.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(cwd.path());
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zelvaran-haltbox-child"),
                args);
    QVERIFY(child.waitForFinished(60000));
    // A signal or abort would also end the helper, so a regular exit is required before its code
    // means anything.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), exitStatus);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // With code 0 no box may appear, and the helper must get past the report to its last print.
    if (!ended) {
        QVERIFY(!out.contains(QStringLiteral("caption=")));
        QVERIFY(out.contains(QStringLiteral("returned")));
        return;
    }
    QVERIFY2(out.startsWith(QStringLiteral("caption=Program halted.\n")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("icon=%1\n").arg(int(QMessageBox::Critical))));
    QVERIFY(out.contains(QStringLiteral("buttons=%1\n").arg(int(QMessageBox::Ok))));
    // The newline after the text makes sure the message ends there, with nothing added to its last
    // line.
    QVERIFY2(out.contains(QStringLiteral("text=") + text + QLatin1Char('\n')), qPrintable(out));
    // The helper prints this word right after the report, so its absence shows that the report did
    // not come back.
    QVERIFY(!out.contains(QStringLiteral("returned")));

    // The history entry added before the report was saved on the way out.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // The store is read in this process, so the variable set just above has to point at the
    // helper's folder first. The next row overrides it again for its own child.
    const QList<QByteArray> saved =
        ui::HistoryStore(fixture::kHistoryKey).load(fixture::kSection1, fixture::kHistoryKey);
    QVERIFY2(saved.contains(QByteArrayLiteral("/halted/run/*.*")),
             qPrintable(QString::number(saved.size())));
}

QTEST_MAIN(TestHaltBox)
#include "tst_haltbox.moc"
