// qpdf: smart pointers as std::shared_ptr throughout
#define POINTERHOLDER_TRANSITION 4

#include "output/print/PdfTextLayer.h"

#include "output/files/FdDevice.h"
#include "output/files/OutputFile.h"
#include "pictures/ColourProfile.h"

#include <QIODevice>
#include <QGlyphRun>
#include <QTextLayout>

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Equivalent {
    char32_t first;
    char32_t last;
    char32_t ideograph;
};

// Unicode's EquivalentUnifiedIdeograph.txt, read when the program is built.
constexpr Equivalent equivalents[] = {
#include "EquivalentIdeographs.inc"
};

using Codes = std::map<int, std::u32string>; // a font's code → the characters it stands for

// The code of the box a font draws for a character it lacks (.notdef).
constexpr int BoxCode = 0;

// A glyph shown on a page: its font and code, and where its text matrix put it, in the page's
// drawing coordinates (the device dots the lines were drawn at, y downward).
struct Glyph {
    QPDFObjGen font;
    int code;
    double x;
    double y;
    bool runStart; // the first glyph of a text object: a drawn line starts with one
};

bool twoByteCodes(QPDFObjectHandle font)
{
    return font.isDictionary() && font.getKey("/Encoding").isName()
        && font.getKey("/Encoding").getName() == "/Identity-H";
}

// A text matrix [a b c d e f].
using Matrix = std::array<double, 6>;
constexpr Matrix identity{1, 0, 0, 1, 0, 0};

Matrix translated(double tx, double ty, const Matrix &m)
{
    return {m[0], m[1], m[2], m[3], tx * m[0] + ty * m[2] + m[4], tx * m[1] + ty * m[3] + m[5]};
}

// Collects the glyphs shown by a page's text operators, following its font changes and the
// text positions Qt writes (Tm, then Td before every glyph).
class GlyphCollector : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit GlyphCollector(QPDFObjectHandle fonts) : m_fonts(fonts) {}

    std::vector<Glyph> glyphs;
    std::map<QPDFObjGen, QPDFObjectHandle> fontsSeen;

    void handleObject(QPDFObjectHandle object) override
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
    void handleEOF() override {}

private:
    bool numbers(size_t count) const
    {
        if (m_operands.size() < count)
            return false;
        return std::all_of(m_operands.end() - long(count), m_operands.end(),
                           [](QPDFObjectHandle o) { return o.isNumber(); });
    }

    void show(QPDFObjectHandle text)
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

    QPDFObjectHandle m_fonts;
    QPDFObjectHandle m_font = QPDFObjectHandle::newNull();
    std::vector<QPDFObjectHandle> m_operands;
    Matrix m_line = identity;
    bool m_runStart = true;
};

// --- Which glyphs a line drew ------------------------------------------------------------------

// A text object that starts at a line's origin starts that line (a line whose leftmost text is
// right-to-left starts elsewhere on its baseline).
bool startsLine(const DrawnLine &line, const Glyph &glyph)
{
    return glyph.runStart && std::abs(glyph.x - line.origin.x()) < 0.05
        && std::abs(glyph.y - line.origin.y()) < 0.05;
}

// On the line's baseline, between its ends.
bool onLine(const DrawnLine &line, const Glyph &glyph)
{
    constexpr double slack = 1.0;
    return std::abs(glyph.y - line.origin.y()) < 0.5 && glyph.x > line.origin.x() - slack
        && glyph.x < line.origin.x() + line.width + slack;
}

// For each line, its glyphs in the order the page shows them. The page draws the lines in their
// order, so a glyph belongs to the line being drawn, or to a later one where it starts that line
// or cannot be the current line's. A glyph of no line is left out.
std::vector<std::vector<size_t>> glyphsPerLine(const std::vector<Glyph> &glyphs,
                                               const QList<DrawnLine> &lines)
{
    // The lines by the whole dot of their baselines, in drawing order.
    std::map<long long, std::vector<qsizetype>> byBaseline;
    for (qsizetype k = 0; k < lines.size(); ++k)
        byBaseline[std::llround(lines.at(k).origin.y())].push_back(k);
    // The first line after `current` near the glyph's baseline for which `test` holds.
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

// The line's characters from left to right as the page shows them: where Qt lays out each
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
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &p, const Placed &q) { return p.x < q.x; });
    std::u32string result;
    for (const Placed &p : placed)
        result.push_back(p.character);
    return result;
}

