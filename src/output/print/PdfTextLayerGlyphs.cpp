#include "output/print/PdfTextLayerGlyphs.h"

#include <QChar>
#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace PdfTextLayer {
namespace {

// A text matrix [a b c d e f].
using Matrix = std::array<double, 6>;
constexpr Matrix identity{1, 0, 0, 1, 0, 0};

Matrix translated(double tx, double ty, const Matrix &m)
{
    return {m[0], m[1], m[2], m[3], tx * m[0] + ty * m[2] + m[4], tx * m[1] + ty * m[3] + m[5]};
}

// --- Which glyphs a line drew ------------------------------------------------------------------

// Tells whether the glyph starts the line: a text object that starts at a line's origin starts
// that line (a line whose leftmost text is right-to-left starts elsewhere on its baseline).
bool startsLine(const DrawnLine &line, const Glyph &glyph)
{
    return glyph.runStart && std::abs(glyph.x - line.origin.x()) < 0.05
        && std::abs(glyph.y - line.origin.y()) < 0.05;
}

// Tells whether the glyph stands on the line's baseline, between its ends.
bool onLine(const DrawnLine &line, const Glyph &glyph)
{
    constexpr double slack = 1.0;
    return std::abs(glyph.y - line.origin.y()) < 0.5 && glyph.x > line.origin.x() - slack
        && glyph.x < line.origin.x() + line.width + slack;
}

// Finds for each line its glyphs in the order the page shows them. The page draws the lines in
// their order, so a glyph belongs to the line being drawn, or to a later one where it starts that
// line or cannot be the current line's. A glyph of no line is left out.
std::vector<std::vector<size_t>> glyphsPerLine(const std::vector<Glyph> &glyphs,
                                               const QList<DrawnLine> &lines)
{
    // The lines by the whole dot of their baselines, in drawing order.
    std::map<long long, std::vector<qsizetype>> byBaseline;
    for (qsizetype k = 0; k < lines.size(); ++k)
        byBaseline[std::llround(lines.at(k).origin.y())].push_back(k);
    // Finds the first line after `current` near the glyph's baseline for which `test` holds.
    const auto firstAfter = [&](qsizetype current, const Glyph &glyph, auto test) {
        qsizetype found = -1;
        const long long row = std::llround(glyph.y);
        for (long long r = row - 1; r <= row + 1; ++r) {
            const auto candidates = byBaseline.find(r);
            if (candidates == byBaseline.end())
                continue;
            for (auto k = std::upper_bound(candidates->second.begin(), candidates->second.end(), current);
                 k != candidates->second.end() && (found < 0 || *k < found); ++k)
                if (test(lines.at(*k), glyph)) {
                    found = *k;
                    break;
                }
        }
        return found;
    };

    std::vector<std::vector<size_t>> result(size_t(lines.size()));
    qsizetype current = -1;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph &glyph = glyphs[i];
        qsizetype line = glyph.runStart ? firstAfter(current, glyph, startsLine) : -1;
        if (line < 0 && current >= 0 && onLine(lines.at(current), glyph))
            line = current;
        if (line < 0)
            line = firstAfter(current, glyph, onLine);
        if (line < 0)
            continue;
        current = line;
        result[size_t(line)].push_back(i);
    }
    return result;
}

bool rightToLeft(const std::u32string &characters)
{
    return std::any_of(characters.begin(), characters.end(), [](char32_t c) {
        const QChar::Direction d = QChar::direction(c);
        return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN || d == QChar::DirRLE
            || d == QChar::DirRLO || d == QChar::DirRLI;
    });
}

// Gives the line's characters from left to right as the page shows them: where Qt lays out each
// one's glyph, by the same bidirectional rules the painter draws with (the line's direction
// taken from its first letter). The order does not depend on the font.
std::u32string leftToRight(const QString &line)
{
    QTextLayout layout(line);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();

    struct Placed {
        double x;
        char32_t character;
    };
    std::vector<Placed> placed;
    double x = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        char32_t c = line.at(i).unicode();
        qsizetype units = 1;
        if (line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(line.at(i), line.at(i + 1));
            units = 2;
        }
        bool first = true;
        for (const QGlyphRun &run : layout.glyphRuns(int(i), int(units)))
            for (const QPointF &at : run.positions()) {
                x = first ? at.x() : std::min(x, at.x());
                first = false;
            }
        placed.push_back({x, c}); // a character without a glyph stays beside the one before
        i += units - 1;
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &p, const Placed &q) { return p.x < q.x; });
    std::u32string result;
    for (const Placed &p : placed)
        result.push_back(p.character);
    return result;
}

