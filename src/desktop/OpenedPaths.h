#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

// What the program does with paths handed to it: "quillmere PATH…" (a file manager's "open with"
// starts it so) and files dropped on the main window. Only names and the file system are looked
// at here; the main window does what the answer says.
namespace OpenedPaths {

enum class Opening {
    Nothing,
    Job,          // a job file, as "打开作业…" opens it
    Workbook,     // a workbook, as "打开表格文件…" opens it
    ListFile,     // a list file (.txt), as "导入Tessaly文本" imports it, without its question
    SearchFolder, // one folder, searched as "搜索" searches the folder chosen in the tree
    AddItems,     // folders and pictures, added as a drop adds them
};

struct Triage {
    Opening opening = Opening::Nothing;
    // The one job file, workbook, list file or folder; the folders and pictures to add. Absolute
    // and clean, in the order given.
    QStringList opened;
    // Each path not opened, with why: "PATH（找不到）" and the like.
    QStringList skipped;
};

// Sorts the paths handed in. The first path that can be opened decides: a job file, a workbook or a
// list file replaces the whole table with its own columns, so it opens alone and every other path
// is skipped; folders and pictures come in together. Paths that do not exist or are none of these
// are skipped. Relative paths are taken from the current folder.
Triage triage(const QStringList &paths);

// Gives the local files and folders of a drag, in the order given; other URLs do not count.
QStringList dropped(const QMimeData *data);

// Tells whether a drop opens as the command line opens its paths: one holding a job file or a
// workbook does (alone, the others named as not opened); any other drop adds its files and
// folders as dropped.
bool dropOpensAsGiven(const QStringList &paths);

// Gives the one warning naming the paths not opened: the first ten, and how many more.
QString skippedMessage(const QStringList &skipped);

} // namespace OpenedPaths
