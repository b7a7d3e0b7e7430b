#pragma once

#include "layout/DefaultCard.h"

struct FontSpec;
struct PrintSettings;

// Captions measured as the image files' canvas draws them, for the layouts that depend on them.

// One caption line in the caption font, in tenths of a millimetre: the height of "大".
int captionLineHeight(const FontSpec &bodyFont);

// The default card (layout/DefaultCard.h) for the first caption, its lines measured in the
// settings' caption font.
DefaultCard layOutDefaultCard(const PrintSettings &settings, const QString &firstCaption);
