#include "pictures/HeifDecoder.h"

#include "pictures/DecodingMemory.h"
#include "pictures/HeifItemPicture.h"
#include "pictures/HeifStructure.h"

#include <QIODevice>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Decoding::Outcome;

// libheif reads through these, a piece at a time, from the device's start: a picture inside
// another file decodes as a file does. The references libheif 1.15 refuses are renamed in what it
// reads (HeifStructure::renamesForLibheif): four bytes each, in place.
struct Source {
    QIODevice *device = nullptr;
    QList<HeifStructure::Rename> renames;
};

int64_t position(void *source)
{
    return static_cast<Source *>(source)->device->pos();
}

int readBytes(void *data, size_t size, void *source)
{
    const auto *s = static_cast<Source *>(source);
    const qint64 at = s->device->pos();
    const qint64 wanted = qint64(size);
    if (s->device->read(static_cast<char *>(data), wanted) != wanted)
        return -1;
    for (const HeifStructure::Rename &rename : s->renames) {
        for (qint64 i = 0; i < rename.type.size(); ++i) {
            const qint64 to = rename.at + i - at;
            if (to >= 0 && to < wanted)
                static_cast<char *>(data)[to] = rename.type[i];
        }
    }
    return 0;
}

int seekTo(int64_t to, void *source)
{
    QIODevice *d = static_cast<Source *>(source)->device;
    return to >= 0 && to <= d->size() && d->seek(to) ? 0 : -1;
}

heif_reader_grow_status waitForSize(int64_t target, void *source)
{
    return target <= static_cast<Source *>(source)->device->size() ? heif_reader_grow_status_size_reached
                                                                   : heif_reader_grow_status_size_beyond_eof;
}

// The leading 1 is the version of libheif's reader interface; the functions follow in the order
// that structure declares them.
const heif_reader deviceReader{1, position, readBytes, seekTo, waitForSize};

// One deleter for four types: unique_ptr picks the overload by the pointer it holds, and does not
// call it for null.
struct Free {
    void operator()(heif_context *context) const { heif_context_free(context); }
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
    void operator()(heif_image *image) const { heif_image_release(image); }
    void operator()(heif_decoding_options *options) const { heif_decoding_options_free(options); }
};
using Context = std::unique_ptr<heif_context, Free>;
using Handle = std::unique_ptr<heif_image_handle, Free>;
using Image = std::unique_ptr<heif_image, Free>;
using Options = std::unique_ptr<heif_decoding_options, Free>;

void initialise()
{
    // A local static is initialised once even if several threads arrive together, so later calls
    // cost only a check.
    static const bool once = [] {
        heif_init(nullptr);
        return true;
    }();
    Q_UNUSED(once);
}

// Gives the limit on each side of a picture (and of each tile of one), which is what libheif
// limits rather than its bytes: the longest side of a panorama four times as wide as high that
// fills the byte limit at four bytes a pixel, the square root of the limit (16384 pixels for
// 256 MB), at most libheif's own default.
int sideLimit(qint64 limitBytes)
{
    // Zero tells open() to leave libheif's own limit as it is.
    if (limitBytes <= 0)
        return 0;
    // For 64 MB this gives 8192: a picture of 8192 × 2048 at four bytes a pixel is exactly 64 MB.
    // The cap also keeps the conversion to int in range.
    return int(std::min(32768.0, std::floor(std::sqrt(double(limitBytes)))));
}

// Tells how libheif's error ends the decode. A file whose structure is whole (every item's data
// in it) and that libheif still refuses to open is of a kind it does not read, not damaged.
Outcome outcomeOf(const heif_error &error, bool whole = false)
{
    if (error.code == heif_error_Ok)
        return Outcome::Decoded;
    if (error.code == heif_error_Memory_allocation_error
        || error.subcode == heif_suberror_Security_limit_exceeded)
        return Outcome::TooLarge;
    if (error.code == heif_error_Unsupported_filetype || error.code == heif_error_Unsupported_feature)
        return Outcome::Unsupported;
    return whole ? Outcome::Unsupported : Outcome::Damaged;
}

// The item types of pictures libheif 1.15 decodes: HEVC, AV1, and the grids, overlays and
// identities made of them.
bool libheifDecodes(const QByteArray &type)
{
    return type == "hvc1" || type == "av01" || type == "grid" || type == "iovl" || type == "iden";
}

struct Opened {
    Source source;
    Context context;
    Handle primary;
    QSize shown; // as drawn, turned and cropped
    Outcome outcome = Outcome::Damaged;
};

