/*
 * Builds a card's preview by letting cardPreviewPicture decide, from the header's size alone, the
 * decode size, turn, cut and placement.
 */
#include "PreviewPicture.h"

#include "ImageCodec.h"

PreviewPicture loadPreviewPicture(const QString &path, int fitMode, QSize area)
{
    const auto header = ImageCodec::readHeader(path);
    if (!header)
        return {};
    const CardPreviewPicture rule = cardPreviewPicture(fitMode, header->size, area);
    if (rule.decodeTo.isEmpty())
        return {};
    ImageCodec codec;
    if (!codec.decodeFileScaled(path, rule.decodeTo, true))
        return {};
    if (rule.turned)
        codec.rotateRight();
    QImage image = codec.image();
    // The cut comes after the turn because kept is compared with the turned picture's rectangle.
    if (rule.kept != image.rect())
        image = image.copy(rule.kept);
    return {image, rule.placement};
}
