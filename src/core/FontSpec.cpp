/*
 * Decides which face a font is drawn with when its stored name cannot be used.
 */
#include "core/FontSpec.h"

#include "core/GbkText.h"

QString FontSpec::effectiveName() const
{
    if (name.isEmpty() || GbkText::byteLength(name) > 31)
        return QStringLiteral("宋体");
    return name;
}
