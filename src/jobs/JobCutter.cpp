/*
 * Turns the rows of a picture table into print jobs: lists of picture paths and captions with a
 * header and footer. settingsJob makes one fixed-size job from the first rows, while TableCutter
 * walks the whole table and hands out one job per call of next. Its position is a row plus the
 * number of cards already taken from that row, so a row with several copies can run on into the
 * next page. Rows whose count is 0 are passed over everywhere in the cutter, through
 * nextRowWithCards.
 */
#include "jobs/JobCutter.h"

#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "core/PrintSettings.h"
#include "core/SettingsTable.h"
#include "core/TypedNumber.h"
#include "jobs/JobPaths.h"
#include "layout/PageLayout.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace JobCutter {

// Users count columns from 1, the table from 0: "3" gives 2.
int columnIndex(const QString &number)
{
    return TypedNumber::readInt(number) - 1;
}

namespace {

// The captions stay as typed entries and not as indices, because buildCaption has to recognise an
// entry "0".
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

QString picturePath(const PictureTable &table, int row, int location)
{
    const QString cell = table.cellText(row, location);
    return table.pathFolder().isEmpty() ? cell : JobPaths::found(cell, QDir(table.pathFolder()));
}

// Works on its own copy of the rows, so the table keeps the paths as they were entered.
QList<QStringList> rowsWithPicturePaths(const PictureTable &table, int location)
{
    QList<QStringList> rows = table.rows();
    if (!table.pathFolder().isEmpty())
        JobPaths::findAll(rows, location, QDir(table.pathFolder()));
    return rows;
}

// Gives -1 when no column bears the title, and the first one when several do.
int copiesColumn(const PictureTable &table)
{
    return int(table.columnTitles().indexOf(CopiesTitle));
}

// Returns -1 both for an empty cell and for an unusable one; only `bad` tells them apart. "2.0" is
// a count of 2 and "0" a valid count of none, while "1.5", "-1" and "两份" are bad.
int copiesInCell(const QString &cell, bool *bad)
{
    if (bad)
        *bad = false;
    // A count is a number of its own, full-width digits as typed into a Chinese spreadsheet too;
    // a word or a note ("两份") is no count.
    static const QRegularExpression number(
        QStringLiteral("^[-+－＋]?([0-9０-９]+([.．][0-9０-９]*)?|[.．][0-9０-９]+)$"));
    const QString typed = cell.trimmed();
    if (typed.isEmpty())
        return -1;
    // Text that does not look like a number becomes -1 and is turned down by the same test as a
    // negative count. The range is tested on the double, before the conversion to int.
    const double value = number.match(typed).hasMatch() ? TypedNumber::read(typed) : -1;
    if (value != std::trunc(value) || value < 0
        || value > SettingsTable::of(&PrintSettings::copiesEach).maximum) {
        if (bad)
            *bad = true;
        return -1;
    }
    return int(value);
}

// A cell with "0" yields no card at all. An empty or bad cell falls back to copiesEach, raised to
// at least 1: with copiesEach 3 it gives 3, with 0 it gives 1.
int rowCopies(const PictureTable &table, int row, int copiesColumn, int copiesEach)
{
    // The column decides where it gives a count; "每张打印份数" serves the rest.
    const int counted = copiesColumn >= 0 ? copiesInCell(table.cellText(row, copiesColumn)) : -1;
    return counted >= 0 ? counted : std::max(1, copiesEach);
}

QStringList captionColumnList(const QString &captionColumns)
{
    return ColumnRoles::captionEntries(captionColumns);
}

// Joins the cells in the order of the entries, one per line. With skipZero an entry "0" adds
// neither text nor a line break, whereas an empty cell still keeps its line.
QString buildCaption(const PictureTable &table, int row, const QStringList &captionColumns, bool skipZero)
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
    // Copied first because QString::replace changes the string in place. Case is ignored, so "&F"
    // counts as "&f".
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

// The three lists always get SettingsJobCards entries each, so one index fits them all; places
// beyond the last row hold empty strings and -1. Here -1 means that the row gives no usable count
// of its own. The header and footer get only the first row's category; "&a" and "&p" stay as
// written.
PrintJob settingsJob(const PictureTable &table, const ColumnRoles &roles, const QString &header,
                     const QString &footer)
{
    const Columns columns = columnsOf(roles);
    const int copies = copiesColumn(table);
    PrintJob job;
    for (int i = 0; i < SettingsJobCards; ++i) {
        const bool filled = i < table.rowCount();
        job.paths.append(filled ? picturePath(table, i, columns.location) : QString());
        job.captions.append(filled ? buildCaption(table, i, columns.captions, true) : QString());
        job.copies.append(filled && copies >= 0 ? copiesInCell(table.cellText(i, copies)) : -1);
    }
    const QString category = table.cellText(0, columns.category);
    job.header = replacePlaceholder(header, QStringLiteral("&f"), category);
    job.footer = replacePlaceholder(footer, QStringLiteral("&f"), category);
    return job;
}

// Passes 1 as the copies for each picture, so only the table's own copies column can make a row
// yield more than one card.
TableCutter::TableCutter(const PictureTable &table, const ColumnRoles &roles, Mode mode, int rows,
                         int columns)
    : TableCutter(table, roles, mode, effectiveGrid(rows, columns), 1)
{}

TableCutter::TableCutter(const PictureTable &table, const ColumnRoles &roles, Mode mode,
                         const PrintSettings &settings)
    : TableCutter(table, roles, mode, pageGrid(settings), settings.copiesEach)
{}

TableCutter::TableCutter(const PictureTable &table, const ColumnRoles &roles, Mode mode, QSize grid,
                         int copiesEach)
    : m_table(table)
    , m_mode(mode)
    , m_location(columnIndex(roles.locationColumn))
    , m_category(columnIndex(roles.categoryColumn))
    , m_captions(captionColumnList(roles.captionColumns))
    , m_copiesColumn(copiesColumn(table))
    , m_copiesEach(copiesEach)
    , m_cellsPerPage(grid.width() * grid.height())
{
    // Summed in 64 bits, since rows times copies can outgrow an int. The division rounds up, so 10
    // cards on pages of 4 make 3 pages; the grid must have at least one cell.
    qint64 cards = 0;
    for (int row = 0; row < table.rowCount(); ++row)
        cards += cardsOf(row);
    m_pageCount = int(cards / m_cellsPerPage + (cards % m_cellsPerPage != 0 ? 1 : 0));
}

int TableCutter::cardsOf(int row) const
{
    return rowCopies(m_table, row, m_copiesColumn, m_copiesEach);
}

// Returns the row itself when it has cards, and rowCount() when none is left.
int TableCutter::nextRowWithCards(int row) const
{
    while (row < m_table.rowCount() && cardsOf(row) == 0)
        ++row;
    return row;
}

// Looks past rows without cards, so that a table ending in rows with count 0 does not produce an
// empty last job.
bool TableCutter::atEnd() const
{
    return nextRowWithCards(m_row) >= m_table.rowCount();
}

// Takes the next card: row m_row's next one, the row given up once all of its cards are taken.
void TableCutter::takeCard(PrintJob &job)
{
    // Needs m_row to stand on a row that has cards, which next ensures before each call. Entries
    // "0" are left out of the caption only when cutting by page.
    job.paths.append(picturePath(m_table, m_row, m_location));
    job.captions.append(buildCaption(m_table, m_row, m_captions, m_mode == Mode::ByPage));
    // m_cardOfRow outlives the job: a row with 3 cards on pages of 2 fills the first page and puts
    // its third card at the start of the second.
    if (++m_cardOfRow >= cardsOf(m_row)) {
        ++m_row;
        m_cardOfRow = 0;
    }
}

// Each call continues where the last one stopped; once the cards are used up, it returns an empty
// job.
PrintJob TableCutter::next(const QString &header, const QString &footer)
{
    PrintJob job;
    if (atEnd())
        return job;

    if (m_mode == Mode::ByCategory) {
        m_row = nextRowWithCards(m_row);
        const QString category = m_table.cellText(m_row, m_category);
        // Takes a run of neighbouring rows with equal category, whatever its length. Categories in
        // the order A, A, B, A make three jobs, since later rows are not gathered in. A row
        // without cards does not break a run.
        while (!atEnd() && m_table.cellText(nextRowWithCards(m_row), m_category) == category) {
            m_row = nextRowWithCards(m_row);
            takeCard(job);
        }
        job.header = replacePlaceholder(header, QStringLiteral("&f"), category);
        job.footer = replacePlaceholder(footer, QStringLiteral("&f"), category);
        return job;
    }

    QString category;
    for (int k = 0; k < m_cellsPerPage && !atEnd(); ++k) {
        m_row = nextRowWithCards(m_row);
        // Overwritten with every card, so "&f" stands for the category of the page's last card.
        category = m_table.cellText(m_row, m_category);
        takeCard(job);
    }
    ++m_page;
    // Fills in the total pages, the category and the current page: "&p/&a" on the second of three
    // pages becomes "2/3".
    const auto expand = [&](const QString &text) {
        QString result = replacePlaceholder(text, QStringLiteral("&a"), QString::number(m_pageCount));
        result = replacePlaceholder(result, QStringLiteral("&f"), category);
        return replacePlaceholder(result, QStringLiteral("&p"), QString::number(m_page));
    };
    job.header = expand(header);
    job.footer = expand(footer);
    return job;
}

// Counts from the first row, regardless of how many jobs next has already given out.
int TableCutter::jobCount() const
{
    if (m_mode == Mode::ByPage)
        return m_pageCount;
    int jobs = 0;
    QString last;
    for (int row = nextRowWithCards(0); row < m_table.rowCount(); row = nextRowWithCards(row + 1)) {
        const QString category = m_table.cellText(row, m_category);
        // The test for 0 makes an empty first category count too, as `last` also starts out empty.
        if (jobs == 0 || category != last)
            ++jobs;
        last = category;
    }
    return jobs;
}

} // namespace JobCutter
