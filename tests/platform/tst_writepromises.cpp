// What each system keeps of the write side's promises: a killed copy leaves
// nothing that outlives the next command, a new name never replaces a file,
// read-only files are still replaced and removed, and on Windows the held
// folders, the names looked at, the read-back and the Recycle Bin as they
// are there.  A case that only one system can show is skipped on the other,
// with its reason.

#include <platform/Errors.h>
#include <platform/FileSystem.h>
#include <platform/HeldFolder.h>
#include <platform/StorageFacts.h>
#include <platform/TemporaryFiles.h>
#include <platform/Trash.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace platform;

namespace {

std::string corePath(const QString& path)
{
    return QDir::fromNativeSeparators(path).toStdString() + "/";
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

QStringList allNames(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

#ifdef Q_OS_WIN
std::wstring wide(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Wine runs Windows programs on another system; some of Windows' ways it
// does not copy.
bool underWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}
#endif

} // namespace

class TestWritePromises : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A copy killed half-way: on Windows its file was marked for deletion
    // from the start and goes with the process; elsewhere its temporary
    // name stays until a command writing into the folder removes it.
    void killedCopyLeavesNothing()
    {
        QTemporaryDir tmp;
        QProcess child;
        child.start(QStringLiteral(KILL_CHILD), {tmp.path()});
        QVERIFY(child.waitForFinished(30000));
        const QString name = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        QVERIFY2(isTemporaryName(name.toStdString()), qPrintable(name));
#ifdef Q_OS_WIN
        QCOMPARE(allNames(tmp.path()), QStringList());
#else
        QCOMPARE(allNames(tmp.path()), QStringList{name});
        Folder folder;
        QCOMPARE(Folder::open(corePath(tmp.path()), folder), 0);
        QCOMPARE(removeLeftovers(folder), 1);
        QCOMPARE(allNames(tmp.path()), QStringList());
#endif
    }

    // A copy that must not replace anything finds the name taken: the file
    // there stays as it was, and the copy goes when it is dropped.
    void newNameNeverReplaces_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("a temporary copy renamed") << false;
        QTest::newRow("a new file given its name") << true;
    }
    void newNameNeverReplaces()
    {
        QFETCH(bool, unnamed);
        QTemporaryDir tmp;
        writeFile(tmp.filePath("a.txt"), "older");
        Folder folder;
        QCOMPARE(Folder::open(corePath(tmp.path()), folder), 0);
        File copy;
        std::string temporary;
        if (unnamed) {
            const int err = createUnnamedIn(folder, copy);
            if (err == ENOTSUP)
                QSKIP("this file system makes no file without a name");
            QCOMPARE(err, 0);
        } else {
            QCOMPARE(createTemporaryCopy(folder, copy, temporary), 0);
        }
        QCOMPARE(copy.writeAll("newer", 5), 0);
        QCOMPARE(copy.sync(), 0);
        const int err = unnamed ? linkNameAt(copy, folder, "a.txt")
                                : renameAt(folder, temporary, folder, "a.txt", RenameHow::NoReplace);
        QCOMPARE(err, int(EEXIST));
        if (!unnamed)
            QCOMPARE(removeAt(folder, temporary), 0);
        QCOMPARE(copy.close(), 0);
        QCOMPARE(readFile(tmp.filePath("a.txt")), QByteArray("older"));
        QCOMPARE(allNames(tmp.path()), QStringList{"a.txt"});
    }

    // One-letter names take the shortest request the system is given for a
    // new name.
    void oneLetterNames()
    {
        QTemporaryDir tmp;
        Folder folder;
        QCOMPARE(Folder::open(corePath(tmp.path()), folder), 0);
        File copy;
        std::string temporary;
        QCOMPARE(createTemporaryCopy(folder, copy, temporary), 0);
        QCOMPARE(copy.writeAll("a", 1), 0);
        QCOMPARE(renameAt(folder, temporary, folder, "a", RenameHow::NoReplace), 0);
        QCOMPARE(copy.close(), 0);
        File unnamed;
        const int err = createUnnamedIn(folder, unnamed);
        if (err != ENOTSUP) {
            QCOMPARE(err, 0);
            QCOMPARE(unnamed.writeAll("b", 1), 0);
            QCOMPARE(linkNameAt(unnamed, folder, "b"), 0);
            QCOMPARE(unnamed.close(), 0);
            QCOMPARE(readFile(tmp.filePath("b")), QByteArray("b"));
        }
        QCOMPARE(linkAt(folder, "a", folder, "c"), 0);
        QCOMPARE(readFile(tmp.filePath("a")), QByteArray("a"));
        QCOMPARE(readFile(tmp.filePath("c")), QByteArray("a"));
    }

