#pragma once

#include "core/FontSpec.h"

#include <optional>

// How the settings window asks the user for a font: the font dialog in the program, a script in
// the tests.
class FontChooser {
public:
    virtual ~FontChooser() = default;

    // Asks for a font, starting at the given one: face, size, bold, italic, strike-out and
    // underline, so that OK without a change gives the same font back. Gives the choice (the angle
    // is not asked), or none when the user cancelled.
    virtual std::optional<FontSpec> chooseFont(const FontSpec &current) = 0;
};
