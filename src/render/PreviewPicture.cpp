/*
 * Loads the single-card preview's picture: the header's size and the area give the rule, and the
 * rule says how large to decode, whether to turn and what to keep.
 */
#include "render/PreviewPicture.h"

#include "pictures/ImageCodec.h"
#include "render/PreviewCache.h"

PreviewPicture loadPreviewPicture(const QString &path, FitMode fit, QSize area, PreviewCache *cache)
{
    const auto header = ImageCodec::readHeader(path);
    if (!header)
        return {};
    const CardPreviewPicture rule = cardPreviewPicture(fit, header->size, area);
    if (rule.decodeTo.isEmpty())
        return {};
    ImageCodec codec;
    codec.setImage(previewPicture(path, rule.decodeTo, cache));
    if (codec.isNull())
        return {};
    // The turn comes before the crop, since rule.kept is applied to the turned picture.
    if (rule.turned)
        codec.rotateRight();
    QImage image = codec.image();
    if (rule.kept != image.rect())
        image = image.copy(rule.kept);
    return {image, rule.placement};
}
