/*
 * Converts picture paths as text, without checking that the pictures exist; kept() and found()
 * must be given the same folder for a stored path to lead back to its picture.
 */
#include "jobs/JobPaths.h"

#include <QDir>
#include <QFileInfo>

namespace JobPaths {

QString kept(const QString &cell, const QDir &folder)
{
    if (cell.isEmpty())
        return cell;
    const QString absolute = QDir::cleanPath(QFileInfo(cell).absoluteFilePath());
    const QString relative = folder.relativeFilePath(absolute);
    // The slash matters: "../b.jpg" lies outside, but "..b/c.jpg" is inside and stays relative.
    if (relative.isEmpty() || relative == QLatin1String(".") || relative == QLatin1String("..")
        || relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative))
        return absolute;
    return relative;
}

QString found(const QString &kept, const QDir &folder)
{
    // An empty path counts as relative and would otherwise become the folder itself.
    if (kept.isEmpty() || !QDir::isRelativePath(kept))
        return kept;
    return QDir::cleanPath(folder.absoluteFilePath(kept));
}

void findAll(QList<QStringList> &rows, int location, const QDir &folder)
{
    if (location < 0)
        return;
    for (QStringList &row : rows)
        if (location < row.size())
            row[location] = found(row.at(location), folder);
}

QString folderOf(const QString &jobFile)
{
    const QFileInfo info(jobFile);
    const QString real = info.canonicalFilePath(); // "" when there is no such file
    // A file not yet written keeps its links unresolved.
    return QFileInfo(real.isEmpty() ? info.absoluteFilePath() : real).absolutePath();
}

} // namespace JobPaths
