#include "pictures/JpegDecoder.h"

#include "pictures/ColourProfile.h"
#include "pictures/Exif.h"

#include <QIODevice>
#include <QImageReader>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <optional>

namespace {

using Decoding::Outcome;

// libjpeg reports a fatal error by calling error_exit, which must not return; the default one
// calls exit(). Ours jumps back into decode(), which frees everything and gives no picture.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool overLimits = false; // left because of a limit, not because the data is bad
};

[[noreturn]] void leave(j_common_ptr cinfo)
{
    auto *errors = reinterpret_cast<ErrorManager *>(cinfo->err);
    // libjpeg's own memory errors are the working-memory limit speaking.
    const int code = errors->pub.msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
        errors->overLimits = true;
    std::longjmp(errors->jump, 1);
}

[[noreturn]] void overLimit(j_common_ptr cinfo)
{
    reinterpret_cast<ErrorManager *>(cinfo->err)->overLimits = true;
    leave(cinfo);
}

// Warnings about damaged data would go to standard error; the card without picture and the
// run's count of unreadable files say enough.
void quiet(j_common_ptr) {}

void useErrors(jpeg_decompress_struct &cinfo, ErrorManager &errors)
{
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = leave;
    errors.pub.output_message = quiet;
}

// libjpeg calls its progress monitor between pieces of input; past the allowed scans or blocks,
// checkScans ends the decode as an error.
struct ScanGuard {
    jpeg_progress_mgr pub;
    int maxScans;
    qint64 maxScannedBlocks;
    int counted = 0; // scans whose blocks are in `blocks`
    qint64 blocks = 0;
};

void checkScans(j_common_ptr common)
{
    if (!common->is_decompressor)
        return;
    auto *guard = reinterpret_cast<ScanGuard *>(common->progress);
    const auto cinfo = reinterpret_cast<j_decompress_ptr>(common);
    if (cinfo->input_scan_number > guard->maxScans)
        overLimit(common);
    if (cinfo->input_scan_number > guard->counted) {
        guard->counted = cinfo->input_scan_number;
        for (int i = 0; i < cinfo->comps_in_scan; ++i) {
            const jpeg_component_info *component = cinfo->cur_comp_info[i];
            guard->blocks += qint64(component->width_in_blocks) * component->height_in_blocks;
        }
        if (guard->maxScannedBlocks > 0 && guard->blocks > guard->maxScannedBlocks)
            overLimit(common);
    }
}

// The data comes from a QIODevice in pieces, as Qt's own reader takes it: a file need not be
// read into memory whole first.
struct DeviceSource {
    jpeg_source_mgr pub;
    QIODevice *device;
    JOCTET buffer[16384];
};

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    auto *source = reinterpret_cast<DeviceSource *>(cinfo->src);
    const qint64 count = source->device->read(reinterpret_cast<char *>(source->buffer),
                                              qint64(sizeof source->buffer));
    // The file ends before the picture's end marker: cut short. libjpeg's own sources would
    // make up an end marker and give the rest grey.
    if (count <= 0)
        ERREXIT(cinfo, JERR_INPUT_EOF);
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = size_t(count);
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    auto *source = reinterpret_cast<DeviceSource *>(cinfo->src);
    while (size_t(count) > source->pub.bytes_in_buffer) {
        count -= long(source->pub.bytes_in_buffer);
        fillInputBuffer(cinfo);
    }
    source->pub.next_input_byte += count;
    source->pub.bytes_in_buffer -= size_t(count);
}

void termSource(j_decompress_ptr) {}

void attach(DeviceSource &source, QIODevice &device, j_decompress_ptr cinfo)
{
    source.device = &device;
    source.pub.init_source = initSource;
    source.pub.fill_input_buffer = fillInputBuffer;
    source.pub.skip_input_data = skipInputData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = termSource;
    source.pub.bytes_in_buffer = 0;
    source.pub.next_input_byte = nullptr;
    cinfo->src = &source.pub;
}

