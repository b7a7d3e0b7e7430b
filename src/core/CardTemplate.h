#pragma once

// One area of a card as fractions of the cell: left and width of the cell's width, top and height
// of its height. Not clamped: an area dragged partly out of the card lands where it was dropped.
struct CardRect {
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool operator==(const CardRect &) const = default;
};

// Where the picture and the caption go inside every cell.
struct CardTemplate {
    CardRect photoArea;
    CardRect textArea;

    bool operator==(const CardTemplate &) const = default;
};

// Gives the height of a caption strip of `captionLines` lines of `lineHeight`, plus a little air.
int captionHeight(int lineHeight, int captionLines);

// Gives the default card of a cell (sizes in whole units): the picture over the full width, above
// a full-width caption strip at the bottom of the cell.
CardTemplate defaultCardTemplate(int cellWidth, int cellHeight, int captionHeight);
