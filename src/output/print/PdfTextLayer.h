#pragma once

#include "render/PrinterSurface.h"

#include <QList>
#include <QString>

#include <string>

class QIODevice;

// The text of the PDFs we write, as people search and copy it. Qt's PDF writer tells a reader
// which character each glyph stands for by looking the glyph up in the font backwards and taking
// the lowest character that uses it. In the Noto CJK fonts one glyph serves an ideograph and its
// radical, so "小" reads back as the radical "⼩"; the space glyph reads as a tab; Arabic letters
// read as the presentation forms of their shapes; and glyphs the text shaper chose (digits in a
// line without Chinese) are found under no character and read as nothing.
//
// The document is therefore copied with each font's map (ToUnicode) made from what was drawn:
// the glyphs of every line are found on its page by where they stand, and paired with the line's
// characters (a ligature with the letters it joins), in drawing order; a line with right-to-left
// text in the order the page shows them, left to right. A glyph used for several characters
// stands for the one it was drawn for most often. Where a line's glyphs and characters do not
// come out even, its glyphs keep the writer's map, made readable: radicals read as the ideographs
// they stand for (Unicode's table of equivalent ideographs), the space as a space, a ligature or
// an Arabic presentation form as its letters. The box drawn for a character no font has stands
// for nothing: it serves every such character alike.
//
// The glyphs and their pairing with the lines are PdfTextLayerGlyphs, the maps PdfTextLayerMaps,
// the rewrite that puts them and the output intent into the document PdfTextLayerAndIntent.cpp.
namespace PdfTextLayer {

// Copies the PDF held by the descriptor (read from its start) into `to`, with the maps above and
// an sRGB output intent (the profile of ColourProfile::srgbProfile): every colour we draw is sRGB.
// `linesPerPage` holds, for each page in order, the lines drawn on it in drawing order. When the
// maps cannot be made (a document the rewrite does not understand), the document is copied as
// Qt wrote it: the text layer never costs the document. Empty when the copy was written, else
// why not, in Chinese.
QString copyWithTextAndIntent(int fromDescriptor, const QList<QList<DrawnLine>> &linesPerPage, QIODevice &to);

// Gives what a character of a map as written stands for in a text layer: the ideograph for a
// radical, a space for a tab or line break, the letters of a Latin ligature or an Arabic
// presentation form, the character itself otherwise.
std::u32string readableText(char32_t character);

} // namespace PdfTextLayer
