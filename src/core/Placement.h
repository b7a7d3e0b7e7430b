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

// Caption alignment inside the text area (not the header's numbering).
enum class CaptionAlign { Centered = 0, Left = 1, Right = 2 };