// Gives the DCT scaling by M/8 that Qt's reader uses: the smallest that is no smaller than asked.
int eighths(QSize stored, QSize atLeast)
{
    if (atLeast.isEmpty() || stored.isEmpty())
        return 8;
    const double factor = std::min(double(stored.width()) / atLeast.width(),
                                   double(stored.height()) / atLeast.height());
    return std::clamp(int(std::ceil(8 / factor)), 1, 8);
}

void scaleToAtLeast(j_decompress_ptr cinfo, QSize atLeast)
{
    cinfo->scale_num = JDIMENSION(eighths(QSize(int(cinfo->image_width), int(cinfo->image_height)), atLeast));
    cinfo->scale_denom = 8;
}

// What the decode hands back besides the picture; it lives in the caller's frame, since no object
// with a destructor may live in the frame that libjpeg jumps out of.
struct Colour {
    ColourDescription *description = nullptr; // where the profile goes; none when only checking
    std::optional<ColourProfile::CmykRows> cmyk;
};

// Gathers the profile spread over the APP2 markers that jpeg_save_markers kept into `colour`, and
// whether the picture is grey; a CMYK picture gets its converter from it.
void readColour(j_decompress_ptr cinfo, bool cmyk, Colour &colour)
{
    ColourDescription &description = *colour.description;
    JOCTET *icc = nullptr;
    unsigned int length = 0;
    if (jpeg_read_icc_profile(cinfo, &icc, &length) && icc) {
        description.icc = QByteArray(reinterpret_cast<const char *>(icc), qsizetype(length));
        std::free(icc);
    }
    description.grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    if (cmyk) {
        colour.cmyk.emplace(description.icc);
        description.icc.clear(); // already applied
    }
}

// Tells whether the scaled picture is beyond what a QImage holds or the limit allows.
bool outputTooLarge(const jpeg_decompress_struct &cinfo, const Decoding::Limits &limits)
{
    const qint64 width = cinfo.output_width, height = cinfo.output_height;
    return width <= 0 || height <= 0 || width > 65535 || height > 65535
        || (limits.pictureBytes > 0 && width * height * 4 > limits.pictureBytes);
}

// Four bytes a pixel in the order of QImage::Format_RGB32 on this machine, alpha set to 255.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE Rgb32 = JCS_EXT_BGRA;
#else
constexpr J_COLOR_SPACE Rgb32 = JCS_EXT_ARGB;
#endif

int dotsPerMeter(int density, int unit)
{
    if (unit == 1) // dots per inch
        return qRound(density / 0.0254);
    if (unit == 2) // dots per centimetre
        return density * 100;
    return 0;
}

// Does the whole decode between setjmp and the last libjpeg call. No object with a destructor lives
// in this frame: a longjmp out of libjpeg would skip it. `image` and `colour` belong to the
// caller; without a picture, the picture is only checked: decoded at one eighth into a single row.
Outcome decodeInto(QIODevice &device, QSize atLeast, const Decoding::Limits &limits, QImage *image,
                   Colour &colour)
{
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    ScanGuard guard;
    DeviceSource source;

    useErrors(cinfo, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return errors.overLimits ? Outcome::TooLarge : Outcome::Damaged;
    }
    const auto common = reinterpret_cast<j_common_ptr>(&cinfo);
    jpeg_create_decompress(&cinfo);
    if (limits.workingBytes > 0)
        cinfo.mem->max_memory_to_use = long(limits.workingBytes);

    attach(source, device, &cinfo);

    guard.pub.progress_monitor = checkScans;
    guard.maxScans = limits.maxScans;
    guard.maxScannedBlocks = limits.maxScannedBlocks;
    cinfo.progress = &guard.pub;

    if (colour.description) // an ICC profile is split over as many APP2 markers as it needs
        jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);

    // CMYK and YCCK come out as CMYK and are turned into RGB below; everything else (grey,
    // YCbCr, RGB) libjpeg-turbo writes straight into the picture's rows.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : Rgb32;
    if (image && colour.description)
        readColour(&cinfo, cmyk, colour);

    scaleToAtLeast(&cinfo, atLeast);
    jpeg_calc_output_dimensions(&cinfo);
    if (outputTooLarge(cinfo, limits))
        overLimit(common);
    if (image) {
        *image = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
        if (image->isNull())
            overLimit(common);
    } else {
        cinfo.scale_num = 1;
        cinfo.scale_denom = 8;
        jpeg_calc_output_dimensions(&cinfo);
    }
    const qint64 width = cinfo.output_width;

    jpeg_start_decompress(&cinfo); // a progressive file's scans are all read here
    JSAMPARRAY row = cmyk || !image
        ? (*cinfo.mem->alloc_sarray)(common, JPOOL_IMAGE, JDIMENSION(width * 4), 1)
        : nullptr;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW target = image ? image->scanLine(y) : row[0];
        // Our source never suspends, so every call gives a row; should one not, stop.
        if (jpeg_read_scanlines(&cinfo, row ? row : &target, 1) != 1)
            leave(common);
        if (!cmyk || !image)
            continue;
        // Adobe's CMYK JPEGs store every ink inverted (255 is no ink), and so do the CMYK
        // JPEGs of other programs in practice; Qt's reader reads them all that way.
        colour.cmyk->convert(row[0], image->scanLine(y), int(width));
    }
    jpeg_finish_decompress(&cinfo); // reads on to the end marker

    if (image) {
        image->setDotsPerMeterX(dotsPerMeter(cinfo.X_density, cinfo.density_unit));
        image->setDotsPerMeterY(dotsPerMeter(cinfo.Y_density, cinfo.density_unit));
    }
    jpeg_destroy_decompress(&cinfo);
    return Outcome::Decoded;
}

