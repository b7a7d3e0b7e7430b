#pragma once

#include "core/ColumnRoles.h"
#include "core/PrintSettings.h"

#include <QString>

#include <span>

// How a setting is held and how people write it.
enum class SettingUnit {
    Millimetres, // tenths of a millimetre in the record, millimetres in boxes and options ("20.5")
    Tenths,      // tenths of a millimetre, written as they are held
    Count,       // a whole number of things
    Seconds,
    Choice,      // the index of one of the window's choices: orientation, alignments, fit mode
    ImageFormat, // 1 BMP … 5 PNG; job files and options name it by its extension
    Flag,        // 0 or 1; true or false in job files
    Font,        // a face, a size in points within the range, four flags
    Text,        // the printer's name
    Fraction,    // a card area: each side a fraction of the cell, within ± the maximum
    Column,      // a column of the picture table, counted from 1, as typed into the print group
    Columns,     // several columns separated by "," (0 or an empty entry names none)
};

// One setting: its key in job files, where it is held, its unit, the numbers it may take (as
// the record holds them), its initial value and its name in messages. Every door reads these: the
// settings window's boxes, job files, the batch command's options and the page layout.
struct Setting {
    const char *key;
    const char16_t *name;
    SettingUnit unit;
    int minimum = 0;
    int maximum = 0;
    int initial = 0; // as the settings window starts; the column roles start as ColumnRoles does
    // Where the setting is held: the one member its unit calls for.
    int PrintSettings::*number = nullptr;
    FontSpec PrintSettings::*font = nullptr;
    QString PrintSettings::*text = nullptr;
    CardRect PrintSettings::*area = nullptr;
    QString ColumnRoles::*role = nullptr;
    bool ColumnRoles::*roleFlag = nullptr;
    // The settings window reads anything below the minimum as the minimum (rows and columns of
    // 0 or fewer print 5 × 5, copies of 0 or fewer print one), so only the maximum is told there.
    bool lowerTakenAsMinimum = false;
    int maxEntries = 1; // Columns: how many entries the list may hold
    // Added to job files after their first version: a file written before lacks it, and opens
    // with the initial value.
    bool addedLater = false;

    QString displayName() const { return QString::fromUtf16(name); }
    bool within(double value) const { return value >= minimum && value <= maximum; }
    // Tells what may be typed, after the setting's name: "应在 -1200 到 1200 毫米之间", "最多是 999".
    QString rangeText() const;
    // Shows a number as boxes show it: tenths of a millimetre as millimetres, others as they are.
    QString shown(int value) const;
    // Gives what a box holding `typed` reads as, by the rule every box reads with (12mm is 12,
    // abc is 0); below the minimum, the minimum where the window takes it so.
    int typedValue(const QString &typed) const;
    // Checks a box as the settings window does: what it reads is within the range.
    bool typedWithin(const QString &typed) const;
    // Checks a column role as typed (Column, Columns): every number it names is within the range,
    // and it holds no more entries than the list may.
    bool roleWithin(const QString &typed) const;
};

namespace SettingsTable {

// Gives every setting of the record, in the order job files list them.
std::span<const Setting> printSettings();
// Gives the column roles, as the print group and job files hold them.
std::span<const Setting> columnRoles();
// Gives how long the batch command waits for a full printer queue before it gives up.
const Setting &queueWait();

// Finds the entry of a member of the record; every member looked up has one.
const Setting &of(int PrintSettings::*member);
const Setting &of(FontSpec PrintSettings::*member);
const Setting &of(CardRect PrintSettings::*member);
const Setting &of(QString ColumnRoles::*member);

// Finds the first role that is out of its range; null when all are within.
const Setting *roleOutOfRange(const ColumnRoles &roles);

} // namespace SettingsTable
