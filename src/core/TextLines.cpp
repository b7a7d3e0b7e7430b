/*
 * Cuts text by one pattern whose CR LF alternative comes first, so a pair is one break.
 */
#include "core/TextLines.h"

#include <QRegularExpression>

QStringList splitAtLineBreaks(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineBreak);
}

QStringList textLines(const QString &text)
{
    QStringList lines = splitAtLineBreaks(text);
    // An empty text keeps its one empty line.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}
