#pragma once

#include "layout/DefaultCard.h"

struct FontSpec;
struct PrintSettings;

// These measure captions as the image files' canvas draws them, for the layouts that depend on
// them.

// Measures one caption line in the caption font, in tenths of a millimetre: the height of "大".
int captionLineHeight(const FontSpec &bodyFont);

// Lays out the default card (layout/DefaultCard.h) for the first caption, its lines measured in
// the settings' caption font.
DefaultCard layOutDefaultCard(const PrintSettings &settings, const QString &firstCaption);
