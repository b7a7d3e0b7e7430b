#pragma once

#include <QString>

struct FontSpec;

// Finds the characters of a text that no installed font can draw in the given font: Qt looks for
// every character in the chosen face first, then in the fonts behind it (for rare ideographs the
// CJK extension fonts, for emoji a symbol font); what none of them has comes out as a box. Each
// such character comes once, in the order of the text; line breaks, spaces and other characters
// that are not drawn are never named. Empty when the whole text can be drawn.
QString charactersWithoutFont(const QString &text, const FontSpec &font);
