#pragma once

#include <map>
#include <string>

// The character maps (ToUnicode) of the text layer: reading the maps Qt's PDF writer makes, and
// writing ours. Used by the rewrite alone (PdfTextLayerAndIntent.cpp); what a character of a map
// as written stands for is PdfTextLayer::readableText (PdfTextLayer.h).
namespace PdfTextLayer {

using Codes = std::map<int, std::u32string>; // a font's code → the characters it stands for

// The code of the box a font draws for a character it lacks (.notdef).
constexpr int BoxCode = 0;

// Reads the maps Qt writes: "beginbfchar" pairs and "beginbfrange" triples, a range's destination
// either a start that counts up or an array. Whatever else a map holds is passed over.
Codes parseCMap(const std::string &text);

// Replaces every code's characters by what they stand for in a text layer (readableText).
void makeReadable(Codes &codes);

// Writes a map of two-byte codes, each as "beginbfchar" pairs, a hundred to a block. The box and
// codes that stand for nothing are left out: a reader finds no text for them.
std::string writeCMap(const Codes &codes);

} // namespace PdfTextLayer
