#pragma once

#include <QString>

#include <span>

// The photo sizes people ask a photo shop for by name, as the settings window and the batch
// command offer them. Sizes in tenths of a millimetre, portrait.
struct PhotoSize {
    const char16_t *name;
    int width;
    int height;

    QString displayName() const { return QString::fromUtf16(name); }
};

namespace PhotoSizes {

// Gives the sizes in this order: 一寸 25 × 35 mm, 大一寸 33 × 48, 小二寸 35 × 45, 二寸 35 × 49,
// 三寸 55 × 84, 五寸 89 × 127.
std::span<const PhotoSize> presets();

// Finds the size of that name; null when there is none.
const PhotoSize *named(const QString &name);

// Writes a size as the windows and messages write it: "25 × 35 毫米".
QString sizeText(int width, int height);

} // namespace PhotoSizes
