// --help and --version of the program answer without a display: they are run
// with a platform plugin that has no display to connect to.

#include "common/ProgramRun.h"

#include <ZelvaranVersion.h>

#include <QTest>

class TestStartOptions : public QObject {
    Q_OBJECT

    // A platform plugin that needs a display, and none to connect to.
    static fixture::ProgramRun program(const QStringList& args)
    {
        return fixture::runProgram(fixture::builtProgram(QStringLiteral("zelvaran")), args,
                                   {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY"),
                                    QStringLiteral("WAYLAND_DISPLAY")});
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
        const fixture::ProgramRun r = program(args);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith(starts), r.out.constData());
        QCOMPARE(r.err, QByteArray());
        if (starts.startsWith("zelvaran "))
            QCOMPARE(r.out, starts);
    }
};

QTEST_GUILESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
