/*
 * Builds the list of places that a drive box offers and finds the place a folder belongs to.
 * mountedVolumes turns the mount table into plain records, drivePlaces drops what
 * isPseudoFileSystem rejects and puts the rest in order, and placeOf matches a folder against the
 * finished list. Only mountedVolumes asks the system; the other functions work on their arguments
 * and share no state.
 */
#include "DrivePlaces.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>

namespace ui
{

namespace
{

// The "/" added after the folder keeps siblings apart: "/media/ab" does not lie within "/media/a".
// The root has its own case because adding to it would give "//".
bool within(const QString& path, const QString& folder)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(u'/');
    return path == folder || path.startsWith(folder + u'/');
}

} // namespace

bool isPseudoFileSystem(const MountedVolume& v)
{
    // Types are compared whole, so "fuse.portal" is dropped here while "fuse.sshfs" goes on to the
    // path tests below.
    static const char* const kTypes[] = {
        "proc",     "sysfs",      "devtmpfs",  "devpts",  "tmpfs",      "ramfs",    "cgroup",
        "cgroup2",  "securityfs", "debugfs",   "tracefs", "configfs",   "fusectl",  "mqueue",
        "hugetlbfs", "pstore",    "bpf",       "binfmt_misc", "autofs", "rpc_pipefs", "nsfs",
        "efivarfs", "selinuxfs",  "squashfs",  "overlay", "nfsd",       "fuse.gvfsd-fuse",
        "fuse.portal", "fuse.lxcfs", "rootfs",
    };
    for (const char* t : kTypes)
        if (v.type == t)
            return true;
    if (v.root == QLatin1String("/"))
        return false;
    // The system's own places; removable media mounted below /run stay.
    for (const char* system : {"/proc", "/sys", "/dev", "/boot", "/snap", "/var/lib", "/var/snap"})
        if (within(v.root, QLatin1String(system)))
            return true;
    if (within(v.root, QStringLiteral("/run")) && !within(v.root, QStringLiteral("/run/media")))
        return true;
    return false;
}

QList<DrivePlace> drivePlaces(const QList<MountedVolume>& volumes, const QString& home)
{
    QList<DrivePlace> places;
    if (!home.isEmpty() && home != QLatin1String("/"))
        places.append({home, QStringLiteral("Home"), home});
    places.append({QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/")});
    QList<DrivePlace> mounted;
    for (const MountedVolume& v : volumes) {
        if (v.root.isEmpty() || v.root == QLatin1String("/") || isPseudoFileSystem(v))
            continue;
        const auto same = [&v](const DrivePlace& p) { return p.path == v.root; };
        // Of several mounts on one folder the first is kept. Looking through places as well lists
        // a home folder that is its own volume once, as Home.
        if (std::any_of(places.cbegin(), places.cend(), same) ||
            std::any_of(mounted.cbegin(), mounted.cend(), same))
            continue;
        // The volume's name where it has one, else its folder's name.
        QString text = v.label;
        if (text.isEmpty())
            text = v.root.mid(v.root.lastIndexOf(u'/') + 1);
        QString tip = v.root;
        if (!v.device.isEmpty())
            tip += QStringLiteral(" (") + QString::fromLocal8Bit(v.device) + u')';
        mounted.append({v.root, text, tip});
    }
    std::sort(mounted.begin(), mounted.end(),
              [](const DrivePlace& a, const DrivePlace& b) { return a.path < b.path; });
    places.append(mounted);
    return places;
}

QList<MountedVolume> mountedVolumes()
{
    QList<MountedVolume> out;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
        if (s.isValid() && s.isReady())
            out.append({s.rootPath(), s.fileSystemType(), s.device(), s.name()});
    return out;
}

int placeOf(const QList<DrivePlace>& places, const QString& dir)
{
    int best = -1;
    // Only a longer path replaces the best so far: for "/media/usb/x", "/" (1 character) gives way
    // to "/media/usb" (10).
    for (qsizetype i = 0; i < places.size(); ++i)
        if (within(dir, places[i].path) &&
            (best < 0 || places[i].path.size() > places[best].path.size()))
            best = static_cast<int>(i);
    return best;
}

} // namespace ui