// Opens the file in libheif, handing it the file's bytes with the references it refuses renamed.
// The opened value holds what libheif reads through, and so is not moved once opened.
void open(Opened &opened, QIODevice &device, const HeifStructure::File &structure,
          const Decoding::Limits &limits)
{
    initialise();
    opened.source.device = &device;
    opened.source.renames = HeifStructure::renamesForLibheif(structure);
    if (!device.seek(0))
        return;
    opened.context.reset(heif_context_alloc());
    if (!opened.context)
        return;
    if (const int side = sideLimit(limits.pictureBytes))
        heif_context_set_maximum_image_size_limit(opened.context.get(), side);
    // libheif decodes a phone's grid of tiles on threads of its own; beside other decodes, which
    // already take every core, each on its own thread needs half the memory at the same speed.
    if (DecodingMemory::shared().running() > 1)
        heif_context_set_max_decoding_threads(opened.context.get(), 0);
    heif_error error = heif_context_read_from_reader(opened.context.get(), &deviceReader, &opened.source,
                                                     nullptr);
    if (error.code == heif_error_Ok) {
        heif_image_handle *primary = nullptr;
        error = heif_context_get_primary_image_handle(opened.context.get(), &primary);
        opened.primary.reset(primary);
    }
    opened.outcome = outcomeOf(error, structure.whole);
    if (opened.outcome == Outcome::Decoded && !opened.primary)
        opened.outcome = Outcome::Damaged;
    if (opened.outcome != Outcome::Decoded)
        return;
    // The size libheif tells is its stored size when the turn or crop is listed before it; what
    // is drawn is the coded size turned and cropped in the order listed, as libheif decodes it.
    opened.shown = HeifStructure::shownSize(structure);
    if (!opened.shown.isValid())
        opened.shown = QSize(heif_image_handle_get_width(opened.primary.get()),
                             heif_image_handle_get_height(opened.primary.get()));
}

// Gives the size as libheif reports it: for a thumbnail, which is neither turned nor cropped, the
// size as shown.
QSize sizeOf(const heif_image_handle *handle)
{
    return QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
}

// Collects an ICC profile and an nclx description independently. Whatever is absent or cannot be
// read stays empty, and the picture is still decoded.
ColourDescription colourOf(const heif_image_handle *handle)
{
    ColourDescription colour;
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        // The size comes from the file, so it is bounded before memory is taken for it; a profile
        // over 16 MB is left out.
        if (size > 0 && size <= size_t(16 * 1024 * 1024)) {
            colour.icc.resize(qsizetype(size));
            if (heif_image_handle_get_raw_color_profile(handle, colour.icc.data()).code != heif_error_Ok)
                colour.icc.clear();
        }
    }
    heif_color_profile_nclx *nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx) {
        ColourDescription::Nclx description;
        description.primaries = int(nclx->color_primaries);
        description.transfer = int(nclx->transfer_characteristics);
        const float xy[8] = {nclx->color_primary_red_x,   nclx->color_primary_red_y,
                             nclx->color_primary_green_x, nclx->color_primary_green_y,
                             nclx->color_primary_blue_x,  nclx->color_primary_blue_y,
                             nclx->color_primary_white_x, nclx->color_primary_white_y};
        std::copy(std::begin(xy), std::end(xy), description.xy);
        colour.nclx = description;
        // The caller owns this structure; its values have been copied by now.
        heif_nclx_color_profile_free(nclx);
    }
    return colour;
}

// libheif's 8-bit planes (red, green, blue, and transparency when there is one). reduced() makes of
// them a picture of our own in 32-bit colour, averaged over blocks of about `factor` × `factor`
// pixels: a photo drawn on a card needs a tenth of its pixels across, and its whole size in 32-bit
// colour would stand beside libheif's own copy (48 MB and 36 MB for 12 megapixels). Each output
// pixel covers whole pixels, the blocks of one row or column differing by one pixel at most;
// transparency is averaged premultiplied, so that the colour of a transparent pixel does not bleed
// into its neighbours.
struct Planes {
    const uint8_t *sample[4] = {};
    int stride[4] = {};
    int width = 0;
    int height = 0;
    bool alpha = false;
};

