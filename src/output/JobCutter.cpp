/*
 * Cuts a picture table into print jobs, reading path, category and caption from the columns the
 * roles name. TableCutter keeps a row cursor that moves forward through the table; a caller asks
 * for the next job until atEnd, and each call takes the rows of one category run or one page.
 * Header and footer texts are filled in once the job's rows are known, because the category comes
 * from those rows. settingsJob works without a cursor and builds one job of fixed size from the
 * top of the table.
 */
#include "JobCutter.h"

#include "compose/PageLayout.h"
#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "core/TypedNumber.h"

namespace JobCutter {

int columnIndex(const QString &number)
{
    // A typed 3 becomes index 2, and a number read as 0 becomes -1, so callers that keep "0"
    // entries ask the table for column -1.
    return TypedNumber::readInt(number) - 1;
}

namespace {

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
    return ColumnRoles::captionEntries(captionColumns);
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
        // The position decides about the line break, not whether the caption is still empty, so an
        // empty first cell also leaves its line in place.
        caption = n == 0 ? cell : caption + QStringLiteral("\r\n") + cell;
    }
    return caption;
}

QString replacePlaceholder(const QString &text, const QString &placeholder, const QString &value)
{
    // QString::replace changes the string it is called on, hence the copy of the caller's text.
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
    // Runs to the fixed card count whatever the table holds, so paths and captions stay the same
    // length, with empty texts past the last row.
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

TableCutter::TableCutter(const PictureTable &table, const ColumnRoles &roles, Mode mode,
                         int rows, int columns)
    : m_table(table)
    , m_mode(mode)
    , m_location(columnIndex(roles.locationColumn))
    , m_category(columnIndex(roles.categoryColumn))
    , m_captions(captionColumnList(roles.captionColumns))
{
    // The page count below divides by this product, so the grid must hold at least one card, also
    // when rows and columns are left at their default of 0.
    const QSize grid = effectiveGrid(rows, columns);
    m_cellsPerPage = grid.width() * grid.height();
    const int rowCount = table.rowCount();
    // Rounds up: 51 rows at 25 cards a page give 2 full pages and 1 more, so 3.
    m_pageCount = rowCount / m_cellsPerPage + (rowCount % m_cellsPerPage != 0 ? 1 : 0);
}

bool TableCutter::atEnd() const
{
    return m_row >= m_table.rowCount();
}

PrintJob TableCutter::next(const QString &header, const QString &footer)
{
    PrintJob job;
    if (atEnd())
        return job;
    const auto take = [&] {
        job.paths.append(m_table.cellText(m_row, m_location));
        // Only cutting by page leaves out "0" entries; by category they are looked up like the
        // others.
        job.captions.append(buildCaption(m_table, m_row, m_captions, m_mode == Mode::ByPage));
        ++m_row;
    };

    if (m_mode == Mode::ByCategory) {
        const QString category = m_table.cellText(m_row, m_category);
        // The end is tested first, so no row past the table is read. The first row matches its own
        // category, so a call takes at least one row and the cursor moves on.
        while (!atEnd() && m_table.cellText(m_row, m_category) == category)
            take();
        job.header = replacePlaceholder(header, QStringLiteral("&f"), category);
        job.footer = replacePlaceholder(footer, QStringLiteral("&f"), category);
        return job;
    }

    QString category;
    for (int k = 0; k < m_cellsPerPage && !atEnd(); ++k) {
        category = m_table.cellText(m_row, m_category);
        take();
    }
    // Raised before the texts are expanded, so the first page is number 1.
    ++m_page;
    const auto expand = [&](const QString &text) {
        QString result = replacePlaceholder(text, QStringLiteral("&a"), QString::number(m_pageCount));
        result = replacePlaceholder(result, QStringLiteral("&f"), category);
        return replacePlaceholder(result, QStringLiteral("&p"), QString::number(m_page));
    };
    job.header = expand(header);
    job.footer = expand(footer);
    return job;
}

int TableCutter::jobCount() const
{
    if (m_mode == Mode::ByPage)
        return m_pageCount;
    int jobs = 0;
    // Counts the places where a new run starts, without touching the cursor: categories A, A, B, A
    // give 3 jobs, as next() would cut them.
    for (int row = 0; row < m_table.rowCount(); ++row)
        if (row == 0 || m_table.cellText(row, m_category) != m_table.cellText(row - 1, m_category))
            ++jobs;
    return jobs;
}

} // namespace JobCutter
