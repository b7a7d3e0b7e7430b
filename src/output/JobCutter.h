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

// The caption column numbers as typed ("4,5"): split at ","; an empty text gives none, an empty
// piece at the end is dropped, other empty pieces stay (they name no column).
QStringList captionColumnList(const QString &captionColumns);

// The caption of one row: the cells of the caption columns joined by CR LF. With skipZero an
// entry "0" is left out, but still counts as a position, so a caption whose first entry is
// left out begins with CR LF.
QString buildCaption(const PictureTable &table, int row, const QStringList &captionColumns,
                     bool skipZero);

// One job per run of equal categories in table order; "&f" in header and footer becomes the
// run's category.
QList<PrintJob> cutByCategory(const PictureTable &table, const ColumnRoles &roles,
                              const QString &header, const QString &footer);

// One job per page of rows × columns cards; "&a" becomes the page count of the whole table,
// "&f" the category of the page's last row and "&p" the page number.
QList<PrintJob> cutByPage(const PictureTable &table, const ColumnRoles &roles,
                          const QString &header, const QString &footer, int rows, int columns);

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
