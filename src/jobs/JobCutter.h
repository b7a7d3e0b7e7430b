#pragma once

#include "core/PrintJob.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class PictureTable;
struct ColumnRoles;
struct PrintSettings;

// These turn the picture table into print jobs: the column roles say where path, category and
// caption are; the header and footer texts get their job-level placeholders replaced here.
namespace JobCutter {

// Reads a column number as typed, counted from 1, as the table's index from 0.
int columnIndex(const QString &number);

// Splits the caption column numbers as typed ("4,5"), as ColumnRoles::captionEntries does.
QStringList captionColumnList(const QString &captionColumns);

// Builds the caption of one row: the cells of the caption columns joined by CR LF. With skipZero an
// entry "0" is left out, but still counts as a position, so a caption whose first entry is
// left out begins with CR LF.
QString buildCaption(const PictureTable &table, int row, const QStringList &captionColumns, bool skipZero);

// Gives a row's picture path as the runs and the check open it: its cell of the location column
// (counted from 0), a relative one read from the table's path folder (PictureTable::pathFolder),
// as a job file's are read from its folder (JobPaths).
QString picturePath(const PictureTable &table, int row, int location);

// Gives the table's rows with each picture path as picturePath gives it: what a saved job keeps (a
// job file holds no folder of its list).
QList<QStringList> rowsWithPicturePaths(const PictureTable &table, int location);

// The title of the column that gives each row its own count of cards.
inline const QString CopiesTitle = QStringLiteral("份数");

// Finds the table's column of that title (the first, when there are several), or -1.
int copiesColumn(const PictureTable &table);

// Reads how many cards a cell of that column asks for: a whole number from 0 to 99 as it is, 0
// leaving its row out; -1 for a cell that gives no count, whose row prints as many as
// "每张打印份数" says. Any cell but an empty one that gives no count (a word, "两", or another
// number, "150", "2.5") is a bad cell (`bad` set), which the check before printing names.
int copiesInCell(const QString &cell, bool *bad = nullptr);

// Tells how many cards a row prints: its cell in the copies column, where the table has one and
// the cell gives a count; otherwise `copiesEach` (0 or fewer print one).
int rowCopies(const PictureTable &table, int row, int copiesColumn, int copiesEach);

// Cuts the table into jobs one at a time, so that every job's header and footer are read when
// the job is complete and a job can be printed before the next one is cut.
//
// Each row gives its cards (rowCopies), one after the other; a row of none is passed over. By
// category, a job is the cards of a run of equal category cells in table order (letter case
// counts) and "&f" in its header and footer becomes that category. By page, a job is one page of
// rows × columns cards, a row's cards going on to the next page where the page is full; "&a"
// becomes the page count of the whole table, "&f" the category of the page's last card and "&p"
// the page number. A grid of no cards counts as the 5 × 5 grid.
class TableCutter {
public:
    enum class Mode {
        ByCategory,
        ByPage
    };

    // Cuts one card of each row (unless the table has a copies column), rows × columns to a page.
    TableCutter(const PictureTable &table, const ColumnRoles &roles, Mode mode, int rows = 0,
                int columns = 0);
    // Cuts as the settings print: their page grid (pageGrid) and their cards of each row.
    TableCutter(const PictureTable &table, const ColumnRoles &roles, Mode mode,
                const PrintSettings &settings);

    // Tells whether no rows are left to cut (the table's row count is read afresh).
    bool atEnd() const;

    // Cuts the next job, its placeholders replaced in the texts given; an empty job at the end.
    PrintJob next(const QString &header, const QString &footer);

    // Counts the jobs the whole table gives.
    int jobCount() const;

private:
    TableCutter(const PictureTable &table, const ColumnRoles &roles, Mode mode, QSize grid, int copiesEach);
    int cardsOf(int row) const;
    int nextRowWithCards(int row) const; // the row itself when it has cards
    void takeCard(PrintJob &job);

    const PictureTable &m_table;
    Mode m_mode;
    int m_location;
    int m_category;
    QStringList m_captions;
    int m_copiesColumn;
    int m_copiesEach;
    int m_cellsPerPage;
    int m_pageCount;
    int m_row = 0;
    int m_cardOfRow = 0; // the cards of row m_row taken so far
    int m_page = 0;
};

// Gives the question that confirms the column roles before a request. With grouping it names the
// category column; without, it says that nothing is grouped.
QString columnRolesQuestion(const ColumnRoles &roles, bool grouping);

// Gives the job the settings window previews from: exactly 100 cards, the first 100 rows filled in
// (captions leave out "0" entries), the rest empty; "&f" in header and footer becomes the first
// row's category. It is a job of rows: each with its count from the copies column, or -1 where
// the count typed into the window decides (cardsOfRows in core/PrintJob.h).
PrintJob settingsJob(const PictureTable &table, const ColumnRoles &roles, const QString &header,
                     const QString &footer);
constexpr int SettingsJobCards = 100;

// Replaces every occurrence of the placeholder, letter case ignored.
QString replacePlaceholder(const QString &text, const QString &placeholder, const QString &value);

} // namespace JobCutter
