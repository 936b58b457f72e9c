/*
 * Checks the reasons a wipe may not reach the data, and the storage facts they are drawn from. The
 * caveat rows fill a StorageFacts by hand and compare what wipeCaveats makes of it, so they do not
 * depend on the machine's disks. The real-folder rows call readStorageFacts and put the same
 * question to findmnt and lsblk, skipping when a tool gives no answer. The two halves meet in the
 * unknown case: a folder that cannot be found gives an empty type and no solid state, and such
 * facts give no reasons.
 */
#include <platform/StorageFacts.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

// What a tool prints, or a null array when it is not installed or failed.
QByteArray run(const QString& program, const QStringList& args)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {};
    QProcess p;
    p.start(program, args);
    // waitForFinished is also false when the program could not start. The exit code means
    // something only after a normal exit, so that is asked first; a tool still running after 60
    // seconds is killed when p goes out of scope.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

} // namespace

class TestStorageFacts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void caveats_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("solidState");
        QTest::addColumn<QStringList>("reasons");
#ifdef _WIN32
        // Windows names the volume's file system and says whether it is
        // remote; the Linux rows below name mount types it never reports.
        QTest::addColumn<bool>("remote");
        QTest::newRow("NTFS on a disk") << "NTFS" << false << QStringList{} << false;
        QTest::newRow("NTFS on an SSD") << "NTFS" << true << QStringList{"solid-state drive"} << false;
        QTest::newRow("FAT32 on a stick") << "FAT32" << true << QStringList{"solid-state drive"} << false;
        QTest::newRow("ReFS") << "ReFS" << false << QStringList{"copy-on-write file system (ReFS)"} << false;
        QTest::newRow("ReFS on an SSD")
            << "ReFS" << true << QStringList{"copy-on-write file system (ReFS)", "solid-state drive"} << false;
        // NTFS alone gives no reason; here the remote flag brings one, with the type only named in
        // its text.
        QTest::newRow("a network share") << "NTFS" << false << QStringList{"network file system (NTFS)"} << true;
        QTest::newRow("volume not found") << "" << false << QStringList{} << false;
        // The rows below fill three columns, while this table has four.
        return;
#endif
        QTest::newRow("ext4 on a disk") << "ext4" << false << QStringList{};
        QTest::newRow("tmpfs") << "tmpfs" << false << QStringList{};
        QTest::newRow("mount not found") << "" << false << QStringList{};
        QTest::newRow("ext4 on an SSD") << "ext4" << true << QStringList{"solid-state drive"};
        for (const char* cow : {"btrfs", "zfs", "f2fs", "nilfs2", "bcachefs", "overlay"})
            QTest::addRow("%s", cow) << cow << false
                                     << QStringList{QStringLiteral("copy-on-write file system (%1)").arg(cow)};
        // Both reasons are expected, and their order counts: the solid-state one comes after
        // copy-on-write here but before user-space in the last row.
        QTest::newRow("btrfs on an SSD") << "btrfs" << true
                                         << QStringList{"copy-on-write file system (btrfs)", "solid-state drive"};
        for (const char* net : {"nfs", "nfs4", "cifs", "smb3", "ceph", "9p"})
            QTest::addRow("%s", net) << net << false
                                     << QStringList{QStringLiteral("network file system (%1)").arg(net)};
        QTest::newRow("fuse") << "fuse" << false << QStringList{"user-space file system (fuse)"};
        // A FUSE subtype counts as user-space, not as a network file system, though sshfs reaches
        // another machine.
        QTest::newRow("sshfs") << "fuse.sshfs" << false << QStringList{"user-space file system (fuse.sshfs)"};
        QTest::newRow("ntfs-3g on an SSD")
            << "fuseblk" << true << QStringList{"solid-state drive", "user-space file system (fuseblk)"};
    }
    void caveats()
    {
        QFETCH(QString, type);
        QFETCH(bool, solidState);
        QFETCH(QStringList, reasons);
        StorageFacts facts;
        facts.fsType = type.toStdString();
        facts.solidState = solidState;
#ifdef _WIN32
        QFETCH(bool, remote);
        facts.remote = remote;
#endif
        QStringList got;
        for (const std::string& r : wipeCaveats(facts))
            got << QString::fromStdString(r);
        // Compares whole lists, so a surplus reason or another order fails just as a missing one
        // does.
        QCOMPARE(got, reasons);
    }

    void missingFolder()
    {
        const StorageFacts facts = readStorageFacts("/nonexistent/zelvaran/folder");
        // There is no error result to look at: failure shows only as the empty type.
        QVERIFY(facts.fsType.empty());
        QVERIFY(!facts.solidState);
    }

    // The facts of real folders agree with findmnt (type, source) and lsblk
    // (whether any device under the source is non-rotational).
    void realFacts_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("the test's temporary folder") << QDir::tempPath();
        // Usually a tmpfs, which has no device behind it and so takes the branch without lsblk
        // below.
        if (QFileInfo(QStringLiteral("/dev/shm")).isDir())
            QTest::newRow("/dev/shm") << QStringLiteral("/dev/shm");
    }
    void realFacts()
    {
        QFETCH(QString, folder);
        QTemporaryDir tmp(folder + QStringLiteral("/storagefacts-XXXXXX"));
        // A folder that cannot be written to is examined itself. Otherwise tmp has to live to the
        // end of the test, as the path must still exist when findmnt looks it up.
        const QString path = tmp.isValid() ? tmp.path() : folder;
        const StorageFacts facts = readStorageFacts(QFile::encodeName(path).toStdString());
        // With -T findmnt looks for the mount that holds the path; -r puts one space between
        // columns and escapes blanks inside them, which makes the split below reliable.
        const QByteArray mount = run(QStringLiteral("findmnt"), {"-n", "-r", "-o", "FSTYPE,SOURCE", "-T", path});
        if (mount.isNull())
            QSKIP("findmnt is not installed or could not read the mount table.");
        const QList<QByteArray> fields = mount.trimmed().split(' ');
        QVERIFY(!fields.isEmpty());
        QCOMPARE(QByteArray::fromStdString(facts.fsType), fields[0]);

        // findmnt shows a btrfs subvolume as "/dev/sda2[/@home]"; its escapes
        // ("\x20") are left as they are, which only means no device is found.
        QByteArray source = fields.value(1);
        // In "/dev/sda2[/@home]" the bracket is at index 9, and cutting there leaves "/dev/sda2".
        // Without a second column source is empty and counts as no device.
        if (const qsizetype bracket = source.indexOf('['); bracket >= 0)
            source.truncate(bracket);
        const bool blockSource = source.startsWith("/dev/") && QFileInfo(QString::fromLocal8Bit(source)).exists();
        if (!blockSource) {
            QVERIFY2(!facts.solidState, source.constData());
            return;
        }
        // With -s lsblk goes from the device down to those it rests on, such as the disk under an
        // encrypted volume, and prints one ROTA value a line.
        const QByteArray rota = run(QStringLiteral("lsblk"), {"-s", "-n", "-r", "-o", "ROTA", QString::fromLocal8Bit(source)});
        if (rota.isNull())
            QSKIP("lsblk is not installed or does not know the file system's device.");
        // "1\n0\n" splits into "1", "0" and an empty piece; contains compares whole pieces, so a
        // single non-rotational device is enough.
        const bool anyNonRotational = rota.split('\n').contains("0");
        QCOMPARE(facts.solidState, anyNonRotational);
    }
};

QTEST_GUILESS_MAIN(TestStorageFacts)
#include "tst_storagefacts.moc"
