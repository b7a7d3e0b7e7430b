#pragma once

#include <QString>

// A font as the drawing targets take it. The flags are 0 or 1; the size is in points.
struct FontSpec {
    int angle = 0; // tenths of a degree; never set by the program
    int bold = 0;
    int italic = 0;
    int strikeOut = 0;
    int underline = 0;
    int size = 9;
    QString name = QStringLiteral("宋体");

    // Gives the face actually used when the font is applied: an empty name, or one longer than
    // 31 bytes in GBK, stands for "宋体".
    QString effectiveName() const;

    bool operator==(const FontSpec &) const = default;
};
