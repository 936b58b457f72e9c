// Byte-wise comparison of file pairs: verdicts, how much is read, and that no
// file stays open.

#include "common/TestRoot.h"

#include <util/FileCompare.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// Typed as qint64 so that products such as 20 * MiB match the columns of that type in the test
// data.
constexpr qint64 MiB = 1024 * 1024;

// Bytes this process has read so far (the kernel's count of read() bytes),
// or -1 when the system does not say.
qint64 bytesRead()
{
#ifdef _WIN32
    IO_COUNTERS c {};
    // Wine answers with zeros: a count that never moved is no count.
    if (!::GetProcessIoCounters(::GetCurrentProcess(), &c) || c.ReadOperationCount == 0)
        return -1;
    // Counts for the whole process, so callers use the difference between two calls.
    return qint64(c.ReadTransferCount);
#else
    // The rchar line counts what read calls returned, including data served from the page cache.
    // Files that were just written therefore count in full although the disk is hardly touched.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
#endif
}

// The descriptors (on Windows the handles) this process holds open.
int openDescriptors()
{
#ifdef _WIN32
    DWORD n = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &n);
    return int(n);
#else
    // Useful only against a second call: what the listing itself holds open counts alike in both.
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
#endif
}

// A file of size bytes of a fixed pattern, with the byte at flip (if >= 0) changed.
void writeFile(const QString& path, qint64 size, qint64 flip = -1)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray block(MiB, Qt::Uninitialized);
    // Works in pieces of at most 1 MiB, so large files need little memory. A size of 0 skips the
    // loop and leaves an empty file.
    for (qint64 done = 0; done < size;) {
        const qint64 n = std::min<qint64>(MiB, size - done);
        for (qint64 i = 0; i < n; ++i) {
            const qint64 at = done + i;
            // The byte depends on its position alone, so two files of equal size are equal unless
            // flip is given. The division by 251 keeps the pattern from repeating every 256 bytes:
            // byte 0 is 0, but byte 256 is 7937 & 0xFF = 1. A comparison of misplaced blocks would
            // therefore show.
            char c = static_cast<char>((at * 31 + at / 251) & 0xFF);
            // Inverting all the bits is certain to give another value; at position 0 the byte 0
            // becomes 0xFF.
            if (at == flip)
                c = static_cast<char>(~c);
            block[i] = c;
        }
        QCOMPARE(f.write(block.constData(), n), n);
        done += n;
    }
}

// Gives the byte string that CompareFiles() and the POSIX calls take for a path.
std::string bytes(const QString& path)
{
    return fixture::rootwalk::encodeName(path);
}

} // namespace

