// Folders held open by descriptor: what opening a name one step at a time
// refuses, that calls made relative to a held folder stay in it whatever
// happens to its name, and that depth no longer limits a path.

#include "common/TestRoot.h"

#include <platform/HeldFolder.h>

#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform;
using fixture::TestRoot;

namespace {

std::string slash(const QString& path)
{
    return path.toStdString() + "/";
}

void writeAt(int dir, const char* name, const char* bytes)
{
    const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes, std::strlen(bytes)), ssize_t(std::strlen(bytes)));
    ::close(fd);
}

} // namespace

class TestHeldFolder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A name opened as a subfolder must be a real folder.
    void openChild_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("error");
        QTest::newRow("a folder") << QByteArray("folder") << 0;
        QTest::newRow("a link to a folder") << QByteArray("link") << int(ELOOP);
        QTest::newRow("a file") << QByteArray("file") << int(ENOTDIR);
        QTest::newRow("a link to a file") << QByteArray("link to file") << int(ELOOP);
        QTest::newRow("nothing") << QByteArray("none") << int(ENOENT);
        QTest::newRow("a path of two names") << QByteArray("path") << int(EINVAL);
        QTest::newRow("the folder above") << QByteArray("dotdot") << int(EINVAL);
    }
    void openChild()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, error);
        TestRoot tmp;
        const std::string dir = slash(tmp.path());
        QCOMPARE(::mkdir((dir + "real").c_str(), 0755), 0);
        QCOMPARE(::mkdir((dir + "real/deep").c_str(), 0755), 0);
        std::string name = "x";
        if (kind == "folder")
            QCOMPARE(::mkdir((dir + "x").c_str(), 0755), 0);
        else if (kind == "link")
            QCOMPARE(::symlink((dir + "real").c_str(), (dir + "x").c_str()), 0);
        else if (kind == "link to file") {
            QCOMPARE(::close(::open((dir + "f").c_str(), O_CREAT | O_WRONLY, 0644)), 0);
            QCOMPARE(::symlink((dir + "f").c_str(), (dir + "x").c_str()), 0);
        } else if (kind == "file")
            QCOMPARE(::close(::open((dir + "x").c_str(), O_CREAT | O_WRONLY, 0644)), 0);
        else if (kind == "path")
            name = "real/deep";
        else if (kind == "dotdot")
            name = "..";
        Folder top, child;
        QCOMPARE(Folder::open(dir, top), 0);
        QCOMPARE(top.openChild(name, child), error);
        QCOMPARE(child.isOpen(), error == 0);
        if (error == 0)
            QCOMPARE(child.path(), dir + "x/");
    }

    // Once held, a folder whose name is swapped for a link is still the one
    // every call reaches: a new file, a rename and a removal all stay in it,
    // and the folder the link leads to is untouched.
    void callsStayInTheHeldFolder()
    {
        TestRoot tmp;
        const std::string dir = slash(tmp.path());
        for (const char* f : {"sub", "elsewhere"})
            QCOMPARE(::mkdir((dir + f).c_str(), 0755), 0);
        Folder top, sub;
        QCOMPARE(Folder::open(dir, top), 0);
        QCOMPARE(top.openChild("sub", sub), 0);
        QCOMPARE(::rename((dir + "sub").c_str(), (dir + "sub.old").c_str()), 0);
        QCOMPARE(::symlink((dir + "elsewhere").c_str(), (dir + "sub").c_str()), 0);

        File made;
        QCOMPARE(createNewAt(sub, "a", 0644, made), 0);
        QCOMPARE(made.writeAll("a", 1), 0);
        made.close();
        QCOMPARE(renameAt(sub, "a", sub, "b", RenameHow::NoReplace), 0);
        FileStatus st;
        QCOMPARE(statusAt(sub, "b", st), 0);
        QCOMPARE(makeFolderAt(sub, "made", 0755), 0);
        QCOMPARE(removeAt(sub, "b"), 0);
        QCOMPARE(::access((dir + "sub.old/made").c_str(), F_OK), 0);
        QCOMPARE(::access((dir + "elsewhere/b").c_str(), F_OK), -1);
        QCOMPARE(::access((dir + "elsewhere/made").c_str(), F_OK), -1);
    }

    // The identity a folder was opened with is what the scan's record is
    // checked against.
    void identity()
    {
        TestRoot tmp;
        const std::string dir = slash(tmp.path());
        QCOMPARE(::mkdir((dir + "sub").c_str(), 0755), 0);
        struct stat st;
        QCOMPARE(::stat((dir + "sub").c_str(), &st), 0);
        Folder top, sub;
        QCOMPARE(Folder::open(dir, top), 0);
        QCOMPARE(top.openChild("sub", sub), 0);
        FileIdentity recorded;
        recorded.device = st.st_dev;
        recorded.inode = st.st_ino;
        QVERIFY(sub.is(recorded));
        QVERIFY(!top.is(recorded));
        QVERIFY(sub.is(FileIdentity{})); // nothing recorded: nothing to hold against it
        Folder parent;
        QCOMPARE(sub.openParent(parent), 0);
        QVERIFY(parent.sameAs(top));
        QCOMPARE(parent.path(), dir);
    }

    // A file 20 folders of 250 bytes down (a path of some 5,000 bytes) is
    // made, renamed, linked and removed through held folders.
    void beyondThePathLimit()
    {
        TestRoot tmp;
        const std::string dir = slash(tmp.path());
        Folder held;
        QCOMPARE(Folder::open(dir, held), 0);
        std::vector<Folder> way{held};
        for (int level = 0; level < 20; ++level) {
            const std::string name = std::string(250, 'd') + std::to_string(level % 10);
            QCOMPARE(makeFolderAt(way.back(), name, 0755), 0);
            Folder next;
            QCOMPARE(way.back().openChild(name, next), 0);
            way.push_back(next);
        }
        const Folder& deep = way.back();
        QVERIFY(deep.path().size() > 5000);
        writeAt(deep.fd(), "x", "deep");
        File in;
        FileStatus st;
        QCOMPARE(openReadAt(deep, "x", in, &st), 0);
        QCOMPARE(st.size, std::int64_t(4));
        in.close();
        QCOMPARE(linkAt(deep, "x", way.front(), "shallow"), 0);
        QCOMPARE(renameAt(deep, "x", deep, "y", RenameHow::Replace), 0);
        QCOMPARE(removeAt(deep, "y"), 0);
        QCOMPARE(removeAt(way.front(), "shallow"), 0);
    }

    // Every call passes the file-call hook under the folder's path and the
    // name, and a refusal there stops the call.
    void hookSeesTheCalls()
    {
        TestRoot tmp;
        const std::string dir = slash(tmp.path());
        Folder top;
        QCOMPARE(Folder::open(dir, top), 0);
        std::vector<std::pair<FileOp, std::string>> seen;
        setFileOpHook([&](const FileOpEvent& e) {
            seen.emplace_back(e.op, std::string(e.path));
            return e.op == FileOp::Remove ? EPERM : 0;
        });
        QCOMPARE(makeFolderAt(top, "sub", 0755), 0);
        Folder sub;
        QCOMPARE(top.openChild("sub", sub), 0);
        writeAt(sub.fd(), "f", "f");
        QCOMPARE(removeAt(sub, "f"), EPERM);
        setFileOpHook({});
        QCOMPARE(::access((dir + "sub/f").c_str(), F_OK), 0);
        const std::vector<std::pair<FileOp, std::string>> expected{
            {FileOp::MakeFolder, dir + "sub"}, {FileOp::OpenFolder, dir + "sub/"}, {FileOp::Remove, dir + "sub/f"}};
        QVERIFY(seen == expected);
    }
};

QTEST_GUILESS_MAIN(TestHeldFolder)
#include "tst_heldfolder.moc"
