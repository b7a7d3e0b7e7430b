#pragma once

#include "pictures/Decoding.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <optional>

class QIODevice;

// Decodes, turns and encodes one picture: reads BMP, JPEG, GIF, PNG, TIFF, WebP and HEIF (HEIC,
// AVIF), writes BMP, JPEG, GIF, PNG and TIFF.
// A value: each user owns its own instance (decoding runs on worker threads), nothing is shared.
// The current picture is a QImage; after a failed decode the codec is empty (width 0), never
// left holding the picture before.
//
// Every picture decoded is in sRGB: a file's ICC profile (or HEIF's colour description, or for a
// CMYK JPEG without a profile the press profile) is applied to the pixels at the size they are
// decoded to (ColourProfile). A picture without one is taken as sRGB and left as it is.
class ImageCodec {
    Q_GADGET
public:
    enum PictureType {
        Bmp,
        Gif,
        Jpeg,
        Png,
        Tiff,
        Webp,
        Heif,
        Other
    };
    Q_ENUM(PictureType)

    // What a file's header says, without decoding its pixels.
    struct PictureHeader {
        QSize size;       // as shown: an EXIF quarter turn is already applied
        PictureType type; // the format the data holds, whatever the file is called
    };

    // Gives the code of a path's extension, the text after its last ".", letter case ignored:
    // BMP, GIF, JPG and PNG; anything else ("jpeg", "tif", none) is Other.
    static PictureType pictureTypeOf(const QString &path);

    // Reads size and format from the header alone; none for a path that is not a regular file or
    // holds no picture that can be read.
    static std::optional<PictureHeader> readHeader(const QString &path);

    // Gives the bytes a decode of the picture to `pixels` (as shown) takes while it runs: a JPEG at
    // the eighth of its size that its decoder reduces it to, every other format whole, at four
    // bytes a pixel; a HEIC photo at ten, for libheif's own copies beside ours (a 12-megapixel
    // photo takes 120 MB however small it is drawn).
    static qint64 decodingBytes(const PictureHeader &header, QSize pixels);

    // How decoding the data ends, and so why a picture will not print.
    using Outcome = Decoding::Outcome;
    // Does everything decodeFileScaled(path, size) does to the data from the device's start, short
    // of keeping the picture: the same walk to the picture's end, the same limits at that size, the
    // same decoder, at the smallest scale it offers (a JPEG at one eighth, a PNG a row at a time;
    // the other formats as Qt's reader decodes them). The check before printing asks this.
    static Outcome verify(QIODevice &device, QSize size);

    // Decodes the picture at `path` whole. Decoding goes by the data's content, never by the file's
    // extension: a PNG called .jpg still reads, and decodedType() tells what was found. EXIF
    // orientation is applied. A path that is not a regular file (a FIFO, a device, a folder) is not
    // opened. A picture whose header claims more pixels than Qt's allocation limit allows is
    // refused before any pixel memory is taken. JPEG is decoded by libjpeg-turbo with a limit on
    // its scans (JpegDecoder), PNG by libpng (PngDecoder), HEIF by libheif (HeifDecoder), the other
    // formats by Qt's readers (QtDecoder); each is asked the same way and answers the same way
    // (pictures/Decoding.h), its limits taken from the same allocation limit. What follows a
    // picture's end is left alone; a picture whose data stops before its end is refused
    // (PictureStructure).
    bool decodeFile(const QString &path);
    // Decodes to exactly the given size (as shown, after the EXIF turn), in 32-bit colour
    // (RGB32, or premultiplied ARGB32 with transparency) whatever the file's pixel format; a
    // JPEG is reduced while it is decoded, which is far quicker than decoding it whole and
    // resampling. An empty size decodes the whole picture as the decoder gives it.
    //
    // With thumbnailWillDo, a JPEG's EXIF thumbnail (the small picture a camera stores beside the
    // photo), or a HEIF file's thumbnail picture, serves instead when it is at least that size and
    // of the photo's proportions: it is read in no time, where the photo takes its whole file.
    // Only for looking at on the screen, since a photo edited afterwards may keep its old
    // thumbnail.
    bool decodeFileScaled(const QString &path, QSize size, bool thumbnailWillDo = false);
    // Decodes to at least that size in both directions, as it comes cheapest and without the last
    // resample: a JPEG as its decoder reduces it (by eighths), a thumbnail as stored when it is
    // large enough, other formats whole. For pictures kept to be drawn at several sizes.
    bool decodeFileAtLeast(const QString &path, QSize size, bool thumbnailWillDo = false);

    // Takes a picture made elsewhere (a composed page) without an encode-decode round trip.
    void setImage(const QImage &image, PictureType type = Other);
    void clear();

    bool isNull() const { return m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    const QImage &image() const { return m_image; }
    PictureType decodedType() const { return m_type; }

    // Turns the picture a quarter clockwise; the horizontal and vertical resolutions change places
    // with it.
    bool rotateRight();

    // Writes the current picture into a device in a format: a page goes to its file without a
    // copy in memory. JPEG, PNG and TIFF files carry an sRGB profile, so that the next program
    // reads the numbers as they were meant (Encoder). False for a format that is only read
    // (Other, WebP, HEIF), an empty codec or a writer that failed.
    bool encodeTo(QIODevice &device, PictureType type) const;

private:
    bool decode(const QString &path, QSize size, bool thumbnailWillDo, bool exact);

    QImage m_image;
    PictureType m_type = Other;
};
