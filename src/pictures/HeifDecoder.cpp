#include "pictures/HeifDecoder.h"

#include "pictures/DecodingMemory.h"

#include <QIODevice>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Decoding::Outcome;

// libheif reads through these, a piece at a time, from the device's start: a picture inside
// another file decodes as a file does.
int64_t position(void *device)
{
    return static_cast<QIODevice *>(device)->pos();
}

int readBytes(void *data, size_t size, void *device)
{
    const qint64 wanted = qint64(size);
    return static_cast<QIODevice *>(device)->read(static_cast<char *>(data), wanted) == wanted ? 0 : -1;
}

int seekTo(int64_t to, void *device)
{
    auto *d = static_cast<QIODevice *>(device);
    return to >= 0 && to <= d->size() && d->seek(to) ? 0 : -1;
}

heif_reader_grow_status waitForSize(int64_t target, void *device)
{
    return target <= static_cast<QIODevice *>(device)->size() ? heif_reader_grow_status_size_reached
                                                              : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader deviceReader{1, position, readBytes, seekTo, waitForSize};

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
    if (limitBytes <= 0)
        return 0;
    return int(std::min(32768.0, std::floor(std::sqrt(double(limitBytes)))));
}

Outcome outcomeOf(const heif_error &error)
{
    if (error.code == heif_error_Ok)
        return Outcome::Decoded;
    if (error.code == heif_error_Memory_allocation_error
        || error.subcode == heif_suberror_Security_limit_exceeded)
        return Outcome::TooLarge;
    return Outcome::Damaged;
}

struct Opened {
    Context context;
    Handle primary;
    Outcome outcome = Outcome::Damaged;
};

Opened open(QIODevice &device, const Decoding::Limits &limits)
{
    initialise();
    Opened opened;
    if (!device.seek(0))
        return opened;
    opened.context.reset(heif_context_alloc());
    if (!opened.context)
        return opened;
    if (const int side = sideLimit(limits.pictureBytes))
        heif_context_set_maximum_image_size_limit(opened.context.get(), side);
    // libheif decodes a phone's grid of tiles on threads of its own; beside other decodes, which
    // already take every core, each on its own thread needs half the memory at the same speed.
    if (DecodingMemory::shared().running() > 1)
        heif_context_set_max_decoding_threads(opened.context.get(), 0);
    heif_error error = heif_context_read_from_reader(opened.context.get(), &deviceReader, &device, nullptr);
    if (error.code == heif_error_Ok) {
        heif_image_handle *primary = nullptr;
        error = heif_context_get_primary_image_handle(opened.context.get(), &primary);
        opened.primary.reset(primary);
    }
    opened.outcome = outcomeOf(error);
    if (opened.outcome == Outcome::Decoded && !opened.primary)
        opened.outcome = Outcome::Damaged;
    return opened;
}

// Gives the size as shown: libheif reports it with the file's turn applied.
QSize sizeOf(const heif_image_handle *handle)
{
    return QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
}

ColourDescription colourOf(const heif_image_handle *handle)
{
    ColourDescription colour;
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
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

// Decodes one picture of the file, 8 bits a sample, with every turn and mirror applied: at least
// `atLeast` (whole when it is empty or larger). Data that libheif's codec only warns about is
// damage: a card with a broken part is no card. Without `keep`, only the outcome is found.
QImage decodeHandle(const heif_image_handle *handle, Outcome *outcome, QSize atLeast, bool keep = true)
{
    const QSize shown = sizeOf(handle);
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
QImage decodeOrVerify(QIODevice &device, const Decoding::Request &request, Decoding::Reading &reading)
{
    const bool keep = !request.verdictOnly;
    const QSize atLeast = keep ? request.shownSize : QSize();
    Outcome *outcome = &reading.outcome;
    const Opened opened = open(device, request.limits);
    *outcome = opened.outcome;
    if (opened.outcome != Outcome::Decoded)
        return QImage();
    const heif_image_handle *primary = opened.primary.get();
    const QSize size = sizeOf(primary);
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
            if (!Decoding::thumbnailServes(sizeOf(thumbnail.get()), size, request.shownSize))
                continue;
            Outcome decoded = Outcome::Damaged;
            QImage image = decodeHandle(thumbnail.get(), &decoded, atLeast);
            if (decoded != Outcome::Decoded)
                continue; // the picture itself may still be whole
            reading.colour = colourOf(thumbnail.get());
            return image;
        }
    }
    QImage image = decodeHandle(primary, outcome, atLeast, keep);
    if (keep && !image.isNull())
        reading.colour = colourOf(primary);
    return image;
}

} // namespace

bool HeifDecoder::recognises(QIODevice &device)
{
    const QByteArray head = device.peek(64);
    if (head.size() < 12)
        return false;
    const heif_filetype_result type = heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()),
                                                          int(head.size()));
    return type == heif_filetype_yes_supported || type == heif_filetype_yes_unsupported;
}

std::optional<QSize> HeifDecoder::size(QIODevice &device, const Decoding::Limits &limits)
{
    const Opened opened = open(device, limits);
    if (opened.outcome != Outcome::Decoded)
        return std::nullopt;
    const QSize size = sizeOf(opened.primary.get());
    return size.isEmpty() ? std::nullopt : std::optional(size);
}

Decoding::Reading HeifDecoder::read(QIODevice &device, const Decoding::Request &request)
{
    Decoding::Reading reading;
    const QImage image = decodeOrVerify(device, request, reading);
    reading.image = Decoding::finished(image, request);
    return reading;
}