// The tests use separate file names below one shared folder, so they do not depend on their order.
class TestFileCompare : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure in initTestCase() makes Qt Test skip the other tests, so none of them runs without
    // its folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void verdicts_data()
    {
        QTest::addColumn<qint64>("size1");
        QTest::addColumn<qint64>("size2");
        QTest::addColumn<qint64>("flip"); // byte of file 2 that differs, -1 none
        QTest::addColumn<int>("result");
        // The two bounds are for both files together, so reading two files of 20 MiB to the end
        // gives 40 MiB.
        QTest::addColumn<qint64>("minRead");
        QTest::addColumn<qint64>("maxRead");

        // The rows are built from the library's own block size, so they stay right if it changes.
        const qint64 b = static_cast<qint64>(util::kCompareBlockSize);
        QTest::newRow("two empty files") << 0LL << 0LL << -1LL << int(util::FilesIdentical) << 0LL << 0LL;
        QTest::newRow("one byte, same") << 1LL << 1LL << -1LL << int(util::FilesIdentical) << 2LL << 2LL;
        QTest::newRow("one byte, different") << 1LL << 1LL << 0LL << int(util::FilesDifferent) << 2LL << 2LL;
        QTest::newRow("identical 20 MiB") << 20 * MiB << 20 * MiB << -1LL << int(util::FilesIdentical) << 40 * MiB
                                          << 40 * MiB;
        QTest::newRow("20 MiB differing in the last byte")
            << 20 * MiB << 20 * MiB << 20 * MiB - 1 << int(util::FilesDifferent) << 40 * MiB << 40 * MiB;
        // A difference in the first block must end the comparison after one block from each file,
        // hence 2 * b and not 40 MiB.
        QTest::newRow("20 MiB differing in the first byte")
            << 20 * MiB << 20 * MiB << 0LL << int(util::FilesDifferent) << 2 * b << 2 * b;
        QTest::newRow("one block and one byte, same")
            << b + 1 << b + 1 << -1LL << int(util::FilesIdentical) << 2 * b + 2 << 2 * b + 2;
        // Positions count from zero, so b is the single byte after the first full block. Both
        // blocks of both files have to be read to find it: 2 * (b + 1) bytes.
        QTest::newRow("one block and one byte, last differs")
            << b + 1 << b + 1 << b << int(util::FilesDifferent) << 2 * b + 2 << 2 * b + 2;
        // Different lengths settle the verdict without opening up the contents, so both bounds are
        // 0.
        QTest::newRow("sizes differ by one byte, nothing read")
            << 20 * MiB << 20 * MiB + 1 << -1LL << int(util::FilesDifferentSize) << 0LL << 0LL;
        QTest::newRow("empty against one byte, nothing read")
            << 0LL << 1LL << -1LL << int(util::FilesDifferentSize) << 0LL << 0LL;
    }

    void verdicts()
    {
        QFETCH(qint64, size1);
        QFETCH(qint64, size2);
        QFETCH(qint64, flip);
        QFETCH(int, result);
        QFETCH(qint64, minRead);
        QFETCH(qint64, maxRead);
        const QString p1 = m_dir.filePath(QStringLiteral("a.bin")), p2 = m_dir.filePath(QStringLiteral("b.bin"));
        writeFile(p1, size1);
        writeFile(p2, size2, flip);

        const int fds = openDescriptors();
        // Taken right before the comparison, and its difference right after it, so that writing
        // the files and listing the descriptors stay out of the count.
        const qint64 before = bytesRead();
        const int got = util::CompareFiles(bytes(p1), bytes(p2));
        const qint64 read = bytesRead() - before;
        QCOMPARE(got, result);
        QCOMPARE(openDescriptors(), fds);
        // Comes after the checks of the verdict and the descriptors, so these two still hold on
        // systems that give no count.
        if (before < 0)
            QSKIP("the system does not count the bytes this process reads");
        // Reading /proc/self/io itself counts a few hundred bytes.
        QVERIFY2(read >= minRead && read <= maxRead + 4096, qPrintable(QString::number(read)));
    }

    void unableToCompare_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("first missing") << "missing" << "present";
        QTest::newRow("second missing") << "present" << "missing";
        QTest::newRow("second is a folder") << "present" << "folder";
        QTest::newRow("first is a FIFO") << "fifo" << "present";
    }

    void unableToCompare()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Runs again for each row: the file is truncated and rewritten, and mkpath() accepts a
        // folder that already exists.
        writeFile(m_dir.filePath(QStringLiteral("present")), 10);
        QDir(m_dir.path()).mkpath(QStringLiteral("folder"));
#ifdef _WIN32
        if (first == QLatin1String("fifo"))
            QSKIP("Windows has no named pipes among the files of a folder");
