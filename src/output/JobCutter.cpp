#include "JobCutter.h"

#include "compose/PageLayout.h"
#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "core/TypedNumber.h"

namespace JobCutter {

namespace {

int columnIndex(const QString &number)
{
    return TypedNumber::readInt(number) - 1;
}

struct Columns {
    int location;
    int category;
    QStringList captions;
};

Columns columnsOf(const ColumnRoles &roles)
{
    return {columnIndex(roles.locationColumn), columnIndex(roles.categoryColumn),
            captionColumnList(roles.captionColumns)};
}

} // namespace

QStringList captionColumnList(const QString &captionColumns)
{
    if (captionColumns.isEmpty())
        return {};
    QStringList pieces = captionColumns.split(QLatin1Char(','));
    if (pieces.constLast().isEmpty())
        pieces.removeLast();
    return pieces;
}

QString buildCaption(const PictureTable &table, int row, const QStringList &captionColumns,
                     bool skipZero)
{
    QString caption;
    for (qsizetype n = 0; n < captionColumns.size(); ++n) {
        const QString &entry = captionColumns.at(n);
        if (skipZero && entry == QLatin1String("0"))
            continue;
        const QString cell = table.cellText(row, columnIndex(entry));
        caption = n == 0 ? cell : caption + QStringLiteral("\r\n") + cell;
    }
    return caption;
}

QString replacePlaceholder(const QString &text, const QString &placeholder, const QString &value)
{
    QString result = text;
    return result.replace(placeholder, value, Qt::CaseInsensitive);
}

QString columnRolesQuestion(const ColumnRoles &roles, bool grouping)
{
    const QString first = grouping
        ? QStringLiteral("〖图片的分类〗在第 ") + roles.categoryColumn + QStringLiteral(" 列；")
        : QStringLiteral("所有图片不分类打印。");
    return first + QStringLiteral("要打印的〖图片的位置〗在第 ") + roles.locationColumn
        + QStringLiteral(" 列；〖图片说明〗在第｛ ") + roles.captionColumns + QStringLiteral(" ｝列。");
}

PrintJob settingsJob(const PictureTable &table, const ColumnRoles &roles, const QString &header,
                     const QString &footer)
{
    const Columns columns = columnsOf(roles);
    PrintJob job;
    for (int i = 0; i < SettingsJobCards; ++i) {
        const bool filled = i < table.rowCount();
        job.paths.append(filled ? table.cellText(i, columns.location) : QString());
        job.captions.append(filled ? buildCaption(table, i, columns.captions, true) : QString());
    }
    const QString category = table.cellText(0, columns.category);
    job.header = replacePlaceholder(header, QStringLiteral("&f"), category);
    job.footer = replacePlaceholder(footer, QStringLiteral("&f"), category);
    return job;
}

QList<PrintJob> cutByCategory(const PictureTable &table, const ColumnRoles &roles,
                              const QString &header, const QString &footer)
{
    QList<PrintJob> jobs;
    if (table.rowCount() == 0)
        return jobs;
    const Columns columns = columnsOf(roles);
    const auto complete = [&](PrintJob &job, const QString &category) {
        job.header = replacePlaceholder(header, QStringLiteral("&f"), category);
        job.footer = replacePlaceholder(footer, QStringLiteral("&f"), category);
        jobs.append(job);
        job = PrintJob{};
    };

    PrintJob job;
    QString current = table.cellText(0, columns.category);
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString category = table.cellText(row, columns.category);
        if (category != current)
            complete(job, current);
        job.paths.append(table.cellText(row, columns.location));
        job.captions.append(buildCaption(table, row, columns.captions, false));
        current = category;
    }
    if (!job.paths.isEmpty())
        complete(job, current);
    return jobs;
}

QList<PrintJob> cutByPage(const PictureTable &table, const ColumnRoles &roles,
                          const QString &header, const QString &footer, int rows, int columns)
{
    QList<PrintJob> jobs;
    const int rowCount = table.rowCount();
    if (rowCount == 0)
        return jobs;
    const Columns cols = columnsOf(roles);
    const QSize grid = effectiveGrid(rows, columns);
    const int cellsPerPage = grid.width() * grid.height();
    const int pageCount = rowCount / cellsPerPage + (rowCount % cellsPerPage != 0 ? 1 : 0);
    const auto expand = [&](const QString &text, const QString &category, int page) {
        QString result = replacePlaceholder(text, QStringLiteral("&a"), QString::number(pageCount));
        result = replacePlaceholder(result, QStringLiteral("&f"), category);
        return replacePlaceholder(result, QStringLiteral("&p"), QString::number(page));
    };

    int row = 0;
    int page = 0;
    while (row < rowCount) {
        PrintJob job;
        QString category;
        for (int k = 0; k < cellsPerPage && row < rowCount; ++k, ++row) {
            job.paths.append(table.cellText(row, cols.location));
            job.captions.append(buildCaption(table, row, cols.captions, true));
            category = table.cellText(row, cols.category);
        }
        ++page;
        job.header = expand(header, category, page);
        job.footer = expand(footer, category, page);
        jobs.append(job);
    }
    return jobs;
}

} // namespace JobCutter
