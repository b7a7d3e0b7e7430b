#pragma once

#include "core/PrintJob.h"

#include <QList>
#include <QString>
#include <QStringList>

class PictureTable;
struct ColumnRoles;

// Turning the picture table into print jobs: the column roles say where path, category and
// caption are; the header and footer texts get their job-level placeholders replaced here.
namespace JobCutter {

// A column number as typed, counted from 1, as the table's index from 0.
int columnIndex(const QString &number);

// The caption column numbers as typed ("4,5"), as ColumnRoles::captionEntries splits them.
QStringList captionColumnList(const QString &captionColumns);

// The caption of one row: the cells of the caption columns joined by CR LF. With skipZero an
// entry "0" is left out, but still counts as a position, so a caption whose first entry is
// left out begins with CR LF.
QString buildCaption(const PictureTable &table, int row, const QStringList &captionColumns,
                     bool skipZero);

// Cuts the table into jobs one at a time, so that every job's header and footer are read when
// the job is complete and a job can be printed before the next one is cut.
//
// By category, a job is a run of equal category cells in table order (letter case counts) and
// "&f" in its header and footer becomes that category. By page, a job is one page of
// rows × columns cards; "&a" becomes the page count of the whole table, "&f" the category of
// the page's last row and "&p" the page number. A grid of no cards counts as the 5 × 5 grid.
class TableCutter {
public:
    enum class Mode { ByCategory, ByPage };

    TableCutter(const PictureTable &table, const ColumnRoles &roles, Mode mode, int rows = 0,
                int columns = 0);

    // No rows left to cut (the table's row count is read afresh).
    bool atEnd() const;

    // The next job, its placeholders replaced in the texts given; an empty job at the end.
    PrintJob next(const QString &header, const QString &footer);

    // How many jobs the whole table gives.
    int jobCount() const;

private:
    const PictureTable &m_table;
    Mode m_mode;
    int m_location;
    int m_category;
    QStringList m_captions;
    int m_cellsPerPage;
    int m_pageCount;
    int m_row = 0;
    int m_page = 0;
};

// The question that confirms the column roles before a request. With grouping it names the
// category column; without, it says that nothing is grouped.
QString columnRolesQuestion(const ColumnRoles &roles, bool grouping);

// The job the settings window previews from: exactly 100 cards, the first 100 rows filled in
// (captions leave out "0" entries), the rest empty; "&f" in header and footer becomes the first
// row's category.
PrintJob settingsJob(const PictureTable &table, const ColumnRoles &roles, const QString &header,
                     const QString &footer);
constexpr int SettingsJobCards = 100;

// Every occurrence, letter case ignored.
QString replacePlaceholder(const QString &text, const QString &placeholder, const QString &value);

} // namespace JobCutter
