#pragma once

#include <QString>

class QCommandLineParser;
struct BatchOptions;

// Gives a paper's name as --paper takes it ("A4"), or its width x height in millimetres when it
// has none; sizes in tenths of a millimetre, portrait.
QString paperName(int width, int height);
// Gives the names --paper takes, as the help lists them: "A3 A4 … Legal".
QString paperNames();

// Reads the value of every option given, by its reading (BatchOptionTable.h), into the settings
// it names in `options`, each number held to its setting's range. Empty when every value is
// right; otherwise the first wrong one, of the wrong form with what the option takes, or beyond
// its setting's range with that range as the settings window tells it.
QString readValues(const QCommandLineParser &parser, BatchOptions &options);
