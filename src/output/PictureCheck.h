#pragma once

#include <QList>
#include <QString>

class PictureTable;
struct ColumnRoles;
struct PrintSettings;

// A row of the list whose card will not print whole: it comes out with its caption only, or with
// part of its picture, or with boxes for caption characters that no installed font has.
struct PictureProblem {
    int row = 0;    // counted from 1, as the list shows it
    QString path;   // as written in the table
    QString reason; // in Chinese
};

// Checks every row's picture before any paper is used, reading only what tells whether it will
// load (its existence, its header and the ends of its data), with the limits and at the size a
// run decodes it: a thousand photos take a moment. Each caption is looked at in the caption
// font. The rows in table order; none when every card will print.
QList<PictureProblem> checkPictures(const PictureTable &table, const ColumnRoles &roles,
                                    const PrintSettings &settings);
