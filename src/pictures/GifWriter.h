#pragma once

class QImage;
class QIODevice;

// Writes a picture as a GIF, which Qt reads but cannot write. The palette comes from Qt's
// error-diffusion conversion: giflib's own GifQuantizeBuffer posterises photographs.
class GifWriter {
public:
    // Writes the picture; false for a picture wider or higher than GIF's 65535, or a device that
    // fails.
    static bool write(QIODevice &device, const QImage &image);
};
