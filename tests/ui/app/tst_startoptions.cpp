// --help and --version of the program answer without a display: they are run
// with a platform plugin that has no display to connect to.

#include <ZelvaranVersion.h>

#include <QProcess>
#include <QTest>

class TestStartOptions : public QObject {
    Q_OBJECT

    struct Run {
        int status = -1;
        QByteArray out, err;
    };

    static Run program(const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("ZELVARAN_BIN_DIR") + QStringLiteral("/zelvaran"), args);
        Run r;
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return r;
        r.status = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

private Q_SLOTS:
    void infoOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("starts");
        const QByteArray version = "zelvaran (Zelvaran) " ZELVARAN_VERSION "\n";
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QByteArray("Usage: zelvaran");
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << QByteArray("Usage: zelvaran");
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << version;
        QTest::newRow("-V") << QStringList{QStringLiteral("-V")} << version;
        QTest::newRow("abbreviated") << QStringList{QStringLiteral("--vers")} << version;
        QTest::newRow("after a Qt option")
            << QStringList{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--help")}
            << QByteArray("Usage: zelvaran");
    }
    void infoOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, starts);
        const Run r = program(args);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith(starts), r.out.constData());
        QCOMPARE(r.err, QByteArray());
        if (starts.startsWith("zelvaran "))
            QCOMPARE(r.out, starts);
    }
};

QTEST_GUILESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
