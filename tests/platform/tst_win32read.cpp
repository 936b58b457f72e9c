// The read side on Windows: names between UTF-16 and the core's bytes, long
// paths, error numbers, and what a folder search gives of 8.3 names,
// attributes, identities and paths past 260 characters.

#include <platform/Errors.h>
#include <platform/FileSystem.h>
#include <platform/FindFiles.h>
#include <platform/UserFolders.h>
#include <platform/win32/Win32.h>

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <string>

namespace {

// Makes a file of the core path with the text; false when it cannot.
bool makeFile(const std::string& path, const std::string& text = "x")
{
    // CREATE_NEW refuses a name already taken, so a test cannot reuse a file by mistake. The long
    // form of the path lets longPaths go past 260 characters.
    const HANDLE h = ::CreateFileW(platform::win32::longPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure with this value, not with a null handle.
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(h);
    // A write that succeeds but stores fewer bytes counts as a failure too.
    return ok && written == text.size();
}

bool makeFolder(const std::string& path)
{
    // Makes the last folder of the path only: its parents must exist, and a folder already there
    // gives false.
    return ::CreateDirectoryW(platform::win32::longPath(path).c_str(), nullptr);
}

// Finds the entry with exactly this long name, case included. The pointer leads into the caller's
// vector and holds only while that vector lives unchanged.
const platform::FindResult* named(const std::vector<platform::FindResult>& found, const std::string& name)
{
    // Taken by reference: the address of a copy would be dead on return.
    for (const platform::FindResult& r : found)
        if (r.longName == name)
            return &r;
    return nullptr;
}

} // namespace

class TestWin32Read : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesRoundTrip_data()
    {
        QTest::addColumn<QList<int>>("units");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << QList<int>{'a', '.', 'b'} << QByteArray("a.b");
        QTest::newRow("beyond ASCII") << QList<int>{0xE4, 0x65E5} << QByteArray("\xC3\xA4\xE6\x97\xA5");
        // The pair joins to one code point, 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, and so to
        // four bytes instead of two times three.
        QTest::newRow("surrogate pair") << QList<int>{0xD83D, 0xDE00} << QByteArray("\xF0\x9F\x98\x80");
        // Not valid UTF-16, as NTFS allows: each lone surrogate as its three bytes.
        QTest::newRow("lone high surrogate") << QList<int>{'a', 0xD800, 'b'} << QByteArray("a\xED\xA0\x80" "b");
        QTest::newRow("lone low surrogate at the end") << QList<int>{'a', 0xDC00} << QByteArray("a\xED\xB0\x80");
        // Low before high is no pair: the units must not be joined, and 0xDE00 becomes ED B8 80
        // and 0xD83D becomes ED A0 BD, each by itself.
        QTest::newRow("pair the wrong way round")
            << QList<int>{0xDE00, 0xD83D} << QByteArray("\xED\xB8\x80\xED\xA0\xBD");
    }
    void namesRoundTrip()
    {
        QFETCH(QList<int>, units);
        QFETCH(QByteArray, bytes);
        std::wstring wide;
        for (int u : units)
            wide += static_cast<wchar_t>(u);
        const std::string narrow = platform::win32::fromWide(wide);
        QCOMPARE(QByteArray::fromStdString(narrow), bytes);
        // The way back has to restore the same units; otherwise a name read from a folder could
        // not be used to open its file.
        QVERIFY(platform::win32::toWide(narrow) == wide);
    }

