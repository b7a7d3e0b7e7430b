#pragma once

#include "core/CardTemplate.h"
#include "core/FontSpec.h"
#include "core/Placement.h"

#include <QString>

// The magnitudes the settings table (SettingsTable.h) bounds the settings with: beyond these a
// page no longer fits in memory, or counts overflow. Lengths are in tenths of a millimetre.
namespace SettingsBounds {
constexpr int PaperSide = 12000; // 1.2 m: A0 fits; 0 stands for A4
constexpr int Length = 12000;    // margins and the header and footer distances, either way
constexpr int Spacing = 100000;  // row and column spacings, either way
constexpr int Count = 1000;      // rows and columns; 0 or less counts as 5 × 5
constexpr int Copies = 999;
constexpr int CopiesEach = 99;         // cards of one row, one after the other; 0 or less prints one
constexpr int FitModes = FitModeCount; // fit modes 0 to 6
constexpr int FontSize = 512;          // points: the largest size the font dialog takes
// Card areas as fractions of the cell, either way: a cell is at least a tenth of a millimetre,
// so this much of one is already as far as the largest paper reaches.
constexpr int CardFraction = PaperSide;
} // namespace SettingsBounds

// Everything an output run needs besides the pictures. Lengths on paper are tenths of a
// millimetre. A plain value: copying it copies everything, nothing is shared with the source.
struct PrintSettings {
    QString systemDefaultPrinter;
    QString printerName;
    int orientation = 0; // 0 portrait, 1 landscape
    int paperWidth = 0;  // as held in portrait
    int paperHeight = 0;
    int copies = 0;
    int fitMode = 0; // 0..6 (FitMode)
    int marginTop = 0;
    int marginBottom = 0;
    int marginLeft = 0;
    int marginRight = 0;
    int headerOffset = 0; // header line from the top edge
    int footerOffset = 0; // footer line from the bottom edge
    FontSpec bodyFont;
    FontSpec headerFont;
    int headerAlign = 0; // 0 left, 1 centred, 2 right
    int footerAlign = 0;
    FontSpec footerFont;
    int rows = 0;
    int columns = 0;
    int rowSpacing = 0; // typed directly in tenths of a millimetre
    int columnSpacing = 0;
    CardRect photoArea;
    CardRect textArea;
    int captionAlign = 0; // 0 centred, 1 left, 2 right (not the header's numbering)
    int confirmed = 0;
    int toImageFiles = 0;
    int imageFormat = 0;  // 1 BMP, 2 JPEG, 3 GIF, 4 TIFF, 5 PNG
    int optimisation = 0; // 0 none, 1..5 = 50K..250K
    // The photo area's size on paper, in tenths of a millimetre: with both sides given, every
    // card is laid out at that size and the page takes as many cards as fit; with either 0, the
    // rows and columns make the grid.
    int photoWidth = 0;
    int photoHeight = 0;
    int cutMarks = 0;   // 1: marks where to cut at the edges of the cards printed
    int copiesEach = 0; // cards printed of each row, one after the other; 0 or fewer print one

    bool exactPhotoSize() const { return photoWidth > 0 && photoHeight > 0; }

    // These tell what the stored numbers mean; the record keeps the numbers, as job files and the
    // window store them.
    bool landscape() const { return orientation == 1; }
    FitMode fit() const { return fitModeOf(fitMode); }
    LineAlign captionAlignment() const
    {
        return captionAlign == 1 ? LineAlign::Left
            : captionAlign == 2  ? LineAlign::Right
                                 : LineAlign::Centred;
    }
    LineAlign headerAlignment() const { return alignmentOf(headerAlign); }
    LineAlign footerAlignment() const { return alignmentOf(footerAlign); }
    bool intoImageFiles() const { return toImageFiles != 0; }
    bool withCutMarks() const { return cutMarks != 0; }

    // Gives the values the settings window stores when it is confirmed untouched: the initial
    // values of the settings table (SettingsTable.cpp holds them). The card template is left
    // empty: it depends on the caption font and is laid out by its own rule.
    static PrintSettings windowDefaults();

    // Fonts too small to read (below 4 points) go back to their usual faces and sizes; the flags
    // stay. Done whenever the settings window is created.
    void repairFonts();

    bool operator==(const PrintSettings &) const = default;

private:
    static LineAlign alignmentOf(int headerOrFooter)
    {
        return headerOrFooter == 0 ? LineAlign::Left
            : headerOrFooter == 2  ? LineAlign::Right
                                   : LineAlign::Centred;
    }
};
