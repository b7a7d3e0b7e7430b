#pragma once

#include <QString>
#include <QStringList>

// Where text drawn on a page breaks into lines: at every CR, every LF and every CR LF pair (one
// break). The CR LF between caption columns, a line break inside a table cell and a "\n" in a job
// file or a file name all break a caption the same way, on every surface and in every alignment.

// Splits the text into every piece between breaks, an empty one after a break at the very end
// included.
QStringList splitAtLineBreaks(const QString &text);

// Gives the lines drawn: a break at the very end adds no line.
QStringList textLines(const QString &text);