// Decodes the picture as stored, reduced to no less than `atLeast` when that is given, in RGB32;
// null unless decoded. What a grey or colour picture's file says of its colours goes to
// `description`.
QImage decode(QIODevice &device, QSize atLeast, const Decoding::Limits &limits, Outcome *outcome,
              ColourDescription *description)
{
    QImage image;
    ColourDescription found;
    Colour colour;
    colour.description = &found;
    *outcome = decodeInto(device, atLeast, limits, &image, colour);
    *description = *outcome == Outcome::Decoded ? found : ColourDescription();
    return *outcome == Outcome::Decoded ? image : QImage();
}

} // namespace

Decoding::Reading JpegDecoder::read(QIODevice &device, const Decoding::Request &request)
{
    Decoding::Reading reading;
    if (!device.seek(0))
        return reading;
    QImageReader reader(&device, "jpeg"); // for the EXIF turn and the size, from the header
    const Exif::Turn turn = reader.transformation();
    const QSize stored = reader.size();
    QSize scaled;
    if (!request.shownSize.isEmpty()) {
        // The picture is decoded as stored and turned afterwards: a quarter-turned photo is asked
        // for the transposed size.
        scaled = Exif::turnsQuarter(turn) ? request.shownSize.transposed() : request.shownSize;
    }
    if (!device.seek(0))
        return reading;
    if (request.verdictOnly) {
        Colour none;
        reading.outcome = decodeInto(device, scaled, request.limits, nullptr, none);
        return reading;
    }
    if (request.thumbnailWillDo && scaled.isValid()) {
        const QImage thumbnail = Exif::thumbnail(device, stored, scaled);
        if (!thumbnail.isNull()) {
            reading.outcome = Outcome::Decoded;
            reading.image = Exif::turned(request.exact ? thumbnail.scaled(scaled, Qt::IgnoreAspectRatio,
                                                                          Qt::SmoothTransformation)
                                                       : Decoding::trueColour(thumbnail),
                                         turn);
            return reading;
        }
        if (!device.seek(0))
            return reading;
    }
    QImage image = decode(device, scaled, request.limits, &reading.outcome, &reading.colour);
    if (image.isNull())
        return reading;
    if (request.exact && scaled.isValid() && image.size() != scaled)
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    reading.image = Exif::turned(image, turn);
    return reading;
}

QSize JpegDecoder::scaledSize(QSize stored, QSize atLeast)
{
    const int n = eighths(stored, atLeast);
    return QSize((stored.width() * n + 7) / 8, (stored.height() * n + 7) / 8);
}