    // A read-only file is replaced by a rename over it and removed as any
    // other (Windows refuses both unless the attribute is taken off first).
    void readOnlyReplacedAndRemoved()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("old.txt"), "older");
        writeFile(tmp.filePath("gone.txt"), "x");
        for (const char* name : {"old.txt", "gone.txt"})
            QVERIFY(QFile::setPermissions(tmp.filePath(name), QFile::ReadOwner | QFile::ReadGroup));
        Folder folder;
        QCOMPARE(Folder::open(corePath(tmp.path()), folder), 0);
        FileStatus st;
        QCOMPARE(statusAt(folder, "old.txt", st), 0);
        QCOMPARE(st.mode & 0200u, 0u);
        File copy;
        std::string temporary;
        QCOMPARE(createTemporaryCopy(folder, copy, temporary), 0);
        QCOMPARE(copy.writeAll("newer", 5), 0);
        QCOMPARE(renameAt(folder, temporary, folder, "old.txt", RenameHow::Replace), 0);
        QCOMPARE(copy.close(), 0);
        QCOMPARE(readFile(tmp.filePath("old.txt")), QByteArray("newer"));
        QCOMPARE(removeAt(folder, "gone.txt"), 0);
        QCOMPARE(allNames(tmp.path()), QStringList{"old.txt"});
    }

    // A name the system's own encoding does not hold as text is written,
    // renamed and removed all the same: on Windows one with a lone
    // surrogate (NTFS keeps any UTF-16 units), elsewhere bytes that are not
    // UTF-8.
    void nameThatIsNoText()
    {
#ifdef Q_OS_WIN
        if (underWine())
            QSKIP("Wine keeps names as UTF-8 on the system below, which holds no lone surrogate");
        const std::string odd = "odd\xED\xA0\x80name.txt";
#else
        const std::string odd = "odd\xFFname.txt";
#endif
        QTemporaryDir tmp;
        Folder folder;
        QCOMPARE(Folder::open(corePath(tmp.path()), folder), 0);
        File file;
        QCOMPARE(createNewAt(folder, odd, 0644, file), 0);
        QCOMPARE(file.writeAll("odd", 3), 0);
        QCOMPARE(file.close(), 0);
        FileStatus st;
        QCOMPARE(statusAt(folder, odd, st), 0);
        QCOMPARE(st.size, std::int64_t(3));
        QCOMPARE(renameAt(folder, odd, folder, odd + ".2", RenameHow::NoReplace), 0);
        QCOMPARE(statusAt(folder, odd, st), int(ENOENT));
        QCOMPARE(removeAt(folder, odd + ".2"), 0);
        QCOMPARE(allNames(tmp.path()), QStringList());
    }

    // "name:stream" names a hidden stream of a file on Windows: never a
    // file the commands make or touch.
    void streamNamesRefused()
    {
#ifndef Q_OS_WIN
        QSKIP("\":\" is a plain character of a name on POSIX");
#else
        QTemporaryDir tmp;
        writeFile(tmp.filePath("a.txt"), "data");
        Folder folder;
        QCOMPARE(Folder::open(corePath(tmp.path()), folder), 0);
        File file;
        QCOMPARE(createNewAt(folder, "a.txt:hidden", 0644, file), int(EINVAL));
        QCOMPARE(removeAt(folder, "a.txt:$DATA"), int(EINVAL));
        QCOMPARE(readFile(tmp.filePath("a.txt")), QByteArray("data"));
#endif
    }

    // A held folder cannot be renamed away while a command holds it.
    void heldFolderStaysPut()
    {
#ifndef Q_OS_WIN
        QSKIP("POSIX renames a folder that is held open; calls made relative to it stay in it "
              "(platform_heldfolder shows that)");
#else
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkdir("held"));
        {
            Folder held;
            QCOMPARE(Folder::open(corePath(tmp.filePath("held")), held), 0);
            QVERIFY(!::MoveFileW(wide(tmp.filePath("held")).c_str(), wide(tmp.filePath("moved")).c_str()));
            QCOMPARE(::GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        }
        QVERIFY(::MoveFileW(wide(tmp.filePath("held")).c_str(), wide(tmp.filePath("moved")).c_str()));
#endif
    }

    // A file another program holds without letting it be deleted is left
    // alone, with the sharing violation's code.
    void sharingViolation()
    {
#ifndef Q_OS_WIN
        QSKIP("POSIX has no sharing modes");
#else
        QTemporaryDir tmp;
        writeFile(tmp.filePath("busy.txt"), "busy");
        const HANDLE other = ::CreateFileW(wide(tmp.filePath("busy.txt")).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(other != INVALID_HANDLE_VALUE);
        Folder folder;
        QCOMPARE(Folder::open(corePath(tmp.path()), folder), 0);
        const int removed = removeAt(folder, "busy.txt");
        const int renamed = renameAt(folder, "busy.txt", folder, "elsewhere.txt", RenameHow::NoReplace);
        ::CloseHandle(other);
        QCOMPARE(removed, int(EBUSY));
        QCOMPARE(renamed, int(EBUSY));
        QCOMPARE(errorCodeFromErrno(removed), std::uint16_t(32));
        QCOMPARE(allNames(tmp.path()), QStringList{"busy.txt"});
#endif
    }

    // A name looked at, then given to another file before the removal or
    // rename: the call refuses the other file.
    void otherFileUnderCheckedName()
    {
#ifndef Q_OS_WIN
        QSKIP("on POSIX the commands' own re-checks answer for this; unlinkat takes no identity");
#else
        QTemporaryDir tmp;
        writeFile(tmp.filePath("a.txt"), "looked at");
        writeFile(tmp.filePath("b.txt"), "put in its place");
        Folder folder;
        QCOMPARE(Folder::open(corePath(tmp.path()), folder), 0);
        FileStatus st;
        QCOMPARE(statusAt(folder, "a.txt", st), 0);
        QVERIFY(::MoveFileExW(wide(tmp.filePath("b.txt")).c_str(), wide(tmp.filePath("a.txt")).c_str(),
                              MOVEFILE_REPLACE_EXISTING));
        QCOMPARE(removeAt(folder, "a.txt"), int(EBUSY));
        QCOMPARE(renameAt(folder, "a.txt", folder, "c.txt", RenameHow::NoReplace), int(EBUSY));
        QCOMPARE(readFile(tmp.filePath("a.txt")), QByteArray("put in its place"));
        // Looked at again, it is the file acted on.
        QCOMPARE(statusAt(folder, "a.txt", st), 0);
        QCOMPARE(removeAt(folder, "a.txt"), 0);
#endif
    }

    // A copy waiting for its name is read back without the system's cache.
    void readBackPastTheCache()
    {
#ifndef Q_OS_WIN
        QSKIP("on POSIX a read past the cache depends on the file system (tmpfs has none); "
              "util_filecompare and fileops_verifycopies cover the read-back");
#else
        QTemporaryDir tmp;
        Folder folder;
        QCOMPARE(Folder::open(corePath(tmp.path()), folder), 0);
        File copy;
        std::string temporary;
        QCOMPARE(createTemporaryCopy(folder, copy, temporary), 0);
        const QByteArray bytes(10000, 'z');
        QCOMPARE(copy.writeAll(bytes.constData(), std::size_t(bytes.size())), 0);
        QCOMPARE(copy.sync(), 0);
        File back;
        QCOMPARE(copy.openReadBack(back), 0);
        QVERIFY(back.direct());
        AlignedBuffer buffer(allocateAligned(File::kDirectAlignment, 3 * File::kDirectAlignment));
        QVERIFY(buffer);
        QCOMPARE(back.readAt(buffer.get(), 3 * File::kDirectAlignment, 0), std::int64_t(bytes.size()));
        QVERIFY(std::memcmp(buffer.get(), bytes.constData(), std::size_t(bytes.size())) == 0);
        QCOMPARE(back.close(), 0);
        // Still marked for deletion: dropped, it leaves nothing.
        QCOMPARE(copy.close(), 0);
        QCOMPARE(allNames(tmp.path()), QStringList());
#endif
    }

    // A removal goes to the Recycle Bin.  Wine's Recycle Bin is the desktop
    // trash of the system below it, which the test points at its own folder.
    void recycleBinTakesRemovals()
    {
#ifndef Q_OS_WIN
        QSKIP("the desktop trash has tests of its own (fileops_removal, fileops_keepreplaced)");
#else
        QTemporaryDir tmp;
        writeFile(tmp.filePath("unwanted.txt"), "recycled");
        Folder folder;
        QCOMPARE(Folder::open(corePath(tmp.path()), folder), 0);
        FileStatus st;
        QCOMPARE(statusAt(folder, "unwanted.txt", st), 0);
        QCOMPARE(trashAt(folder, "unwanted.txt"), 0);
        QCOMPARE(allNames(tmp.path()), QStringList());
        if (underWine() && qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
            // A Unix path, which Wine shows on its drive Z:.
            const QString kept = "Z:" + qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/unwanted.txt";
            QCOMPARE(readFile(kept), QByteArray("recycled"));
        }
        TrashLink link;
        QCOMPARE(linkIntoTrash(folder, "none.txt", link), int(EPERM));
#endif
    }

    // The wipe's facts come from the volume itself.
    void storageFactsOfTheVolume()
    {
#ifndef Q_OS_WIN
        QSKIP("platform_storagefacts covers the mount table");
#else
        QTemporaryDir tmp;
        const StorageFacts facts = readStorageFacts(corePath(tmp.path()));
        QVERIFY(!facts.fsType.empty());
        QVERIFY(!facts.remote);
        StorageFacts share;
        share.fsType = "NTFS";
        share.remote = true;
        QCOMPARE(wipeCaveats(share), std::vector<std::string>{"network file system (NTFS)"});
#endif
    }
};

QTEST_GUILESS_MAIN(TestWritePromises)
#include "tst_writepromises.moc"