// For each font, each code: the texts its glyph was drawn for, counted.
using Votes = std::map<QPDFObjGen, std::map<int, std::map<std::u32string, int>>>;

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
        if (known != written.end() && !known->second.empty() && next + known->second.size() <= characters.size()) {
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

// --- ToUnicode maps ------------------------------------------------------------------------

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A code of a map: at most four hex digits, as our fonts' two-byte codes have.
std::optional<int> codeOf(const std::string &hex)
{
    if (hex.empty() || hex.size() > 4)
        return std::nullopt;
    int code = 0;
    for (const char c : hex)
        code = code * 16 + hexDigit(c);
    return code;
}

std::u32string fromUtf16Hex(const std::string &hex)
{
    std::u16string units;
    for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
        char16_t unit = 0;
        for (size_t k = i; k < i + 4; ++k)
            unit = char16_t(unit * 16 + hexDigit(hex[k]));
        units.push_back(unit);
    }
    const QString text = QString::fromUtf16(units.data(), qsizetype(units.size()));
    std::u32string result;
    for (const char32_t c : text.toUcs4())
        result.push_back(c);
    return result;
}

// The maps Qt writes: "beginbfchar" pairs and "beginbfrange" triples, a range's destination
// either a start that counts up or an array. Whatever else a map holds is passed over.
Codes parseCMap(const std::string &text)
{
    std::vector<std::string> tokens; // hex strings as "<" and their digits
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '%') {
            while (i < text.size() && text[i] != '\n' && text[i] != '\r')
                ++i;
        } else if (c == '<' && i + 1 < text.size() && text[i + 1] != '<') {
            const size_t end = text.find('>', i);
            if (end == std::string::npos)
                break;
            std::string hex;
            for (size_t k = i + 1; k < end; ++k)
                if (std::isxdigit(static_cast<unsigned char>(text[k])))
                    hex += text[k];
            tokens.push_back("<" + hex);
            i = end + 1;
        } else if (c == '[' || c == ']') {
            tokens.emplace_back(1, c);
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else {
            size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))
                   && text[end] != '<' && text[end] != '[' && text[end] != ']')
                ++end;
            tokens.push_back(text.substr(i, std::max<size_t>(1, end - i)));
            i = std::max(end, i + 1);
        }
    }
    const auto hex = [&](size_t i) { return i < tokens.size() && tokens[i].size() > 1 && tokens[i][0] == '<'; };
    const auto code = [&](size_t i) { return hex(i) ? codeOf(tokens[i].substr(1)) : std::nullopt; };

    Codes codes;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "beginbfchar") {
            for (++i; i + 1 < tokens.size() && tokens[i] != "endbfchar"; i += 2)
                if (const auto source = code(i); source && hex(i + 1))
                    codes[*source] = fromUtf16Hex(tokens[i + 1].substr(1));
        } else if (tokens[i] == "beginbfrange") {
            for (++i; i + 2 < tokens.size() && tokens[i] != "endbfrange";) {
                const auto low = code(i);
                const auto high = code(i + 1);
                if (!low || !high) {
                    ++i;
                    continue;
                }
                i += 2;
                if (tokens[i] == "[") {
                    int code = *low;
                    for (++i; i < tokens.size() && tokens[i] != "]"; ++i, ++code)
                        if (hex(i) && code <= *high)
                            codes[code] = fromUtf16Hex(tokens[i].substr(1));
                    ++i;
                } else if (hex(i)) {
                    std::u32string start = fromUtf16Hex(tokens[i].substr(1));
                    for (int code = *low; code <= *high && !start.empty(); ++code) {
                        codes[code] = start;
                        ++start.back();
                    }
                    ++i;
                } else {
                    ++i;
                }
            }
        }
    }
    return codes;
}

std::string utf16Hex(const std::u32string &characters)
{
    std::string hex;
    char unit[8];
    for (const char32_t c : characters) {
        const QString text = QString::fromUcs4(&c, 1);
        for (const QChar u : text) {
            std::snprintf(unit, sizeof unit, "%04X", unsigned(u.unicode()));
            hex += unit;
        }
    }
    return hex;
}

