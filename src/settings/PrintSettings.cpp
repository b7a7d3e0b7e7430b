/*
 * Replaces name and size together when a size is below 4; from 4 up both stay, even an empty name.
 */
#include "PrintSettings.h"

namespace {

void repair(FontSpec &font, const QString &name, int size)
{
    if (font.size < 4) {
        font.name = name;
        font.size = size;
    }
}

} // namespace

void PrintSettings::repairFonts()
{
    repair(bodyFont, QStringLiteral("宋体"), 9);
    repair(headerFont, QStringLiteral("楷体"), 12);
    repair(footerFont, QStringLiteral("楷体"), 8);
}
