/*
 * Builds the initial print settings from the settings table and restores fonts that are too small
 * to read.
 */
#include "core/PrintSettings.h"

#include "core/SettingsTable.h"

namespace {

void repair(FontSpec &font, const QString &name, int size)
{
    // Face and size are replaced together; from 4 points up, both stay as they are.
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
    // Entries that point at no number member are skipped, and their members keep the struct's own
    // defaults.
    for (const Setting &setting : SettingsTable::printSettings())
        if (setting.number)
            s.*setting.number = setting.initial;
    s.confirmed = 1;
    return s;
}
