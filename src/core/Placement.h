#pragma once

// How a picture is fitted into the photo area: the settings' fit mode, as the settings window
// numbers it.
enum class FitMode {
    ScaleCentered = 0,
    FillArea = 1,
    ActualSizeCentered = 2,
    ScaleAtCorner = 3,
    ActualSizeAtCorner = 4,
    CropToFill = 5, // covers the whole area with its proportions; the overflow cut off on both sides
    TurnToFit = 6,  // turned a quarter clockwise when its orientation is not the area's, then as 0
};
constexpr int FitModeCount = 7;

// Gives the fit mode a stored number stands for; a number out of range is scaled and centred, as
// every surface draws it.
constexpr FitMode fitModeOf(int number)
{
    return number >= 0 && number < FitModeCount ? FitMode(number) : FitMode::ScaleCentered;
}

// Where a line of text stands across its box: a caption's lines, the header, the footer. The
// settings store captions as 0 centred, 1 left, 2 right, and the header and footer as 0 left, 1
// centred, 2 right (PrintSettings::captionAlignment and headerAlignment read them).
enum class LineAlign {
    Left,
    Centred,
    Right
};
