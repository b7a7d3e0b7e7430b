#pragma once

#include <QList>
#include <QString>

// A mounted volume as the folder tree lists it. Only what a file manager would show counts: the
// root file system, /home when it is a volume of its own, removable, network and user mounts;
// the kernel's pseudo file systems, container layers and snap images are left out.
struct Volume {
    enum class Kind {
        Removable,
        Fixed,
        Optical,
        Network,
        Ram,
        Unknown
    };

    QString label;    // the volume label, "" when it has none
    QString rootPath; // where it is mounted, "/" for the root file system
    Kind kind = Kind::Unknown;

    bool operator==(const Volume &) const = default;

    // Lists the volumes to show, in the order the system lists its mounts; one per mount point.
    static QList<Volume> mounted();

    // One entry of the mount table, as the rules below see it.
    struct Mount {
        QString rootPath;
        QString fileSystemType;
        QString device;
        bool removableDevice = false; // the kernel marks the disk as removable
    };
    static bool isShown(const Mount &mount, const QString &homePath);
    static Kind kindOf(const Mount &mount);
};
