#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Which columns of the picture table hold the path, the category and the caption: the texts
// typed into the print group, numbers counted from 1. Read from the controls each time they are
// needed; job preparation turns them into numbers.
struct ColumnRoles {
    QString locationColumn = QStringLiteral("2");
    QString categoryColumn = QStringLiteral("3");
    QString captionColumns = QStringLiteral("4"); // "4" or "4,5"; may be empty
    bool groupByCategory = false;

    // Splits the caption column numbers as typed ("4,5") at ","; an empty text gives none, an
    // empty piece at the end is dropped, other empty pieces stay (they name no column).
    static QStringList captionEntries(const QString &captionColumns)
    {
        if (captionColumns.isEmpty())
            return {};
        QStringList pieces = captionColumns.split(QLatin1Char(','));
        if (pieces.constLast().isEmpty())
            pieces.removeLast();
        return pieces;
    }

    // Gives the column (from 0) of a roster's names, which its cards are captioned with: the first
    // titled as names are ("姓名", "学生姓名", "名字", "名称", "Name", or our own lists' "图片说明"),
    // else the first that holds text other than numbers, dates and paths, mostly different from
    // row to row (not a class); never `pictureColumn`, -1 when no column will do. The
    // block is a table's, its titles first.
    static int namesColumn(const QList<QStringList> &block, int pictureColumn);

    bool operator==(const ColumnRoles &) const = default;
};
