/*
 * Feeds errno values with a reading-or-writing flag to errorCodeFromErrno and compares the number
 * it returns; several values share one code, and some come back unchanged.
 */
#include <platform/Errors.h>

#include <QTest>

#include <cerrno>

using platform::errorCodeFromErrno;

class TestErrors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void errnoToCode_data()
    {
        QTest::addColumn<int>("err");
        QTest::addColumn<bool>("writing");
        QTest::addColumn<int>("code");
        QTest::newRow("none") << 0 << false << 0;
        QTest::newRow("ENOENT") << ENOENT << false << 2;
        QTest::newRow("ENOTDIR") << ENOTDIR << false << 3;
        QTest::newRow("EMFILE") << EMFILE << false << 4;
        QTest::newRow("ENFILE") << ENFILE << false << 4;
        QTest::newRow("EACCES") << EACCES << false << 5;
        QTest::newRow("EPERM") << EPERM << false << 5;
        QTest::newRow("EBADF") << EBADF << false << 6;
        QTest::newRow("ENOMEM") << ENOMEM << false << 8;
        QTest::newRow("EROFS") << EROFS << true << 19;
        // The flag decides here: the same EIO gives 29 when writing and 30 when reading, so both
        // rows are needed.
        QTest::newRow("EIO writing") << EIO << true << 29;
        QTest::newRow("EIO reading") << EIO << false << 30;
        QTest::newRow("EBUSY") << EBUSY << false << 32;
        QTest::newRow("ETXTBSY") << ETXTBSY << true << 32;
        QTest::newRow("EXDEV") << EXDEV << false << 17;
        QTest::newRow("ENOSPC") << ENOSPC << true << 101;
        // The expected value is the macro itself, since errno numbers differ between platforms.
        QTest::newRow("ELOOP keeps its number") << ELOOP << false << ELOOP;
        QTest::newRow("ENAMETOOLONG keeps its number") << ENAMETOOLONG << false << ENAMETOOLONG;
    }
    void errnoToCode()
    {
        QFETCH(int, err);
        QFETCH(bool, writing);
        QFETCH(int, code);
        // The cast gives QCOMPARE two ints, as it takes both sides in one type.
        QCOMPARE(int(errorCodeFromErrno(err, writing)), code);
    }
};

QTEST_GUILESS_MAIN(TestErrors)
#include "tst_errors.moc"
