/*
 * Lists the mounted volumes worth offering to a user looking for pictures, and sorts them into
 * kinds. mounted() turns each of Qt's storage entries into a Mount, drops those isShown() rejects,
 * looks up the removable flag of the rest and lets kindOf() classify them. Those two judge by the
 * Mount's fields and paths alone, without touching the disk; the flag lookup reads sysfs. In both,
 * the order of the tests matters, since the first match decides.
 */
#include "readers/folders/Volume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace {

// Tells the file systems of kernel and desktop plumbing, which nobody keeps pictures on.
bool isPseudoFileSystem(const QString &type)
{
    // Compared exactly, letter case included. The types here are dropped by isShown() wherever
    // they are mounted, even at the root.
    static const QStringList pseudo{
        QStringLiteral("autofs"),        QStringLiteral("binfmt_misc"),
        QStringLiteral("bpf"),           QStringLiteral("cgroup"),
        QStringLiteral("cgroup2"),       QStringLiteral("configfs"),
        QStringLiteral("debugfs"),       QStringLiteral("devfs"),
        QStringLiteral("devpts"),        QStringLiteral("devtmpfs"),
        QStringLiteral("efivarfs"),      QStringLiteral("fusectl"),
        QStringLiteral("hugetlbfs"),     QStringLiteral("mqueue"),
        QStringLiteral("nfsd"),          QStringLiteral("nsfs"),
        QStringLiteral("proc"),          QStringLiteral("pstore"),
        QStringLiteral("ramfs"),         QStringLiteral("rootfs"),
        QStringLiteral("rpc_pipefs"),    QStringLiteral("securityfs"),
        QStringLiteral("selinuxfs"),     QStringLiteral("sysfs"),
        QStringLiteral("tmpfs"),         QStringLiteral("tracefs"),
        QStringLiteral("usbfs"),         QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.portal"),   QStringLiteral("fuse.lxcfs"),
        QStringLiteral("fuse.snapfuse"),
    };
    return pseudo.contains(type);
}

bool isNetworkFileSystem(const QString &type)
{
    // Used twice: isShown() accepts these types outside the usual mount places, and kindOf()
    // reports them as Network, so a new entry changes both.
    static const QStringList network{
        QStringLiteral("9p"),
        QStringLiteral("afs"),
        QStringLiteral("ceph"),
        QStringLiteral("cifs"),
        QStringLiteral("davfs"),
        QStringLiteral("fuse.davfs2"),
        QStringLiteral("fuse.glusterfs"),
        QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.s3fs"),
        QStringLiteral("fuse.sshfs"),
        QStringLiteral("glusterfs"),
        QStringLiteral("ncpfs"),
        QStringLiteral("nfs"),
        QStringLiteral("nfs4"),
        QStringLiteral("smb3"),
        QStringLiteral("smbfs"),
    };
    return network.contains(type);
}

bool isUnder(const QString &path, QStringView folder)
{
    // The folder must end in a separator, or "/media" would also match "/mediathek/x". The size
    // test leaves out the folder itself.
    return path.startsWith(folder) && path.size() > folder.size();
}

// Tells whether the path lies where desktops mount what the user plugs in.
bool isMediaPath(const QString &path)
{
    return isUnder(path, u"/media/") || isUnder(path, u"/run/media/");
}

// Reads the kernel's removable flag of the device. The flag sits on the whole disk; a partition's
// entry is a folder inside the disk's.
bool deviceIsRemovable(const QString &device)
{
    // Network shares and virtual file systems have no device node, so there is no flag to look up.
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    // Resolves links such as those in /dev/mapper to the real node, whose name is the one sysfs
    // uses.
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (name.isEmpty())
        return false;
    // The class entry is a link; its target has the partition nested in its disk, as in
    // …/block/sdb/sdb1, which makes the step up below work.
    QString entry = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    // Two tries are enough: for sdb1 the first finds no flag and the second reads that of sdb,
    // while a whole disk answers at once.
    for (int up = 0; up < 2 && !entry.isEmpty(); ++up) {
        QFile flag(entry + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
        entry = QFileInfo(entry).path();
    }
    return false;
}

} // namespace

bool Volume::isShown(const Mount &mount, const QString &homePath)
{
    const QString &path = mount.rootPath;
    if (path.isEmpty() || isPseudoFileSystem(mount.fileSystemType))
        return false;
    // A mount inside a hidden folder is hidden on purpose (caches, portals, sandboxes).
    if (path.contains(QLatin1String("/.")))
        return false;
    // These are shown whatever holds them, such as the overlay of a container, provided the type
    // passed the test above.
    if (path == QLatin1String("/") || path == QLatin1String("/home"))
        return true;
    // Comes after the hidden-folder test, so a network share mounted below a folder like ~/.cache
    // stays out.
    if (isNetworkFileSystem(mount.fileSystemType) || isMediaPath(path) || isUnder(path, u"/mnt/"))
        return true;
    // Anything else outside the user's home is the system's own (/boot, /var/lib/docker/…,
    // /snap/…, files bound into a container).
    return !homePath.isEmpty() && homePath != QLatin1String("/")
        && isUnder(path, QString(homePath + QLatin1Char('/')));
}

Volume::Kind Volume::kindOf(const Mount &mount)
{
    const QString &type = mount.fileSystemType;
    const QString device = QFileInfo(mount.device).fileName();
    // Tested before the media path, so a disc mounted under /media is Optical and not Removable.
    if (type == QLatin1String("iso9660") || type == QLatin1String("udf")
        || device.startsWith(QLatin1String("sr")) || device.startsWith(QLatin1String("cdrom")))
        return Kind::Optical;
    if (isNetworkFileSystem(type))
        return Kind::Network;
    // isShown() already drops tmpfs and ramfs, so from mounted() it is the device names, such as
    // zram0, that lead here.
    if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs")
        || device.startsWith(QLatin1String("zram")) || device.startsWith(QLatin1String("ram")))
        return Kind::Ram;
    // Either sign is enough: many external hard disks report themselves as not removable, but
    // desktops mount them under the media folders.
    if (mount.removableDevice || isMediaPath(mount.rootPath))
        return Kind::Removable;
    if (mount.device.startsWith(QLatin1String("/dev/")))
        return Kind::Fixed;
    // Reached by mounts whose source is no device path, for example "overlay".
    return Kind::Unknown;
}

QList<Volume> Volume::mounted()
{
    const QString home = QDir::homePath();
    QList<Volume> volumes;
    for (const QStorageInfo &storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid())
            continue;
        Mount mount{storage.rootPath(), QString::fromLocal8Bit(storage.fileSystemType()),
                    QString::fromLocal8Bit(storage.device())};
        if (!isShown(mount, home))
            continue;
        // Looked up only for volumes that will be shown, as it reads files; kindOf() below needs
        // it set.
        mount.removableDevice = deviceIsRemovable(mount.device);
        Volume volume{storage.name().trimmed(), mount.rootPath, kindOf(mount)};
        // A folder mounted over again shows what was mounted last, once.
        auto same = std::find_if(volumes.begin(), volumes.end(),
                                 [&](const Volume &v) { return v.rootPath == volume.rootPath; });
        // Overwriting in place keeps the volume's position in the list.
        if (same != volumes.end())
            *same = volume;
        else
            volumes.append(volume);
    }
    return volumes;
}