std::string writeCMap(const Codes &codes)
{
    std::string text = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<int, std::u32string>> entries;
    for (const auto &[code, characters] : codes)
        if (code != BoxCode && !characters.empty() && characters != std::u32string(1, U'\0'))
            entries.emplace_back(code, characters);
    char source[8];
    for (size_t start = 0; start < entries.size(); start += 100) {
        const size_t end = std::min(entries.size(), start + 100);
        text += std::to_string(end - start) + " beginbfchar\n";
        for (size_t k = start; k < end; ++k) {
            std::snprintf(source, sizeof source, "%04X", unsigned(entries[k].first));
            text += '<';
            text += source;
            text += "> <";
            text += utf16Hex(entries[k].second);
            text += ">\n";
        }
        text += "endbfchar\n";
    }
    text += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return text;
}

// --- Writing -------------------------------------------------------------------------------

class DevicePipeline : public Pipeline {
public:
    explicit DevicePipeline(QIODevice &device) : Pipeline("quillmere output", nullptr), m_device(device) {}
    void write(unsigned char const *data, size_t length) override
    {
        if (m_device.write(reinterpret_cast<const char *>(data), qint64(length)) != qint64(length))
            m_failed = true;
    }
    void finish() override {}
    bool failed() const { return m_failed; }

private:
    QIODevice &m_device;
    bool m_failed = false;
};

// The document's colours are sRGB, as everything we draw is (pictures are converted to sRGB when
// they are read): an output intent says so with the profile, so that the next program reads the
// numbers right, and a PDF/A or PDF/X check finds the intent it asks for.
void addSrgbIntent(QPDF &pdf)
{
    const QByteArray icc = ColourProfile::srgbProfile();
    if (icc.isEmpty())
        return;
    QPDFObjectHandle profile = QPDFObjectHandle::newStream(&pdf, std::string(icc.constData(), size_t(icc.size())));
    profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
    QPDFObjectHandle intent = QPDFObjectHandle::newDictionary();
    intent.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
    intent.replaceKey("/S", QPDFObjectHandle::newName("/GTS_PDFA1"));
    intent.replaceKey("/OutputConditionIdentifier", QPDFObjectHandle::newString("sRGB IEC61966-2.1"));
    intent.replaceKey("/RegistryName", QPDFObjectHandle::newString("http://www.color.org"));
    intent.replaceKey("/Info", QPDFObjectHandle::newString("sRGB IEC61966-2.1"));
    intent.replaceKey("/DestOutputProfile", profile);
    QPDFObjectHandle intents = QPDFObjectHandle::newArray();
    intents.appendItem(pdf.makeIndirectObject(intent));
    pdf.getRoot().replaceKey("/OutputIntents", intents);
}

