#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QDir;

// Picture paths in a job file: those inside the job's folder, or below it, are kept relative to
// it, so that a folder of photos with its job can be moved to another place or machine. A list
// file's relative paths, and a workbook's, are read by the same rule from the file's own folder:
// a list beside its photos finds them from wherever it is read.
namespace JobPaths {

// Gives the path as the file keeps it: relative to `folder` when it lies there or below, otherwise
// the absolute path it names (a relative cell names a file in the working folder, where the runs
// open it). An empty cell stays empty.
QString kept(const QString &cell, const QDir &folder);

// Gives a kept path as the program uses it: a relative one found from `folder`.
QString found(const QString &kept, const QDir &folder);

// Finds every kept path of column `location` (counted from 0) from `folder`. Rows too short for
// the column, and a column that is none, are left alone.
void findAll(QList<QStringList> &rows, int location, const QDir &folder);

// Gives the folder a job file's relative paths start from: the folder of the file itself, also when
// it is opened through a link (or a linked folder) somewhere else. The same for a list file or a
// workbook.
QString folderOf(const QString &jobFile);

} // namespace JobPaths
