#pragma once

#include <QByteArray>
#include <QSize>

class QIODevice;

// Finds how far a picture file holds its picture by walking its format's structure from the
// start: PNG chunks up to the end chunk, GIF blocks up to the end of the first image (the one that
// prints), a BMP's pixel rows from where its header puts them, a WebP's chunks to the end its RIFF
// header gives. What follows the picture (a camera's or an editor's padding, a video, a wrong
// length in a header) is not the picture's business; a picture whose data stops before its end
// is damaged. The decoder and the check before printing both ask this walk, so they never
// disagree about a file's end.
class PictureStructure {
public:
    enum class Format {
        Png,
        Gif,
        Bmp,
        Webp,
        Other
    }; // Other: nothing to walk, decoding tells

    struct Walk {
        bool whole = false; // the picture's data is all there
        // What the decoder allocates for the picture, where that is more than the header's size
        // says: a GIF's logical screen. Invalid otherwise.
        QSize canvas;
        // What a WebP carries in chunks beside its picture, which Qt's reader passes over: its
        // ICC profile and its EXIF block (a phone's turn is in it). Empty when it has none.
        QByteArray iccProfile;
        QByteArray exif;
    };

    // Reads from the device's start; the position afterwards is anywhere.
    static Walk walk(QIODevice &device, Format format);
};
