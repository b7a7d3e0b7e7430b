#pragma once

#include <QSize>
#include <QString>

// Tells what becomes of a picture file before anything is drawn: whether a run will decode it at
// the size it draws it, and if not, why. It takes the decoder's own way through the file
// (ImageCodec::verify), so the check before printing and the run never disagree.
class PictureInspector {
public:
    // Where a path leads, from the file system alone.
    enum class Place {
        File,     // a regular file, or a link to one, or a picture inside a workbook
        Missing,  // nothing at the path
        NotAFile, // a folder, a device, a FIFO
        NoAccess, // a folder on the way may not be entered: whether anything is there is unknown
    };
    static Place locate(const QString &path);

    enum class Verdict {
        Decodes,
        Missing,
        NotAFile,
        NoAccess,
        Unreadable,  // a file that cannot be opened
        NotAPicture, // no format that the codec knows
        Damaged,     // a known format whose header or data is broken or stops before its end
        TooLarge,    // beyond the limits on pixels, scans and memory that decoding applies
        Unsupported, // a known format, whole, of a kind this machine's decoders do not read
    };
    // Tells what ImageCodec::decodeFileScaled(path, size) meets, decoding as little as that allows.
    static Verdict inspect(const QString &path, QSize size);
};
