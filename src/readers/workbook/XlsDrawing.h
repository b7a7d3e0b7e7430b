#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// The pictures of a .xls workbook, in the Office drawing records its drawing group and sheets
// hold: the drawing group (MSODRAWINGGROUP) keeps the picture store, one entry a picture; each
// sheet's drawing (MSODRAWING) keeps its shapes, a picture shape naming its entry in the store
// (from 1) and anchoring itself to the cells it covers. Both are walked within their bytes: a
// record that claims more than its container holds ends the walk.
namespace XlsDrawing {

struct Picture {
    QString suffix;       // jpeg, png, bmp or tiff; empty for a kind no decoder reads (metafiles)
    qsizetype offset = 0; // of the picture's own bytes in the drawing group
    qsizetype size = 0;
    bool dib = false; // a bitmap without its file header, which bmp needs in front
};
// Reads the picture store: entry i is the picture shapes name as i + 1.
QList<Picture> pictures(QByteArrayView group);

struct Anchor {
    int row = 0; // the top-left cell the picture is anchored at, from 0
    int column = 0;
    int picture = 0; // its entry in the store, from 1
};
// Reads the picture shapes of a sheet's drawing, in the drawing's order.
QList<Anchor> anchors(QByteArrayView drawing);

} // namespace XlsDrawing
