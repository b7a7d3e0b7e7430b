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

PrintSettings PrintSettings::windowDefaults()
{
    PrintSettings s;
    s.paperWidth = 2100;
    s.paperHeight = 2970;
    s.copies = 1;
    s.marginTop = 200;
    s.marginBottom = 180;
    s.marginLeft = 50;
    s.marginRight = 150;
    s.headerOffset = 110;
    s.footerOffset = 140;
    s.headerAlign = 1;
    s.footerAlign = 1;
    s.rows = 5;
    s.columns = 5;
    s.rowSpacing = 10;
    s.columnSpacing = 10;
    s.confirmed = 1;
    s.imageFormat = 2;
    s.optimisation = 3;
    return s;
}
