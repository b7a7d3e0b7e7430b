#pragma once

#include "core/SettingsTable.h"

#include <QCommandLineOption>
#include <QString>

#include <span>
#include <vector>

// The batch command's options: for each its name, its value's name, its help and how its value
// is read into the settings it names. A setting's key, unit, range, initial value and Chinese
// name are the settings table's (core/SettingsTable.h); the help takes them from there. The parse
// flow and the options that cannot go together are BatchOptions.cpp's; reading the values is
// BatchOptionValues.cpp's.

// How an option's value is read, in the order the values are read: of several wrong values, the
// first in this order is told.
enum class Reading {
    Switch,      // no value; what it does is the parse flow's
    Text,        // taken as it is by the parse flow: a path, a name, a header
    Column,      // a column role: one column number, kept as typed
    Columns,     // the caption columns: column numbers separated by ","
    Paper,       // a paper's name, or width x height in millimetres
    Millimetres, // one length to a setting, separated by ","
    Grid,        // rows x columns
    Number,      // a whole number
    PhotoSize,   // a photo size's name, or width x height in millimetres
    Font,        // name,size[,flags]
    Format,      // an image format, or pdf
    Area,        // left,top,width,height as fractions of the cell
};

struct BatchOption {
    const char *name;                // --name
    const char *shortName = nullptr; // -h, -v
    // The value's name in the help, "{min}-{max}" standing for the first setting's range as
    // numbers; none for a switch.
    const char16_t *valueName = nullptr;
    Reading reading = Reading::Switch;
    std::vector<const Setting *> settings = {}; // what the value sets, in the order it is written
    // The help, where "{range}" stands for the first setting's range ("-1200 到 1200"),
    // "{initial}" for the settings' initial values (joined by "x" for a grid, by "," otherwise),
    // "{entries}" for the most entries a list of columns holds and "{words}" for `words`.
    const char16_t *help = u"";
    QString (*words)() = nullptr;
};

// Gives every option, in the order the help lists them.
std::span<const BatchOption> batchOptions();

// Gives the help of an option with its words filled in, as --help shows it and a message about a
// wrong value repeats it.
QString helpText(const BatchOption &option);
QCommandLineOption commandLineOption(const BatchOption &option);

// Gives what --help says before the options: what the command does and the settings' initial
// values.
QString batchDescription();
// The two arguments, each with its help.
struct BatchArgument {
    const char16_t *name;
    const char16_t *help;
};
std::span<const BatchArgument> batchArguments();
