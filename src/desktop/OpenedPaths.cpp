/*
 * Decides how paths handed to the program are to be opened, from their names and what the file
 * system says of them. triage walks the paths once, in order, and ends with one way of opening
 * plus a worded reason for each path it skipped, which skippedMessage turns into a warning. For a
 * drag, dropped yields the paths and dropOpensAsGiven tells whether they contain a file that has
 * to open alone. No state is kept between calls.
 */
#include "desktop/OpenedPaths.h"

#include "jobs/SavedJob.h"
#include "readers/folders/FolderSearch.h"
#include "readers/workbook/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace OpenedPaths {

Triage triage(const QStringList &paths)
{
    Triage result;
    QString single;
    Opening singleKind = Opening::ListFile;
    QStringList items;
    for (const QString &given : paths) {
        const QFileInfo info(given);
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        // A regular file is required, so a folder named "old.txt" is not taken for a list file but
        // counts as a folder below.
        const bool isList = info.isFile() && info.suffix().compare(u"txt", Qt::CaseInsensitive) == 0;
        const bool isJob = info.isFile() && SavedJob::isJobFileName(info.fileName());
        const bool isWorkbook = info.isFile() && Workbook::isWorkbookName(info.fileName());
        const bool isItem = info.isDir() || (info.isFile() && FolderSearch::isPicture(info.fileName()));
        // ListFile is also what a folder or picture gets here, which does no harm: kind is read
        // only for paths that are a job, workbook or list file.
        const Opening kind = isJob ? Opening::Job : isWorkbook ? Opening::Workbook : Opening::ListFile;
        if (!info.exists()) {
            result.skipped << QStringLiteral("%1（找不到）").arg(path);
        } else if (!isList && !isJob && !isWorkbook && !isItem) {
            result.skipped
                << QStringLiteral(
                       "%1（不是文件夹、图片（%2）、文本清单（txt）、表格文件（xlsx ods xls csv）或作业文件（qmjob））")
                       .arg(path, FolderSearch::pictureExtensionsText());
        } else if (!single.isEmpty() || ((isList || isJob || isWorkbook) && !items.isEmpty())) {
            // The reason names the file that must open alone: the one already chosen, else this
            // one. A job file followed by a picture skips the picture; a picture followed by a job
            // file skips the job file.
            const Opening which = single.isEmpty() ? kind : singleKind;
            result.skipped << QStringLiteral("%1（%2只能单独打开）")
                                  .arg(path,
                                       which == Opening::Job            ? QStringLiteral("作业文件")
                                           : which == Opening::Workbook ? QStringLiteral("表格文件")
                                                                        : QStringLiteral("文本清单"));
        } else if (isList || isJob || isWorkbook) {
            single = path;
            singleKind = kind;
        } else {
            items << path;
        }
    }

    if (!single.isEmpty()) {
        result.opening = singleKind;
        // Only a lone folder is searched; two folders, or a single picture, are added as items.
        result.opened = {single};
    } else if (items.size() == 1 && QFileInfo(items.constFirst()).isDir()) {
        result.opening = Opening::SearchFolder;
        result.opened = items;
    } else if (!items.isEmpty()) {
        result.opening = Opening::AddItems;
        result.opened = items;
    }
    return result;
}

QStringList dropped(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

bool dropOpensAsGiven(const QStringList &paths)
{
    // A list file does not count here, so a drop of just a .txt gives false.
    return std::any_of(paths.cbegin(), paths.cend(), [](const QString &path) {
        return (SavedJob::isJobFileName(path) || Workbook::isWorkbookName(path)) && QFileInfo(path).isFile();
    });
}

QString skippedMessage(const QStringList &skipped)
{
    constexpr int shownAtMost = 10;
    // With 12 skipped paths, ten are listed and the last line counts the other 2.
    QString message = QStringLiteral("以下路径没有打开：\n") + skipped.mid(0, shownAtMost).join(u'\n');
    if (skipped.size() > shownAtMost)
        message += QStringLiteral("\n……另有 %1 个").arg(skipped.size() - shownAtMost);
    return message;
}

} // namespace OpenedPaths