    void spellings_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("core");
        QTest::addColumn<QString>("longForm");
        QTest::newRow("drive and backslashes") << "C:\\Data\\a.txt" << "C:/Data/a.txt" << "\\\\?\\C:\\Data\\a.txt";
        QTest::newRow("drive and slashes") << "C:/Data/sub/" << "C:/Data/sub/" << "\\\\?\\C:\\Data\\sub\\";
        // The core path keeps the ".." as typed, but the long form must fold it: Windows does not
        // resolve dots in a path that starts with \\?\.
        QTest::newRow("dots folded") << "C:\\Data\\x\\..\\b" << "C:/Data/x/../b" << "\\\\?\\C:\\Data\\b";
        QTest::newRow("share") << "\\\\server\\share\\Docs" << "//server/share/Docs"
                               << "\\\\?\\UNC\\server\\share\\Docs";
        // The final dot and space must survive, since Windows would strip them from an ordinary
        // path and reach another name.
        QTest::newRow("long form kept") << "\\\\?\\C:\\a. " << "//?/C:/a. " << "\\\\?\\C:\\a. ";
    }
    void spellings()
    {
        QFETCH(QString, typed);
        QFETCH(QString, core);
        QFETCH(QString, longForm);
        const std::string corePath = platform::corePath(typed.toStdString());
        QCOMPARE(QString::fromStdString(corePath), core);
        // Built from the core path, not from the typed text, so the row checks both steps in a
        // chain.
        QCOMPARE(QString::fromStdWString(platform::win32::longPath(corePath)), longForm);
    }

    void errorNumbers_data()
    {
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("code");
        QTest::newRow("file not found") << int(ERROR_FILE_NOT_FOUND) << 2;
        QTest::newRow("access denied") << int(ERROR_ACCESS_DENIED) << 5;
        QTest::newRow("write protect") << int(ERROR_WRITE_PROTECT) << 19;
        QTest::newRow("sharing violation") << int(ERROR_SHARING_VIOLATION) << 32;
        QTest::newRow("not same device") << int(ERROR_NOT_SAME_DEVICE) << 17;
        // Here the code differs from the system's number: ERROR_DISK_FULL is 112, and 101 must
        // come out.
        QTest::newRow("disk full") << int(ERROR_DISK_FULL) << 101;
        // Without an errno counterpart: the system's own number.
        QTest::newRow("network busy keeps its number") << int(ERROR_NETWORK_BUSY) << int(ERROR_NETWORK_BUSY);
    }
    void errorNumbers()
    {
        QFETCH(int, system);
        QFETCH(int, code);
        // Goes through errno in between, so a system error keeps its own code only if that middle
        // value still tells it apart.
        QCOMPARE(int(platform::errorCodeFromErrno(platform::win32::errnoFromWin32(DWORD(system)))), code);
    }

    // A long name gets an 8.3 name of its own; an 8.3 name has none other.
    // The read-only attribute and the identity come with each file, the
    // identity equal to the one a status call gives.
    void searchGivesShortNamesAttributesAndIdentities()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const std::string dir = platform::corePath(tmp.path().toStdString()) + "/";
        QVERIFY(makeFile(dir + "a rather long file name.text"));
        QVERIFY(makeFile(dir + "SHORT.TXT"));
        QVERIFY(makeFile(dir + "locked.txt"));
        QVERIFY(::SetFileAttributesW(platform::win32::longPath(dir + "locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));

        platform::DirectoryFinder finder;
        const std::vector<platform::FindResult> found = finder.find(dir + "*.*");
        // Exactly the three files: neither "." and ".." nor a second entry for an 8.3 name may
        // appear.
        QCOMPARE(found.size(), std::size_t(3));
        const platform::FindResult* longOne = named(found, "a rather long file name.text");
        const platform::FindResult* shortOne = named(found, "SHORT.TXT");
        const platform::FindResult* locked = named(found, "locked.txt");
        QVERIFY(longOne && shortOne && locked);
        // Whether 8.3 names are made is a setting of the volume, so an empty one here is no
        // failure of the search.
        if (longOne->shortName.empty())
            QSKIP("This volume keeps no 8.3 names");
        // Eight characters, a dot and three more make 12.
        QVERIFY(longOne->shortName.size() <= 12);
        QVERIFY(longOne->shortName.find(' ') == std::string::npos);
        // A name that already fits 8.3 may come back with no short name or with itself; both are
        // accepted.
        QVERIFY(shortOne->shortName.empty() || shortOne->shortName == "SHORT.TXT");
        QVERIFY(locked->attributes & platform::AttrReadOnly);
        QVERIFY(!(longOne->attributes & platform::AttrReadOnly));

        platform::FileStatus st;
        QCOMPARE(platform::fileStatus(dir + "locked.txt", st), 0);
        // Asked before the comparison, so that an identity never filled in cannot pass by chance.
        QVERIFY(locked->id.known());
        QCOMPARE(locked->id.device, st.device);
        QCOMPARE(locked->id.inode, st.inode);
        // 0200 is the owner's write bit: the read-only attribute has to show as its absence in the
        // mode.
        QVERIFY(!(st.mode & 0200));
        // Windows refuses to delete a read-only file, so the attribute comes off before tmp
        // removes its folder.
        QVERIFY(::SetFileAttributesW(platform::win32::longPath(dir + "locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    }

    // A file whose path is far past 260 characters is found below its
    // folders and looked at by its whole path.
    void longPaths()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const std::string top = platform::corePath(tmp.path().toStdString()) + "/";
        std::string dir = top;
        std::string rel;
        // Six levels of 60 letters and a slash add 366 characters to the temporary folder's path,
        // while each name stays well below the 255 a single one may have. Each level is made
        // before the next, as makeFolder needs its parent.
        for (int i = 0; i < 6; ++i) {
            const std::string part = std::string(60, char('a' + i));
            dir += part + "/";
            rel += part + "/";
            QVERIFY(makeFolder(dir));
        }
        QVERIFY(dir.size() > 360);
        QVERIFY(makeFile(dir + "deep.txt", "deep"));

        platform::FileStatus st;
        QCOMPARE(platform::fileStatus(dir + "deep.txt", st), 0);
        QVERIFY(st.regular);
        QCOMPARE(st.size, std::int64_t(4));

        platform::DirectoryFinder finder;
        platform::ScanOptions options;
        options.subfolders = true;
        platform::ScanReport report;
        std::vector<std::string> names;
        // The folder arrives relative to the searched one and with its closing slash, so joining
        // it to the long name must give rel + "deep.txt".
        finder.scan(top + "*.*", options, report, [&](std::string_view folder, std::vector<platform::FindResult>& batch) {
            for (const platform::FindResult& r : batch)
                names.push_back(std::string(folder) + r.longName);
        });
        // Looked at before the names, so that a folder that could not be read is reported as such
        // and not just as a missing file.
        QVERIFY(report.folderRead);
        QVERIFY(report.unreadable.empty());
        // Only the file is expected: the six folders passed on the way must not be listed.
        QCOMPARE(names.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(names[0]), QString::fromStdString(rel + "deep.txt"));
    }

    // "~" is the profile folder, spelt with "/".
    void homeIsTheProfileFolder()
    {
        wchar_t profile[MAX_PATH];
        const DWORD n = ::GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
        // On success n is the length without the closing zero; 0 means no value, and a larger n is
        // the size needed, with the buffer not usable.
        if (n == 0 || n >= MAX_PATH)
            QSKIP("No USERPROFILE");
        const std::string expected = platform::corePath(platform::win32::fromWide(std::wstring_view(profile, n)));
        QCOMPARE(QString::fromStdString(platform::expandHome("~/x")), QString::fromStdString(expected + "/x"));
    }
};

QTEST_APPLESS_MAIN(TestWin32Read)
#include "tst_win32read.moc"
