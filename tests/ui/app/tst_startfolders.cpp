// zelvaran [FOLDER1 [FOLDER2]]: the arguments as the fields' patterns, and
// the errors that end the program before any window.

#include "common/ProgramRun.h"

#include <ui/app/StartOptions.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

// Checks how ui::startFolders turns command-line arguments into two folder patterns or an error
// text, first by direct call and then through the built program. The first table test builds an
// argv from each row and compares the error and, when there is none, both patterns. The second
// runs the program as a child process and checks its exit status and output. The rows share one
// temporary folder, filled once by initTestCase(); it serves as HOME and as the working folder, so
// "~" and relative names have known results.
class TestStartFolders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The fixture's folder for "$" in a row.
    std::string expand(const QString& text) const
    {
        // Every "$" is replaced, so "$/one" becomes the temporary path followed by "/one", while
        // text without "$" keeps its wording. The result is in the file system's encoding, as argv
        // would be.
        return QFile::encodeName(QString(text).replace(QLatin1Char('$'), m_dir.path()))
            .toStdString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/one")));
        QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/-dash")));
        QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/~one")));
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        QFile file(m_dir.path() + QStringLiteral("/one/a.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void patterns_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("one"); // "$" stands for the fixture's folder
        QTest::addColumn<QString>("two");
        QTest::addColumn<QString>("error");
        QTest::newRow("none") << QStringList{} << ""
                              << ""
                              << "";
        QTest::newRow("a folder gets the mask") << QStringList{"$/one"} << "$/one/*.*"
                                                << ""
                                                << "";
        QTest::newRow("two folders") << QStringList{"$/one", "$"} << "$/one/*.*"
                                     << "$/*.*"
                                     << "";
        QTest::newRow("a trailing slash") << QStringList{"$/one/"} << "$/one/*.*"
                                          << ""
                                          << "";
        QTest::newRow("the root") << QStringList{"/"} << "/*.*"
                                  << ""
                                  << "";
        QTest::newRow("a pattern stays") << QStringList{"$/one/*.txt"} << "$/one/*.txt"
                                         << ""
                                         << "";
        QTest::newRow("a file name is a pattern") << QStringList{"$/one/a.txt"} << "$/one/a.txt"
                                                  << ""
                                                  << "";
        QTest::newRow("relative to the working folder")
            << QStringList{"one", "one/*.t?t"} << "$/one/*.*"
            << "$/one/*.t?t"
            << "";
        // Quoted for the mask, so the shell left "~" alone; HOME is "$".
        QTest::newRow("~ names the home folder")
            << QStringList{"~/one/*.txt", "~"} << "$/one/*.txt"
            << "$/*.*"
            << "";
        QTest::newRow("~name is a plain name") << QStringList{"~one"} << "$/~one/*.*"
                                               << ""
                                               << "";
        // A folder that does not exist is kept as given, for the field to
        // show and the status bar to name; it is no mask.
        QTest::newRow("a name that names nothing") << QStringList{"$/Bx", "Bx"} << "$/Bx"
                                                   << "Bx"
                                                   << "";
        QTest::newRow("quoted, with ~") << QStringList{"~/Bx", "~/Bx/*.txt"} << "~/Bx"
                                        << "~/Bx/*.txt"
                                        << "";
        // An empty argument still takes its place: the first pattern stays empty and "$/one" goes
        // to the second.
        QTest::newRow("an empty first leaves it to the history") << QStringList{"", "$/one"} << ""
                                                                 << "$/one/*.*"
                                                                 << "";
        QTest::newRow("a folder named like an option after --")
            << QStringList{"--", "-dash"} << "$/-dash/*.*"
            << ""
            << "";
        // When an error is expected, the test stops before it compares patterns, so the two
        // pattern columns play no part.
        QTest::newRow("an unknown option") << QStringList{"-x", "$/one"} << ""
                                           << ""
                                           << "unrecognized option '-x'";
        QTest::newRow("three folders") << QStringList{"$", "$", "$"} << "$/*.*"
                                       << "$/*.*"
                                       << "more than two folders given";
    }
    void patterns()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, one);
        QFETCH(QString, two);
        QFETCH(QString, error);
        std::vector<std::string> storage{"zelvaran"};
        for (const QString& a : args)
            storage.push_back(expand(a));
        // The pointers are taken only once storage has stopped growing: a later push_back could
        // move the strings and leave argv dangling.
        std::vector<char*> argv;
        for (std::string& s : storage)
            argv.push_back(s.data());
        const ui::StartFolders got = ui::startFolders(
            int(argv.size()), argv.data(), QFile::encodeName(m_dir.path()).toStdString());
        QCOMPARE(QString::fromStdString(got.error), error);
        if (!error.isEmpty())
            return;
        QCOMPARE(got.patterns[0], expand(one));
        QCOMPARE(got.patterns[1], expand(two));
    }

    // The program says what is wrong and ends with 2, before any window.
    void errorsEndTheProgram_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("three folders")
            << QStringList{"/", "/", "/"} << QByteArray("more than two folders");
        QTest::newRow("unknown option")
            << QStringList{"--frobnicate"} << QByteArray("unrecognized option");
    }
    void errorsEndTheProgram()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        const fixture::ProgramRun r =
            fixture::runProgram(fixture::builtProgram(QStringLiteral("zelvaran")), args,
                                {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
        QCOMPARE(r.status, 2);
        // The complaint goes to standard error with a pointer to --help, and standard output has
        // to stay empty.
        QVERIFY2(r.err.contains(message) && r.err.contains("zelvaran --help"), r.err.constData());
        QCOMPARE(r.out, QByteArray());
    }
};

// The test itself needs no GUI application object: the patterns come from a plain call and the
// program runs in its own process.
QTEST_GUILESS_MAIN(TestStartFolders)
#include "tst_startfolders.moc"
