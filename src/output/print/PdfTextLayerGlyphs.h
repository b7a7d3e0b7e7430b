#pragma once

// Makes qpdf use std::shared_ptr for its smart pointers throughout, before any qpdf header is read.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif

#include "output/print/PdfTextLayerMaps.h"
#include "render/PrinterSurface.h"

#include <QList>
#include <qpdf/QPDFObjectHandle.hh>

#include <array>
#include <map>
#include <string>
#include <vector>

// The glyphs a page of the document shows, and which drawn line each belongs to: what the
// rewrite (PdfTextLayerAndIntent.cpp) makes each font's map from. The rules of the pairing are
// told in PdfTextLayer.h.
namespace PdfTextLayer {

// A glyph shown on a page: its font and code, and where its text matrix put it, in the page's
// drawing coordinates (the device dots the lines were drawn at, y downward).
struct Glyph {
    QPDFObjGen font;
    int code;
    double x;
    double y;
    bool runStart; // the first glyph of a text object: a drawn line starts with one
};

// Tells whether the font has two-byte codes (Identity-H), as Qt writes every font it embeds: the
// only fonts whose maps the rewrite makes.
bool twoByteCodes(QPDFObjectHandle font);

// Collects the glyphs shown by a page's text operators, following its font changes and the
// text positions Qt writes (Tm, then Td before every glyph).
class GlyphCollector : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit GlyphCollector(QPDFObjectHandle fonts)
        : m_fonts(fonts)
    {}

    std::vector<Glyph> glyphs;
    std::map<QPDFObjGen, QPDFObjectHandle> fontsSeen;

    void handleObject(QPDFObjectHandle object) override;
    void handleEOF() override {}

private:
    bool numbers(size_t count) const;
    void show(QPDFObjectHandle text);

    QPDFObjectHandle m_fonts;
    QPDFObjectHandle m_font = QPDFObjectHandle::newNull();
    std::vector<QPDFObjectHandle> m_operands;
    std::array<double, 6> m_line{1, 0, 0, 1, 0, 0}; // the text matrix [a b c d e f]
    bool m_runStart = true;
};

// For each font, each code: the texts its glyph was drawn for, counted.
using Votes = std::map<QPDFObjGen, std::map<int, std::map<std::u32string, int>>>;

// Finds the glyphs of each of a page's lines (in drawing order) among those the page shows
// (`onPage`), pairs them with the line's characters and counts into `votes` what each glyph was
// drawn for.
// `writerMaps` holds each font's map as written, made readable; `fonts` every font the document
// shows.
void voteForLines(const std::vector<Glyph> &onPage, const QList<DrawnLine> &lines,
                  std::map<QPDFObjGen, Codes> &writerMaps,
                  const std::map<QPDFObjGen, QPDFObjectHandle> &fonts, Votes &votes);

} // namespace PdfTextLayer
