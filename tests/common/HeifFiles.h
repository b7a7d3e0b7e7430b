#pragma once

#include <QByteArray>
#include <QImage>

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <optional>

// HEIC and AVIF files made with libheif's encoder (x265, aom), as phones write them: a turn and
// mirror in HEIF's own boxes (irot, imir) with the same turn repeated in an EXIF block, a
// thumbnail picture, an ICC profile or an nclx colour description.
namespace HeifFiles {

struct Options {
    bool avif = false;
    bool lossless = false;            // RGB kept exactly (4:4:4, no YCbCr), for colour measurements
    int orientation = 1;              // as EXIF numbers it; libheif writes the boxes that show it so
    int exifOrientation = 0;          // an EXIF block with this orientation; 0: none
    QImage thumbnail;                 // stored as the file's thumbnail at half its size
    QByteArray icc;                   // a colr box of type prof
    std::optional<int> nclxPrimaries; // a colr box of type nclx, sRGB's curve
    int nclxTransfer = 13;
    int bitDepth = 8; // 10: the picture's 16 bits a sample cut to 10, as HDR photos are (HEVC only)
};

// A minimal EXIF block (a TIFF header and one directory) holding only an orientation; libheif
// puts the offset before it that HEIF stores.
inline QByteArray exifWithOrientation(int orientation)
{
    QByteArray tiff("MM\0\x2A\0\0\0\x08\0\x01", 10);
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);
    tiff += char(0);
    tiff += char(orientation);
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0');
    return tiff;
}

// The picture as libheif takes it: RGB, or RGBA for a picture with transparency, which libheif
// stores as an auxiliary alpha image (an auxl reference to the picture).
inline heif_image *heifImage(const QImage &picture)
{
    const bool alpha = picture.hasAlphaChannel();
    const QImage rgb = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    heif_image *image = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                      alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y),
                    size_t(rgb.width()) * (alpha ? 4 : 3));
    return image;
}

inline heif_error appendTo(heif_context *, const void *data, size_t size, void *bytes)
{
    static_cast<QByteArray *>(bytes)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// Ten bits a sample (or another depth above 8) in planes of their own, from the picture's 16.
inline heif_image *deepHeifImage(const QImage &picture, int bitDepth)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGBX64);
    heif_image *image = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_444, &image);
    const heif_channel channels[3] = {heif_channel_R, heif_channel_G, heif_channel_B};
    for (int c = 0; c < 3; ++c) {
        heif_image_add_plane(image, channels[c], rgb.width(), rgb.height(), bitDepth);
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, channels[c], &stride);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto *pixels = reinterpret_cast<const QRgba64 *>(rgb.constScanLine(y));
            auto *samples = reinterpret_cast<uint16_t *>(plane + qsizetype(y) * stride);
            for (int x = 0; x < rgb.width(); ++x) {
                const quint16 value = c == 0 ? pixels[x].red()
                    : c == 1                 ? pixels[x].green()
                                             : pixels[x].blue();
                samples[x] = uint16_t((value * ((1 << bitDepth) - 1) + 32767) / 65535);
            }
        }
    }
    return image;
}

// The picture as stored; what a viewer shows is it turned as `orientation` says. Empty when the
// encoder refuses.
inline QByteArray encode(const QImage &picture, const Options &options = {})
{
    heif_init(nullptr);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_context_get_encoder_for_format(context, options.avif ? heif_compression_AV1 : heif_compression_HEVC,
                                        &encoder);
    if (!encoder) {
        heif_context_free(context);
        return QByteArray();
    }
    heif_color_profile_nclx *nclx = heif_nclx_color_profile_alloc();
    if (options.lossless) {
        heif_encoder_set_lossless(encoder, 1);
        heif_encoder_set_parameter_string(encoder, "chroma", "444");
        nclx->matrix_coefficients = heif_matrix_coefficients_RGB_GBR;
    } else {
        heif_encoder_set_lossy_quality(encoder, 90);
    }
    nclx->full_range_flag = 1;
    if (options.nclxPrimaries) {
        heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(*options.nclxPrimaries));
        heif_nclx_color_profile_set_transfer_characteristics(nclx, uint16_t(options.nclxTransfer));
    }
    heif_encoding_options *encoding = heif_encoding_options_alloc();
    encoding->image_orientation = heif_orientation(options.orientation);
    encoding->output_nclx_profile = nclx;
    encoding->save_two_colr_boxes_when_ICC_and_nclx_available = 1;
    // Without a description of its own, a picture is written with none (as from a camera app
    // that writes none): libheif writes an nclx box only when asked to.
    encoding->macOS_compatibility_workaround_no_nclx_profile = options.nclxPrimaries || options.lossless ? 0
                                                                                                         : 1;

    heif_image *image = options.bitDepth > 8 ? deepHeifImage(picture, options.bitDepth) : heifImage(picture);
    heif_image_set_nclx_color_profile(image, nclx); // the colr box is written from the picture's
    if (!options.icc.isEmpty())
        heif_image_set_raw_color_profile(image, "prof", options.icc.constData(), size_t(options.icc.size()));
    heif_image_handle *handle = nullptr;
    heif_error error = heif_context_encode_image(context, image, encoder, encoding, &handle);
    if (error.code == heif_error_Ok && !options.thumbnail.isNull()) {
        heif_image *small = heifImage(options.thumbnail);
        heif_image_handle *thumbnail = nullptr;
        const int box = std::max(options.thumbnail.width(), options.thumbnail.height()) / 2;
        error = heif_context_encode_thumbnail(context, small, handle, encoder, encoding, box, &thumbnail);
        heif_image_handle_release(thumbnail);
        heif_image_release(small);
    }
    if (error.code == heif_error_Ok && options.exifOrientation > 0) {
        const QByteArray exif = exifWithOrientation(options.exifOrientation);
        error = heif_context_add_exif_metadata(context, handle, exif.constData(), int(exif.size()));
    }
    QByteArray bytes;
    if (error.code == heif_error_Ok) {
        heif_writer writer{1, appendTo};
        error = heif_context_write(context, &writer, &bytes);
    }
    heif_image_handle_release(handle);
    heif_image_release(image);
    heif_encoding_options_free(encoding);
    heif_nclx_color_profile_free(nclx);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return error.code == heif_error_Ok ? bytes : QByteArray();
}

} // namespace HeifFiles