// The document held by the descriptor with its maps rewritten, and its output intent added, into
// `to`. False when the
// document could not be read or rewritten whole; what `to` holds is then of no use.
bool rewrite(int fromDescriptor, const QList<QList<DrawnLine>> &linesPerPage, QIODevice &to)
{
    // A descriptor of its own for the stream, which closes it; the caller's stays open.
    const int duplicate = ::dup(fromDescriptor);
    FILE *from = duplicate < 0 ? nullptr : ::fdopen(duplicate, "rb");
    if (!from) {
        if (duplicate >= 0)
            ::close(duplicate);
        return false;
    }
    // qpdf closes the file with the document.
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    std::rewind(from);
    pdf.processFile("PDF", from, true);

    Votes votes;
    std::map<QPDFObjGen, QPDFObjectHandle> fonts;
    std::map<QPDFObjGen, Codes> writerMaps; // each font's map as written, made readable
    int page = 0;
    for (QPDFPageObjectHelper &helper : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle resources = helper.getAttribute("/Resources", false);
        GlyphCollector collector(resources.isDictionary() ? resources.getKey("/Font")
                                                          : QPDFObjectHandle::newNull());
        helper.parseContents(&collector);
        for (auto [id, font] : collector.fontsSeen) {
            if (!fonts.emplace(id, font).second || !twoByteCodes(font))
                continue;
            Codes &codes = writerMaps[id];
            if (QPDFObjectHandle map = font.getKey("/ToUnicode"); map.isStream()) {
                const std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
                codes = parseCMap(std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize()));
            }
            for (auto &[code, characters] : codes) {
                std::u32string readable;
                for (const char32_t c : characters)
                    readable += PdfTextLayer::readableText(c);
                characters = readable;
            }
        }

        const QList<DrawnLine> lines = linesPerPage.value(page++);
        const std::vector<std::vector<size_t>> perLine = glyphsPerLine(collector.glyphs, lines);
        for (qsizetype k = 0; k < lines.size(); ++k) {
            std::vector<const Glyph *> glyphs;
            for (const size_t i : perLine[size_t(k)])
                glyphs.push_back(&collector.glyphs[i]);
            std::u32string characters;
            for (const char32_t c : lines.at(k).text.toUcs4())
                characters.push_back(c);
            const bool reversed = rightToLeft(characters);
            if (reversed) {
                // The page shows such a line's runs in visual order, the glyphs of a right-to-left
                // run from its right end: paired from left to right on both sides.
                characters = leftToRight(lines.at(k).text);
                std::stable_sort(glyphs.begin(), glyphs.end(),
                                 [](const Glyph *a, const Glyph *b) { return a->x < b->x; });
            }
            pairLine(glyphs, characters, reversed, writerMaps, fonts, votes);
        }
    }

    for (auto &[id, font] : fonts) {
        if (!twoByteCodes(font))
            continue;
        QPDFObjectHandle map = font.getKey("/ToUnicode");
        Codes codes = writerMaps[id];
        for (const auto &[code, counted] : votes[id]) {
            const auto most = std::max_element(counted.begin(), counted.end(),
                                               [](const auto &a, const auto &b) { return a.second < b.second; });
            codes[code] = most->first;
        }
        const std::string cmap = writeCMap(codes);
        if (map.isStream())
            map.replaceStreamData(cmap, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        else
            font.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&pdf, cmap));
    }

    addSrgbIntent(pdf);

    DevicePipeline out(to);
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&out);
    writer.setStreamDataMode(qpdf_s_preserve); // pictures and pages go through as they are
    writer.write();
    return !out.failed();
}

// Copies everything the descriptor holds, from its start, into `to`. Empty when done, else why
// not.
QString copyAll(int fromDescriptor, QIODevice &to)
{
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fromDescriptor, chunk.data(), size_t(chunk.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return QStringLiteral("无法读取刚写好的 PDF 文档（%1）").arg(fileErrorText(errno));
        if (n == 0)
            return QString();
        if (to.write(chunk.constData(), n) != n)
            return QStringLiteral("写入失败");
        at += n;
    }
}

} // namespace

namespace PdfTextLayer {

std::u32string readableText(char32_t c)
{
    if (c >= 0x09 && c <= 0x0D)
        return U" ";
    const bool latinLigature = c >= 0xFB00 && c <= 0xFB06; // ﬃ is "ffi"
    const bool arabicForm = (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
    if (latinLigature || arabicForm) {
        std::u32string letters;
        for (const char32_t letter : QChar::decomposition(c).toUcs4())
            letters.push_back(letter);
        if (!letters.empty())
            return letters;
    }
    for (const Equivalent &e : equivalents)
        if (c >= e.first && c <= e.last)
            return std::u32string(1, e.ideograph);
    return std::u32string(1, c);
}

QString copyWithText(int fromDescriptor, const QList<QList<DrawnLine>> &linesPerPage, QIODevice &to)
{
    // Rewritten into a file of its own first, so that a rewrite that fails half-way leaves
    // nothing of itself in `to`.
    const std::unique_ptr<OutputFile> rewritten = OutputFile::scratch();
    bool done = false;
    if (rewritten->isOpen()) {
        try {
            done = rewrite(fromDescriptor, linesPerPage, rewritten->device()) && rewritten->flush();
        } catch (const std::exception &) {
            done = false;
        }
    }
    return copyAll(done ? rewritten->descriptor() : fromDescriptor, to);
}

} // namespace PdfTextLayer
