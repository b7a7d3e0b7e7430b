#pragma once

#include "FontSpec.h"

#include <optional>

// How the settings window asks the user for a font: the font dialog in the program, a script in
// the tests.
class FontChooser {
public:
    virtual ~FontChooser() = default;

    // The dialog starts at the given face and size. The choice (face, size, bold, italic,
    // strike-out, underline; the angle is not asked), or none when the user cancelled.
    virtual std::optional<FontSpec> chooseFont(const QString &name, int size) = 0;
};