QImage reduced(const Planes &planes, int factor)
{
    const int width = planes.width, height = planes.height;
    const int across = (width + factor - 1) / factor;
    const int down = (height + factor - 1) / factor;
    QImage result(across, down, planes.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (result.isNull())
        return result;
    std::vector<quint32> sums(size_t(across) * 4);
    std::vector<int> columns(size_t(across) + 1);
    for (int i = 0; i <= across; ++i)
        columns[size_t(i)] = int(qint64(i) * width / across);
    for (int j = 0; j < down; ++j) {
        const int top = int(qint64(j) * height / down);
        const int bottom = int(qint64(j + 1) * height / down);
        std::fill(sums.begin(), sums.end(), 0u);
        for (int y = top; y < bottom; ++y) {
            const uint8_t *r = planes.sample[0] + qint64(y) * planes.stride[0];
            const uint8_t *g = planes.sample[1] + qint64(y) * planes.stride[1];
            const uint8_t *b = planes.sample[2] + qint64(y) * planes.stride[2];
            const uint8_t *a = planes.alpha ? planes.sample[3] + qint64(y) * planes.stride[3] : nullptr;
            for (int i = 0; i < across; ++i) {
                quint32 *sum = &sums[size_t(i) * 4];
                for (int x = columns[size_t(i)]; x < columns[size_t(i) + 1]; ++x) {
                    if (a) {
                        sum[0] += (r[x] * a[x] + 127) / 255;
                        sum[1] += (g[x] * a[x] + 127) / 255;
                        sum[2] += (b[x] * a[x] + 127) / 255;
                        sum[3] += a[x];
                    } else {
                        sum[0] += r[x];
                        sum[1] += g[x];
                        sum[2] += b[x];
                    }
                }
            }
        }
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(j));
        for (int i = 0; i < across; ++i) {
            const quint32 n = quint32(columns[size_t(i) + 1] - columns[size_t(i)]) * quint32(bottom - top);
            const quint32 *sum = &sums[size_t(i) * 4];
            const auto mean = [n](quint32 total) { return int((total + n / 2) / n); };
            out[i] = qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), planes.alpha ? mean(sum[3]) : 255);
        }
    }
    return result;
}

// Asks libheif to decode into RGB in planes of their own (how libheif 1.15 puts a grid of tiles
// together, so the least it holds: for a phone's 12-megapixel photo 36 MB, where its interleaved
// RGB is that again on top), or into interleaved RGB.
heif_image *decoded(const heif_image_handle *handle, bool planar, Outcome *outcome)
{
    Options options(heif_decoding_options_alloc());
    if (!options) {
        *outcome = Outcome::TooLarge;
        return nullptr;
    }
    options->convert_hdr_to_8bit = 1;
    options->strict_decoding = 1;
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    heif_image *image = nullptr;
    const heif_error error = heif_decode_image(handle, &image, heif_colorspace_RGB,
                                               planar      ? heif_chroma_444
                                                   : alpha ? heif_chroma_interleaved_RGBA
                                                           : heif_chroma_interleaved_RGB,
                                               options.get());
    *outcome = outcomeOf(error);
    if (*outcome != Outcome::Decoded) {
        heif_image_release(image);
        return nullptr;
    }
    return image;
}

// Gives the 8-bit planes of a decoded picture; none when it holds others.
std::optional<Planes> planesOf(const heif_image *image, bool alpha)
{
    Planes planes;
    planes.alpha = alpha;
    const heif_channel channels[4] = {heif_channel_R, heif_channel_G, heif_channel_B, heif_channel_Alpha};
    for (int c = 0; c < (alpha ? 4 : 3); ++c) {
        if (heif_image_get_bits_per_pixel_range(image, channels[c]) != 8)
            return std::nullopt;
        planes.sample[c] = heif_image_get_plane_readonly(image, channels[c], &planes.stride[c]);
        if (!planes.sample[c])
            return std::nullopt;
    }
    planes.width = heif_image_get_width(image, heif_channel_R);
    planes.height = heif_image_get_height(image, heif_channel_R);
    for (int c = 1; c < (alpha ? 4 : 3); ++c)
        if (heif_image_get_width(image, channels[c]) != planes.width
            || heif_image_get_height(image, channels[c]) != planes.height)
            return std::nullopt;
    if (planes.width <= 0 || planes.height <= 0)
        return std::nullopt;
    return planes;
}

// Decodes one picture of the file, 8 bits a sample, with every turn, mirror and crop applied: at
// least `atLeast` (whole when it is empty or larger) of its size as `shown`. Data that libheif's
// codec only warns about is damage: a card with a broken part is no card. Without `keep`, only
// the outcome is found.
QImage decodeHandle(const heif_image_handle *handle, QSize shown, Outcome *outcome, QSize atLeast,
                    bool keep = true)
{
    const int factor = atLeast.isEmpty() || shown.isEmpty()
        ? 1
        : std::max(1, std::min(shown.width() / atLeast.width(), shown.height() / atLeast.height()));
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    if (factor >= 2 || !keep) {
        // A picture drawn at half its size or less is averaged down from libheif's planes.
        const Image image(decoded(handle, true, outcome));
        if (!image)
            return QImage();
        if (!keep)
            return QImage();
        if (const std::optional<Planes> planes = planesOf(image.get(), alpha)) {
            QImage result = reduced(*planes, factor);
            if (result.isNull())
                *outcome = Outcome::TooLarge;
            return result;
        }
        // planes of another kind than asked for: the picture is decoded again, interleaved
    }
    const Image image(decoded(handle, false, outcome));
    if (!image)
        return QImage();
    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0) {
        *outcome = Outcome::Damaged;
        return QImage();
    }
    // The pixels are copied into a picture of our own before libheif's is released.
    const QImage wrapped(pixels, width, height, stride,
                         alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QImage result = wrapped.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (result.isNull())
        *outcome = Outcome::TooLarge;
    return result;
}

