#pragma once
// What the folder picker's "Drive:" box lists on Linux, as a file manager's
// sidebar does: the home folder, the root of the file system, and the
// volumes the user mounts (disks, cards, network shares), from the mount
// table, without the system's pseudo file systems (proc, sysfs, tmpfs,
// cgroup and the like) and the system's own mount points (/proc, /sys, /dev,
// /run but its media, /boot, /snap).

#include <QList>
#include <QString>

#include <string>

namespace ui
{

struct MountedVolume {
    QString root;   // where it is mounted
    QByteArray type; // file system type, such as "ext4" or "tmpfs"
    QByteArray device;
    QString label; // the volume's name, or empty
};

struct DrivePlace {
    QString path;  // what choosing it opens
    QString text;  // what the box shows
    QString tip;   // the tooltip: path and device
};

// The places in the order shown: home, "/", then the volumes by path.
QList<DrivePlace> drivePlaces(const QList<MountedVolume>& volumes, const QString& home);
// The mounted volumes of the system's mount table.
QList<MountedVolume> mountedVolumes();
// True for a file system that holds no files of the user's.
bool isPseudoFileSystem(const MountedVolume& volume);
// The place among places whose path holds dir, the nearest one; -1 if none.
int placeOf(const QList<DrivePlace>& places, const QString& dir);

} // namespace ui
