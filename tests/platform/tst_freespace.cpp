#include <platform/FreeSpace.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/statvfs.h>
#endif

using namespace platform;

namespace {

// What the system says is free for this user in the folder's file system.
std::int64_t available(const std::string& dir)
{
#ifdef _WIN32
    ULARGE_INTEGER free {};
    if (!::GetDiskFreeSpaceExW(QString::fromStdString(dir).toStdWString().c_str(), &free, nullptr, nullptr))
        return -1;
    return std::int64_t(free.QuadPart);
#else
    struct statvfs vfs;
    if (::statvfs(dir.c_str(), &vfs) != 0)
        return -1;
    return std::int64_t(vfs.f_bavail) * std::int64_t(vfs.f_frsize);
#endif
}

// Free space moves while other programs write, so compare with some slack.
bool roughlyEqual(std::int64_t a, std::int64_t b) { return a >= 0 && b >= 0 && std::llabs(a - b) < (256LL << 20); }

} // namespace

class TestFreeSpace : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    std::string m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_dir = m_tmp.path().toStdString();
        QFile file(QString::fromStdString(m_dir + "/file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void fieldDirectory_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("directory");
        QTest::newRow("folder and mask") << QByteArray("/home/ann/Data/*.*") << QByteArray("/home/ann/Data/");
        QTest::newRow("root") << QByteArray("/*.*") << QByteArray("/");
        QTest::newRow("root alone") << QByteArray("/") << QByteArray("/");
        // Without a slash there is no directory part, so the expected result is empty rather than
        // "./".
        QTest::newRow("mask only") << QByteArray("*.*") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void fieldDirectory()
    {
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, directory);
        // The qualification is needed because the test slot of the same name hides the namespace
        // function.
        QCOMPARE(QByteArray::fromStdString(platform::fieldDirectory(field.toStdString())), directory);
    }

    void emptyFieldIsMinusOne() { QCOMPARE(freeSpace(""), -1); }

    // A folder that does not exist, or is no folder, is answered for its
    // nearest existing ancestor.
    void nearestExistingFolder_data()
    {
        QTest::addColumn<QByteArray>("field"); // relative to the temporary folder
        QTest::addColumn<QByteArray>("answeredBy");
        QTest::newRow("existing") << QByteArray("/*.*") << QByteArray("/");
        QTest::newRow("missing") << QByteArray("/missing/*.*") << QByteArray("/");
        QTest::newRow("missing, deeper") << QByteArray("/missing/a/b/*.*") << QByteArray("/");
        QTest::newRow("trailing slashes") << QByteArray("/missing//deeper///") << QByteArray("/");
        QTest::newRow("file as folder") << QByteArray("/file/*.*") << QByteArray("/");
    }
    void nearestExistingFolder()
    {
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, answeredBy);
        QVERIFY(roughlyEqual(freeSpace(m_dir + field.toStdString()), available(m_dir + answeredBy.toStdString())));
    }

    void otherFileSystem()
    {
        // /dev/shm is a file system of its own on most systems: a missing
        // folder there is answered by /dev/shm, not by its parent.
        if (available("/dev/shm") < 0)
            QSKIP("no /dev/shm");
        QVERIFY(roughlyEqual(freeSpace("/dev/shm/missing/deeper/*.*"), available("/dev/shm")));
        QVERIFY(freeSpace("/*.*") >= 0);
        QVERIFY(freeSpace("/") >= 0);
        QVERIFY(freeSpace("/no-such-folder-at-all/*.*") >= 0);
    }

    void relativeFields()
    {
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QString::fromStdString(m_dir)));
        const std::int64_t here = available(".");
        const std::int64_t maskOnly = freeSpace("*.*");
        const std::int64_t missing = freeSpace("nosuch/deeper/*.*");
        QVERIFY(QDir::setCurrent(cwd));
        QVERIFY(roughlyEqual(maskOnly, here));
        QVERIFY(roughlyEqual(missing, here));
    }
};

QTEST_GUILESS_MAIN(TestFreeSpace)
#include "tst_freespace.moc"