// Decodes the primary picture, or the thumbnail that serves, at least the size asked for (whole
// when no size is asked for or a larger one); the reading gets the outcome and the colours. For a
// verdict, the primary picture is decoded and dropped.
QImage decodeOrVerify(QIODevice &device, const HeifStructure::File &structure,
                      const Decoding::Request &request, Decoding::Reading &reading)
{
    const bool keep = !request.verdictOnly;
    const QSize atLeast = keep ? request.shownSize : QSize();
    Outcome *outcome = &reading.outcome;
    Opened opened;
    open(opened, device, structure, request.limits);
    *outcome = opened.outcome;
    if (opened.outcome != Outcome::Decoded)
        return QImage();
    const heif_image_handle *primary = opened.primary.get();
    const QSize size = opened.shown;
    if (size.isEmpty()) {
        *outcome = Outcome::Damaged;
        return QImage();
    }
    if (!Decoding::withinLimits(size, request.limits)) {
        *outcome = Outcome::TooLarge;
        return QImage();
    }
    if (keep && request.thumbnailWillDo && request.shownSize.isValid()) {
        const int count = heif_image_handle_get_number_of_thumbnails(primary);
        std::vector<heif_item_id> ids(size_t(std::max(0, count)));
        if (count > 0)
            heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
        for (const heif_item_id id : ids) {
            heif_image_handle *found = nullptr;
            if (heif_image_handle_get_thumbnail(primary, id, &found).code != heif_error_Ok)
                continue;
            const Handle thumbnail(found);
            const QSize small = sizeOf(thumbnail.get());
            if (!Decoding::thumbnailServes(small, size, request.shownSize))
                continue;
            Outcome decoded = Outcome::Damaged;
            QImage image = decodeHandle(thumbnail.get(), small, &decoded, atLeast);
            if (decoded != Outcome::Decoded)
                continue; // the picture itself may still be whole
            reading.colour = colourOf(thumbnail.get());
            return image;
        }
    }
    QImage image = decodeHandle(primary, size, outcome, atLeast, keep);
    if (keep && !image.isNull())
        reading.colour = colourOf(primary);
    return image;
}

// Reads the file's structure and tells what decodes its primary item: libheif, our JPEG reader, or
// nothing on this machine (an uncompressed picture, unci; a sequence of frames without a still
// picture). None when the structure is broken.
enum class Route {
    Libheif,
    Jpeg,
    Unsupported,
};

Route routeOf(const HeifStructure::File &structure)
{
    if (structure.sequenceOnly)
        return Route::Unsupported;
    const QByteArray type = structure.primaryType();
    if (type == "jpeg")
        return Route::Jpeg;
    return libheifDecodes(type) ? Route::Libheif : Route::Unsupported;
}

} // namespace

bool HeifDecoder::recognises(QIODevice &device)
{
    return HeifStructure::isHeif(device.peek(256));
}

std::optional<QSize> HeifDecoder::size(QIODevice &device, const Decoding::Limits &limits)
{
    const std::optional<HeifStructure::File> structure = HeifStructure::read(device);
    if (!structure)
        return std::nullopt;
    switch (routeOf(*structure)) {
    case Route::Unsupported:
        return std::nullopt;
    case Route::Jpeg: {
        const QSize size = HeifStructure::shownSize(*structure);
        return size.isEmpty() ? std::nullopt : std::optional(size);
    }
    case Route::Libheif:
        break;
    }
    Opened opened;
    open(opened, device, *structure, limits);
    if (opened.outcome != Outcome::Decoded || opened.shown.isEmpty())
        return std::nullopt;
    return opened.shown;
}

Decoding::Reading HeifDecoder::read(QIODevice &device, const Decoding::Request &request)
{
    Decoding::Reading reading;
    const std::optional<HeifStructure::File> structure = HeifStructure::read(device);
    if (!structure)
        return reading;
    switch (routeOf(*structure)) {
    case Route::Unsupported:
        reading.outcome = Outcome::Unsupported;
        return reading;
    case Route::Jpeg:
        return HeifItemPicture::readJpeg(device, *structure, request);
    case Route::Libheif:
        break;
    }
    const QImage image = decodeOrVerify(device, *structure, request, reading);
    reading.image = Decoding::finished(image, request);
    return reading;
}
