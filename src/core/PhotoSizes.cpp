/*
 * Keeps the named photo sizes in one constant table, finds them by name and writes sizes out in
 * millimetres.
 */
#include "core/PhotoSizes.h"

#include "core/TypedNumber.h"

namespace {

const PhotoSize Presets[] = {
    {u"一寸", 250, 350}, {u"大一寸", 330, 480}, {u"小二寸", 350, 450},
    {u"二寸", 350, 490}, {u"三寸", 550, 840},   {u"五寸", 890, 1270},
};

} // namespace

namespace PhotoSizes {

std::span<const PhotoSize> presets()
{
    // The span, like the pointers from named(), looks into the static table and stays valid for
    // the whole run.
    return Presets;
}

const PhotoSize *named(const QString &name)
{
    for (const PhotoSize &size : Presets)
        if (size.displayName() == name.trimmed())
            return &size;
    return nullptr;
}

QString sizeText(int width, int height)
{
    return QStringLiteral("%1 × %2 毫米")
        .arg(TypedNumber::tenthsText(width), TypedNumber::tenthsText(height));
}

} // namespace PhotoSizes
