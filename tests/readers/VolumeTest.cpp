/*
 * Checks how a mount is judged from its path, file system type, device name and removable flag:
 * whether the tree shows it and which kind it is. The table rows are made-up mounts, so the
 * answers expected of isShown and kindOf are the same on every machine. A further test lists the
 * mounts of the machine it runs on and checks only what holds anywhere.
 */
#include "readers/folders/Volume.h"

#include "common/TestRegistry.h"

#include <QSet>
#include <QStorageInfo>
#include <QTest>

// Lets Volume::Kind be a column type, since QTest stores the values of a row by their metatype.
Q_DECLARE_METATYPE(Volume::Kind)

class VolumeTest : public QObject {
    Q_OBJECT
private slots:
    // Which mounts the tree shows and as what kind, for a desktop user whose home is /home/u.
    void mountsShownAndTheirKind_data()
    {
        QTest::addColumn<QString>("rootPath");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("removableDevice");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<Volume::Kind>("kind");
        using K = Volume::Kind;
        const auto row = [](const char *name, const char *root, const char *type, const char *device,
                            bool removable, bool shown, K kind) {
            QTest::newRow(name) << QString::fromUtf8(root) << QString::fromUtf8(type)
                                << QString::fromUtf8(device) << removable << shown << kind;
        };
        row("root file system", "/", "ext4", "/dev/sda2", false, true, K::Fixed);
        row("/home of its own", "/home", "btrfs", "/dev/sda3", false, true, K::Fixed);
        row("container root", "/", "overlay", "overlay", false, true, K::Unknown);
        row("USB stick", "/media/u/STICK", "vfat", "/dev/sdb1", true, true, K::Removable);
        // The flag is false here, yet the kind is Removable because of the place under /run/media.
        // A like disk at /home/u/data, further down, is Fixed.
        row("USB disk not flagged", "/run/media/u/备份", "ext4", "/dev/sdc1", false, true, K::Removable);
        row("SD card in /mnt", "/mnt/card", "exfat", "/dev/mmcblk0p1", true, true, K::Removable);
        row("DVD", "/media/u/DVD", "iso9660", "/dev/sr0", true, true, K::Optical);
        row("NFS share anywhere", "/srv/share", "nfs4", "nas:/export", false, true, K::Network);
        row("sshfs in the home", "/home/u/remote", "fuse.sshfs", "u@host:", false, true, K::Network);
        row("disk in the home", "/home/u/data", "ext4", "/dev/sdd1", false, true, K::Fixed);
        // The device decides here and not the type: ext4 on zram lies in memory and counts as Ram.
        row("zram scratch disk", "/mnt/scratch", "ext4", "/dev/zram1", false, true, K::Ram);
        // From here on no mount is shown, but the kind is still checked, as kindOf answers for
        // hidden mounts too.
        row("EFI partition", "/boot/efi", "vfat", "/dev/sda1", false, false, K::Fixed);
        row("proc", "/proc", "proc", "proc", false, false, K::Unknown);
        row("tmpfs", "/run", "tmpfs", "tmpfs", false, false, K::Ram);
        row("tmpfs under /media", "/media/u/tmp", "tmpfs", "tmpfs", false, false, K::Ram);
        row("cgroup", "/sys/fs/cgroup", "cgroup2", "cgroup2", false, false, K::Unknown);
        // The same type and device are shown at / above, so it is the path that hides this one.
        row("docker layer", "/var/lib/docker/overlay2/ab12/merged", "overlay", "overlay", false, false,
            K::Unknown);
        row("snap image", "/snap/core22/1033", "squashfs", "/dev/loop3", false, false, K::Fixed);
        // A fuse type is not a network one by itself: fuse.sshfs is Network and shown, fuse.portal
        // is Unknown and hidden.
        row("document portal", "/run/user/1000/doc", "fuse.portal", "portal", false, false, K::Unknown);
        row("mount in a hidden folder", "/home/u/.cache/x", "ext4", "/dev/sde1", false, false, K::Fixed);
        row("file bound into a container", "/etc/hosts", "ext4", "/dev/vda", false, false, K::Fixed);
    }
    void mountsShownAndTheirKind()
    {
        QFETCH(QString, rootPath);
        QFETCH(QString, type);
        QFETCH(QString, device);
        QFETCH(bool, removableDevice);
        QFETCH(bool, shown);
        QFETCH(Volume::Kind, kind);
        const Volume::Mount mount{rootPath, type, device, removableDevice};
        // The home folder is passed in, so the result does not depend on who runs the test.
        QCOMPARE(Volume::isShown(mount, QStringLiteral("/home/u")), shown);
        QCOMPARE(Volume::kindOf(mount), kind);
    }

    // This machine's own mounts: every mount point once, and the root file system when it is a
    // mount point here (inside a chroot it is not).
    void mountedVolumesOfThisMachine()
    {
        const QList<Volume> volumes = Volume::mounted();
        QSet<QString> roots;
        for (const Volume &volume : volumes) {
            // Checked before the insertion, as afterwards the set would hold the path in any case.
            QVERIFY2(!roots.contains(volume.rootPath), qPrintable(volume.rootPath));
            roots.insert(volume.rootPath);
        }
        if (QStorageInfo::root().isValid() && QStorageInfo::root().rootPath() == QLatin1String("/"))
            QVERIFY(roots.contains(QStringLiteral("/")));
    }
};

QUILLMERE_TEST(VolumeTest)
#include "VolumeTest.moc"
