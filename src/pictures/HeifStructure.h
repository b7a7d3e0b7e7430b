#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

class QIODevice;

// Reads the boxes of a HEIF file (HEIC, AVIF, and the other brands of ISO/IEC 23008-12) that
// decide how it is decoded, without decoding anything: the brands of its file type, its items and
// their references, the primary item's properties in the order they apply, and where its data
// lies. HeifDecoder asks it what libheif is handed (a reference libheif 1.15 refuses is renamed
// in place), which decoder the primary item needs and what size it is drawn at.
namespace HeifStructure {

// Tells whether the data starts with a file type box naming a brand of HEIF, as its major brand or
// among its compatible brands: a file whose major brand is only the structure's (mif1) and which
// lists heic or avif among its others is a HEIF file as much as one that names heic first.
bool isHeif(const QByteArray &head);

// One entry of the item references (iref): the item `from` refers to the items `to`, in their
// order; `typeAt` is where the four bytes of its type lie in the file.
struct Reference {
    QByteArray type;
    quint32 from = 0;
    QList<quint32> to;
    qint64 typeAt = 0;
};

// A property of the primary item, its type and its body (for a full box, after version and flags).
struct Property {
    QByteArray type;
    QByteArray body;
};

// A piece of an item's data in the file.
struct Extent {
    qint64 offset = 0;
    qint64 length = 0;
};

struct File {
    QByteArray majorBrand;
    quint32 primary = 0;
    QHash<quint32, QByteArray> itemTypes;
    QList<Reference> references;
    QList<Property> primaryProperties; // in the order the item's associations list them
    QList<Extent> primaryData;         // where the primary item's data lies, when in the file
    QByteArray primaryInline;          // the primary item's data, when kept inside the meta box
    bool whole = false;                // every item's data lies within the file
    bool sequenceOnly = false;         // a track of frames (moov) and no meta box of items
    QSize codedSize;                   // the primary picture as its coded data has it; invalid if unknown

    QByteArray primaryType() const { return itemTypes.value(primary); }
};

// Reads the file's structure from the device's start; none when its boxes are broken (a length
// that runs past its parent, a meta box without a primary item). The position afterwards is
// anywhere.
std::optional<File> read(QIODevice &device);

// Gives the size the primary picture is drawn at: the size its coded data has (HeifCodedSize)
// with each crop (clap) and quarter turn (irot) applied in the order its properties list them, as
// decoding applies them. libheif 1.15 reports the turn and crop only when they are listed after
// the stored size (ispe), and the stored size alone otherwise; that rule is kept where the coded
// size is not known. Invalid when the item states no size.
QSize shownSize(const File &file);

// Gives the part of a picture of `size` that a clean aperture (the body of a clap box) keeps: the
// sides are found as libheif finds them, about the picture's centre moved by the aperture's
// offset, rounded down and held within the picture (the box's fractions are taken in long
// double, exact for every aperture stated in whole or half pixels). Empty when nothing is kept.
QRect cropOf(QSize size, const QByteArray &clap);

// Gives the primary's stored size, before any turn or crop; invalid when the item states none.
QSize storedSize(const File &file);

// A change of four bytes at a place in the file: the type of a reference, renamed.
struct Rename {
    qint64 at = 0;
    QByteArray type;
};

// Gives the references that libheif 1.15 refuses and that are renamed in the bytes handed to it:
// an auxiliary image (auxl), a thumbnail (thmb) or a metadata item (cdsc) that refers to more than
// one item, as an iPhone photo's HDR gain map and metadata do. Renamed, the reference is one
// libheif does not know and passes over; the primary picture, its colour description and its
// turn are untouched, and no offset in the file moves.
QList<Rename> renamesForLibheif(const File &file);

} // namespace HeifStructure
