#pragma once

#include <QString>

// Which columns of the picture table hold the path, the category and the caption: the texts
// typed into the print group, numbers counted from 1. Read from the controls each time they are
// needed; job preparation turns them into numbers.
struct ColumnRoles {
    QString locationColumn = QStringLiteral("2");
    QString categoryColumn = QStringLiteral("3");
    QString captionColumns = QStringLiteral("4"); // "4" or "4,5"; may be empty
    bool groupByCategory = false;

    bool operator==(const ColumnRoles &) const = default;
};