// Pairs a line's glyphs with its characters, both in the order given. A glyph whose map as
// written matches the characters next in line stands for them (a ligature for several, which
// right to left the page shows in reverse); any other glyph stands for the next character (one
// the shaper chose, which the writer could not map; a radical drawn as a radical; the box). A
// line whose glyphs and characters do not come out even casts no vote.
void pairLine(const std::vector<const Glyph *> &glyphs, const std::u32string &characters,
              bool reversedLigatures, std::map<QPDFObjGen, Codes> &writerMaps,
              const std::map<QPDFObjGen, QPDFObjectHandle> &fonts, Votes &votes)
{
    std::vector<std::pair<const Glyph *, std::u32string>> pairs;
    size_t next = 0;
    for (const Glyph *glyph : glyphs) {
        const auto font = fonts.find(glyph->font);
        if (font == fonts.end() || !twoByteCodes(font->second) || next >= characters.size())
            return;
        const Codes &written = writerMaps[glyph->font];
        const auto known = written.find(glyph->code);
        std::u32string text = characters.substr(next, 1);
        if (known != written.end() && !known->second.empty()
            && next + known->second.size() <= characters.size()) {
            const std::u32string &letters = known->second;
            std::u32string shown = characters.substr(next, letters.size());
            if (shown != letters && reversedLigatures)
                std::reverse(shown.begin(), shown.end());
            if (shown == letters)
                text = letters;
        }
        next += text.size();
        pairs.emplace_back(glyph, text);
    }
    if (next != characters.size())
        return;
    for (const auto &[glyph, text] : pairs)
        if (glyph->code != BoxCode)
            ++votes[glyph->font][glyph->code][text];
}

} // namespace

bool twoByteCodes(QPDFObjectHandle font)
{
    return font.isDictionary() && font.getKey("/Encoding").isName()
        && font.getKey("/Encoding").getName() == "/Identity-H";
}

void GlyphCollector::handleObject(QPDFObjectHandle object)
{
    if (!object.isOperator()) {
        m_operands.push_back(object);
        return;
    }
    const std::string op = object.getOperatorValue();
    if (op == "BT") {
        m_line = identity;
        m_runStart = true;
    } else if (op == "Tf" && m_operands.size() >= 2 && m_operands[m_operands.size() - 2].isName()) {
        m_font = m_fonts.isDictionary() ? m_fonts.getKey(m_operands[m_operands.size() - 2].getName())
                                        : QPDFObjectHandle::newNull();
        if (m_font.isIndirect())
            fontsSeen[m_font.getObjGen()] = m_font;
    } else if (op == "Tm" && numbers(6)) {
        for (size_t k = 0; k < 6; ++k)
            m_line[k] = m_operands[m_operands.size() - 6 + k].getNumericValue();
    } else if ((op == "Td" || op == "TD") && numbers(2)) {
        m_line = translated(m_operands[m_operands.size() - 2].getNumericValue(),
                            m_operands.back().getNumericValue(), m_line);
    } else if ((op == "Tj" || op == "'" || op == "\"") && !m_operands.empty()) {
        show(m_operands.back());
    } else if (op == "TJ" && !m_operands.empty() && m_operands.back().isArray()) {
        for (QPDFObjectHandle item : m_operands.back().aitems())
            show(item);
    }
    m_operands.clear();
}

bool GlyphCollector::numbers(size_t count) const
{
    if (m_operands.size() < count)
        return false;
    return std::all_of(m_operands.end() - long(count), m_operands.end(),
                       [](QPDFObjectHandle o) { return o.isNumber(); });
}

void GlyphCollector::show(QPDFObjectHandle text)
{
    if (!text.isString())
        return;
    const std::string bytes = text.getStringValue();
    const QPDFObjGen font = m_font.isIndirect() ? m_font.getObjGen() : QPDFObjGen();
    const auto add = [&](int code) {
        glyphs.push_back({font, code, m_line[4], m_line[5], m_runStart});
        m_runStart = false;
    };
    if (twoByteCodes(m_font)) {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            add((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]));
    } else {
        for (const char byte : bytes)
            add(static_cast<unsigned char>(byte));
    }
}

void voteForLines(const std::vector<Glyph> &onPage, const QList<DrawnLine> &lines,
                  std::map<QPDFObjGen, Codes> &writerMaps,
                  const std::map<QPDFObjGen, QPDFObjectHandle> &fonts, Votes &votes)
{
    const std::vector<std::vector<size_t>> perLine = glyphsPerLine(onPage, lines);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        std::vector<const Glyph *> glyphs;
        for (const size_t i : perLine[size_t(k)])
            glyphs.push_back(&onPage[i]);
        std::u32string characters;
        for (const char32_t c : lines.at(k).text.toUcs4())
            characters.push_back(c);
        const bool reversed = rightToLeft(characters);
        if (reversed) {
            // The page shows such a line's runs in visual order, the glyphs of a right-to-left
            // run from its right end: they are paired from left to right on both sides.
            characters = leftToRight(lines.at(k).text);
            std::stable_sort(glyphs.begin(), glyphs.end(),
                             [](const Glyph *a, const Glyph *b) { return a->x < b->x; });
        }
        pairLine(glyphs, characters, reversed, writerMaps, fonts, votes);
    }
}

} // namespace PdfTextLayer
