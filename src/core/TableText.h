#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The text of a table as it travels through the clipboard and list files, its first line the
// column titles. Reading and writing only: nothing here touches the clipboard.
namespace TableText {

// Reads the rows of a text, the titles first, every row with as many cells as the titles line.
// - Lines end at CR LF, LF or a lone CR; a line end at the very end adds no row, and an empty
//   line in the middle is a row of empty cells.
// - A text whose first line holds a tab is cut at tabs only, so a caption such as "张三,李四"
//   stays one cell; any other text is read as comma-separated values, where double quotes
//   hold commas, doubled quotes and line breaks.
// - Every separator counts: "a\tb\t" is three cells. Cells lose the white space at their ends
//   (space, tab, CR, LF, VT, FF), not inside; quoted text is kept as it stands. In a tabbed
//   text a cell is quoted text only where write() puts it so: wholly in quotes, and what they
//   hold has white space at an end; any other quote is text.
// - Cells beyond the titles' count are dropped, missing ones are empty. An empty text is one
//   row of one empty cell.
QList<QStringList> parse(const QString &text);

// Gives a cell's text without the white space at its ends (space, tab, CR, LF, VT, FF), as every
// imported cell is kept, from the clipboard, a list file or a workbook.
QString trimmedCell(QStringView text);

// Writes the titles line, then one line per row, cells joined by a tab, lines by LF, nothing after
// the last; without rows, one line of empty cells follows the titles. Rows are cut or padded to the
// titles' count. A tab or line break inside a cell would break the table, so each becomes one
// space. A cell with white space at its ends is quoted. A table of one column has no tab to mark
// it as such, so its cells that hold a comma or a double quote are quoted, and so is an empty
// last row; parse() gives them all back unchanged.
QString write(const QStringList &titles, const QList<QStringList> &rows);

// Decodes a list file's bytes: by its byte order mark (UTF-8, UTF-16, UTF-32), else as UTF-16
// when its zero bytes all stand at odd places (little-endian) or all at even ones (big-endian),
// else as UTF-8 when the bytes are valid UTF-8, else as GB18030, the superset of the GBK of older
// list files. Text that still holds a zero character is none of these.
QString decodeBytes(const QByteArray &bytes);

} // namespace TableText