#else
        const std::string fifo = bytes(m_dir.filePath(QStringLiteral("fifo")));
        // mkfifo() fails if the name exists, so the FIFO of the previous row has to go first.
        QVERIFY_REMOVED(m_dir.removeBelow(fifo));
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
#endif

        const int fds = openDescriptors();
        // A FIFO would block an open for reading until a writer comes.
        QCOMPARE(util::CompareFiles(bytes(m_dir.filePath(first)), bytes(m_dir.filePath(second))),
                 int(util::UnableToCompare));
        QCOMPARE(openDescriptors(), fds);
    }

    // Shows that the comparison asks for read access only; opening for writing as well would fail
    // on these files.
    void readOnlyFilesCompare()
    {
        const QString p1 = m_dir.filePath(QStringLiteral("ro1")), p2 = m_dir.filePath(QStringLiteral("ro2"));
        writeFile(p1, 3 * MiB);
        writeFile(p2, 3 * MiB);
        QVERIFY(QFile::setPermissions(p1, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(p2, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
#ifdef _WIN32
        QCOMPARE(util::CompareFiles(bytes(p1), bytes(p2)), int(util::FilesIdentical));
#else
        // Permission bits do not stop the superuser from opening for writing;
        // an immutable file does.
        bool immutable = false;
        if (::geteuid() == 0)
            immutable = setImmutable(p1, true) && setImmutable(p2, true);
        const int got = util::CompareFiles(bytes(p1), bytes(p2));
        if (immutable) {
            // Confirms that the flag really blocks writing; without that, the comparison above
            // would prove nothing for the superuser.
            QVERIFY(::open(bytes(p1).c_str(), O_RDWR) < 0);
            // Cleared before the verdict is checked, because a failed check leaves the function
            // and an immutable file cannot be deleted with its folder.
            setImmutable(p1, false);
            setImmutable(p2, false);
        }
        QCOMPARE(got, int(util::FilesIdentical));
#endif
    }

    // A file whose length says more than it delivers is one that was
    // shortened while read: a kernel attribute file says 4,096 bytes and
    // gives a few.
    void fileEndingBeforeItsLength()
    {
        const std::string attr = "/sys/devices/system/cpu/online";
        struct stat st {};
        // Some systems lack the file or give another length; the test relies on a stated length
        // well above what is delivered.
        if (::stat(attr.c_str(), &st) != 0 || st.st_size != 4096)
            QSKIP("no kernel attribute file to read");
        const int fds = openDescriptors();
        // Both sides are the same file, so the lengths agree and reading starts. The early end
        // alone makes the verdict "different", even though the bytes that did arrive are equal.
        QCOMPARE(util::CompareFiles(attr, attr), int(util::FilesDifferent));
        QCOMPARE(openDescriptors(), fds);
    }

    void shrinkingWhileRead()
    {
        // Shortened by another writer after its length was taken: the loop
        // ends, the verdict is "different" (or "different size" if the cut
        // came first).
        const QString p1 = m_dir.filePath(QStringLiteral("s1")), p2 = m_dir.filePath(QStringLiteral("s2"));
        // Large enough that the other thread has a chance to cut the file while the comparison is
        // still under way.
        writeFile(p1, 64 * MiB);
        writeFile(p2, 64 * MiB);
        std::string path2 = bytes(p2);
        int got = 0;
        // Takes the error instead of an exception, which would end the program if it left the
        // thread. It is read only after join(), so the two threads never use it at once.
        std::error_code cut;
        std::thread cutter([&] {
            // Going through u8string marks the bytes as UTF-8; a plain string would be read in the
            // ANSI code page on Windows.
            std::filesystem::resize_file(std::filesystem::path(std::u8string(path2.begin(), path2.end())), 1 * MiB, cut);
        });
        got = util::CompareFiles(bytes(p1), path2, nullptr, 4096);
        // Has to come before any check that can return, since destroying a thread that was not
        // joined ends the program.
        cutter.join();
        if (cut)
            QSKIP("the file could not be shortened while it was read (Windows lets a file being read be shared for reading only)");
        QVERIFY2(got == util::FilesDifferent || got == util::FilesDifferentSize, qPrintable(QString::number(got)));
    }

    void readFailureClosesBoth()
    {
        // Reading this attribute fails with EINVAL on the loopback device.
        const std::string attr = "/sys/class/net/lo/speed";
        struct stat st {};
        if (::stat(attr.c_str(), &st) != 0 || st.st_size != 4096)
            QSKIP("no failing kernel attribute file");
        const QString other = m_dir.filePath(QStringLiteral("four-k"));
        // As long as the attribute claims to be, so the length check passes and the read that
        // fails is reached.
        writeFile(other, 4096);
        const int fds = openDescriptors();
        util::CompareError error;
        QCOMPARE(util::CompareFiles(bytes(other), attr, &error), int(util::CompareIoFailure));
        QCOMPARE(error.errnoValue, EINVAL);
        // Names the file whose read failed, here the second argument, and not simply the first of
        // the pair.
        QCOMPARE(error.path, attr);
        QCOMPARE(openDescriptors(), fds);
    }

    // The codes are plain numbers, so the test ties each number to its text whatever the
    // enumerators are called. A code outside 1 to 4 gives an empty text.
    void verdictTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "Files are Identical";
        QTest::newRow("2") << 2 << "Files are Different";
        QTest::newRow("3") << 3 << "Files are Different Size";
        QTest::newRow("4") << 4 << "Unable to compare";
        QTest::newRow("other") << 0 << "";
    }

    void verdictTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(QString::fromLatin1(util::CompareVerdict(code)), text);
    }

private:
#ifndef _WIN32
    // Returns false if the file cannot be opened, the file system has no such flags or the process
    // lacks the privilege. The caller then goes on without the immutable case.
    static bool setImmutable(const QString& path, bool on)
    {
        // Read access is enough to change the flags, and it is the only way to open the file again
        // once it is immutable.
        const int fd = ::open(bytes(path).c_str(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            // Changes one bit of the flags just read, because the set call replaces them all and
            // would otherwise drop the others.
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
#endif

    fixture::TestRoot m_dir;
};

QTEST_GUILESS_MAIN(TestFileCompare)
#include "tst_filecompare.moc"
