// qpdf: smart pointers as std::shared_ptr throughout
#define POINTERHOLDER_TRANSITION 4

#include "PdfTextLayer.h"

#include <QIODevice>

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Both ends of the range belong to it, and all its characters map to the one ideograph.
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

// A page's glyphs in the order its content shows them: each glyph's font and code.
struct Glyph {
    // The default id when the font is not an indirect object; no entry in fontsSeen has that id,
    // so pairGlyphs gives up on such a page.
    QPDFObjGen font;
    int code;
};

// Decides which fonts are handled at all: the others are neither parsed, paired nor given a new
// map. A null font, as before the first Tf, counts as not two-byte.
bool twoByteCodes(QPDFObjectHandle font)
{
    return font.isDictionary() && font.getKey("/Encoding").isName()
        && font.getKey("/Encoding").getName() == "/Identity-H";
}

// Collects the glyphs shown by a page's text operators, following its font changes.
class GlyphCollector : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit GlyphCollector(QPDFObjectHandle fonts) : m_fonts(fonts) {}

    std::vector<Glyph> glyphs;
    std::map<QPDFObjGen, QPDFObjectHandle> fontsSeen;

    // In a content stream the operands come before their operator, so they are queued here until
    // the operator arrives and says what they mean.
    void handleObject(QPDFObjectHandle object) override
    {
        if (!object.isOperator()) {
            m_operands.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        // Tf takes a font name and then a size, so the name is the last operand but one. A name
        // the page's fonts don't have gives a null font.
        if (op == "Tf" && m_operands.size() >= 2 && m_operands[m_operands.size() - 2].isName()) {
            m_font = m_fonts.isDictionary() ? m_fonts.getKey(m_operands[m_operands.size() - 2].getName())
                                            : QPDFObjectHandle::newNull();
            // Only an indirect font has an object number, which is what identifies it across
            // pages.
            if (m_font.isIndirect())
                fontsSeen[m_font.getObjGen()] = m_font;
        } else if ((op == "Tj" || op == "'" || op == "\"") && !m_operands.empty()) {
            // The string is the last operand of all three operators; the double quote operator has
            // two spacing numbers before it.
            show(m_operands.back());
        } else if (op == "TJ" && !m_operands.empty() && m_operands.back().isArray()) {
            // The array mixes strings with spacing numbers, which show() passes over.
            for (QPDFObjectHandle item : m_operands.back().aitems())
                show(item);
        }
        // Cleared after operators that are ignored too, or their operands would be taken for those
        // of the next one.
        m_operands.clear();
    }
    void handleEOF() override {}

private:
    void show(QPDFObjectHandle text)
    {
        if (!text.isString())
            return;
        const std::string bytes = text.getStringValue();
        const QPDFObjGen font = m_font.isIndirect() ? m_font.getObjGen() : QPDFObjGen();
        // The high byte comes first: bytes 01 and 2A give 256 + 42 = 298. The casts keep bytes
        // from 80 up from turning negative where char is signed, and an odd last byte is dropped.
        if (twoByteCodes(m_font)) {
            for (size_t i = 0; i + 1 < bytes.size(); i += 2)
                glyphs.push_back({font, (static_cast<unsigned char>(bytes[i]) << 8)
                                            | static_cast<unsigned char>(bytes[i + 1])});
        } else {
            for (const char byte : bytes)
                glyphs.push_back({font, static_cast<unsigned char>(byte)});
        }
    }

    QPDFObjectHandle m_fonts;
    QPDFObjectHandle m_font = QPDFObjectHandle::newNull();
    std::vector<QPDFObjectHandle> m_operands;
};

// The characters of a page's lines, or none when they cannot be paired with its glyphs one by
// one in order: a right-to-left line shows its glyphs the other way round.
std::optional<std::u32string> pageCharacters(const QStringList &lines)
{
    // The lines are joined with nothing between them, since a line's end shows no glyph. One
    // right-to-left character gives up the whole page, because the pairing runs through it in a
    // single sequence.
    std::u32string characters;
    for (const QString &line : lines) {
        for (const char32_t c : line.toUcs4()) {
            const QChar::Direction d = QChar::direction(c);
            if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO
                || d == QChar::DirRLI)
                return std::nullopt;
            characters.push_back(c);
        }
    }
    return characters;
}

// --- ToUnicode maps ------------------------------------------------------------------------

std::u32string fromUtf16Hex(const std::string &hex)
{
    // Takes four digits a unit and drops an incomplete rest. Units are gathered before decoding so
    // that surrogate pairs join: D840DC0B becomes the single character U+2000B.
    std::u16string units;
    for (size_t i = 0; i + 4 <= hex.size(); i += 4)
        units.push_back(char16_t(std::stoul(hex.substr(i, 4), nullptr, 16)));
    const QString text = QString::fromUtf16(units.data(), qsizetype(units.size()));
    std::u32string result;
    for (const char32_t c : text.toUcs4())
        result.push_back(c);
    return result;
}

// The maps Qt writes: "beginbfchar" pairs and "beginbfrange" triples, a range's destination
// either a start that counts up or an array.
Codes parseCMap(const std::string &text)
{
    // Works in two passes: the text is first split into tokens, then the sections are read from
    // them. A hex string is kept as "<" and its digits, without blanks or the closing bracket, so
    // its first character tells it from other tokens.
    std::vector<std::string> tokens;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '%') {
            while (i < text.size() && text[i] != '\n' && text[i] != '\r')
                ++i;
        } else if (c == '<' && i + 1 < text.size() && text[i + 1] != '<') {
            const size_t end = text.find('>', i);
            // A hex string that is not closed ends the splitting; the tokens found so far are
            // still used.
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
            // At least one character is taken, because the first "<" of "<<" stops the scan at
            // once and the loop would otherwise stand still.
            tokens.push_back(text.substr(i, std::max<size_t>(1, end - i)));
            i = std::max(end, i + 1);
        }
    }
    // An empty string "<>" is the bare token "<" and does not count as hex, which also keeps
    // std::stoul from throwing on empty digits.
    const auto hex = [](const std::string &token) { return token.size() > 1 && token[0] == '<'; };
    const auto number = [](const std::string &token) { return int(std::stoul(token.substr(1), nullptr, 16)); };

    Codes codes;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "beginbfchar") {
            for (++i; i + 1 < tokens.size() && tokens[i] != "endbfchar"; i += 2)
                if (hex(tokens[i]) && hex(tokens[i + 1]))
                    codes[number(tokens[i])] = fromUtf16Hex(tokens[i + 1].substr(1));
        } else if (tokens[i] == "beginbfrange") {
            // The bound leaves room for a whole triple, so the destination token exists once the
            // two ends of the range have been read.
            for (++i; i + 2 < tokens.size() && tokens[i] != "endbfrange";) {
                if (!hex(tokens[i]) || !hex(tokens[i + 1])) {
                    // Moves by a single token, to find the next place where two hex strings follow
                    // each other.
                    ++i;
                    continue;
                }
                const int low = number(tokens[i]);
                const int high = number(tokens[i + 1]);
                i += 2;
                if (tokens[i] == "[") {
                    int code = low;
                    // Each element uses up a code, even one that is not hex, so later elements
                    // keep their places; those past the range's end are ignored.
                    for (++i; i < tokens.size() && tokens[i] != "]"; ++i, ++code)
                        if (hex(tokens[i]) && code <= high)
                            codes[code] = fromUtf16Hex(tokens[i].substr(1));
                    ++i;
                } else if (hex(tokens[i])) {
                    std::u32string start = fromUtf16Hex(tokens[i].substr(1));
                    // For <0003> <0005> <0041>, codes 3, 4 and 5 become A, B and C. Only the last
                    // character counts up, so a longer destination keeps its beginning. The limit
                    // stops a huge range after 65536 codes, and the test for empty protects
                    // back().
                    for (int code = low; code <= high && code - low < 0x10000 && !start.empty(); ++code) {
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
    // The reverse of fromUtf16Hex: a character above U+FFFF gives two units and so eight digits,
    // U+2000B becoming D840DC0B.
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
    // The code space declared here is two bytes wide, which is why this is used only for fonts
    // that pass twoByteCodes.
    std::string text = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Filtered into a list first, because each section has to state its number of entries before
    // they follow.
    std::vector<std::pair<int, std::u32string>> entries;
    for (const auto &[code, characters] : codes)
        if (!characters.empty() && characters != std::u32string(1, U'\0')) // .notdef reads as nothing
            entries.emplace_back(code, characters);
    char source[8];
    // The CMap format allows at most 100 entries in a section, so 250 entries are written as 100,
    // 100 and 50.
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

// For each font, each code: the texts its glyph was drawn for, counted.
using Votes = std::map<QPDFObjGen, std::map<int, std::map<std::u32string, int>>>;

// Pairs a page's glyphs with the characters drawn on it, in order. A glyph whose map as written
// matches the characters next in line stands for them (a ligature for several); any other glyph
// stands for the next character (one the shaper chose, which the writer could not map; a radical
// drawn as a radical). A page whose glyphs and characters do not come out even is left to the
// maps as written.
void pairGlyphs(const std::vector<Glyph> &glyphs, const std::u32string &characters,
                std::map<QPDFObjGen, Codes> &writerMaps, const std::map<QPDFObjGen, QPDFObjectHandle> &fonts,
                Votes &votes)
{
    // Held back until the whole page has been paired, so a page that turns out uneven casts no
    // votes at all.
    std::vector<std::pair<size_t, std::u32string>> pairs;
    size_t next = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const auto font = fonts.find(glyphs[i].font);
        // Gives up on a font that is unknown or not two-byte, and when glyphs are left after the
        // characters have run out.
        if (font == fonts.end() || !twoByteCodes(font->second) || next >= characters.size())
            return;
        const Codes &written = writerMaps[glyphs[i].font];
        const auto known = written.find(glyphs[i].code);
        // An empty mapping would match anywhere and use up no character, so it is treated as
        // unknown. With a glyph mapped to "ffi", the word "office" pairs 4 glyphs with 6
        // characters, next going 1, 4, 5, 6.
        if (known != written.end() && !known->second.empty()
            && characters.compare(next, known->second.size(), known->second) == 0) {
            pairs.emplace_back(i, known->second);
            next += known->second.size();
        } else {
            pairs.emplace_back(i, characters.substr(next, 1));
            ++next;
        }
    }
    // Characters left over mean that some glyph was paired wrongly, and nothing tells which one.
    if (next != characters.size())
        return;
    for (const auto &[i, text] : pairs)
        ++votes[glyphs[i].font][glyphs[i].code][text];
}

// --- Writing -------------------------------------------------------------------------------

class DevicePipeline : public Pipeline {
public:
    explicit DevicePipeline(QIODevice &device) : Pipeline("quillmere output", nullptr), m_device(device) {}
    void write(unsigned char const *data, size_t length) override
    {
        // A short or failed write is remembered, not thrown, so the writer runs on to its end and
        // the caller has to ask failed() afterwards.
        if (m_device.write(reinterpret_cast<const char *>(data), qint64(length)) != qint64(length))
            m_failed = true;
    }
    // The device belongs to the caller, so it is neither flushed nor closed here.
    void finish() override {}
    bool failed() const { return m_failed; }

private:
    QIODevice &m_device;
    bool m_failed = false;
};

} // namespace

namespace PdfTextLayer {

std::u32string readableText(char32_t c)
{
    // Tab, line feed and the other controls up to carriage return read as a space.
    if (c >= 0x09 && c <= 0x0D)
        return U" ";
    if (c >= 0xFB00 && c <= 0xFB06) { // the Latin ligatures: ﬃ is "ffi"
        std::u32string letters;
        for (const char32_t letter : QChar::decomposition(c).toUcs4())
            letters.push_back(letter);
        return letters;
    }
    // The first range that holds the character wins; a character in none of them stands for
    // itself.
    for (const Equivalent &e : equivalents)
        if (c >= e.first && c <= e.last)
            return std::u32string(1, e.ideograph);
    return std::u32string(1, c);
}

QString copyWithText(int fromDescriptor, const QList<QStringList> &linesPerPage, QIODevice &to)
{
    // The stream made from this descriptor is closed in the end, so it gets a duplicate and the
    // caller's own stays open.
    const int own = ::dup(fromDescriptor);
    FILE *from = own < 0 ? nullptr : ::fdopen(own, "rb");
    if (!from) {
        // A failed fdopen does not take the descriptor over, so it is still to be closed here.
        if (own >= 0)
            ::close(own);
        return QStringLiteral("无法读取刚写好的 PDF 文档");
    }
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // A duplicate shares its file position with the caller's descriptor, which may stand
        // anywhere in the document.
        std::rewind(from);
        // The last argument hands the stream over to qpdf, which closes it; it must not be closed
        // here as well.
        pdf.processFile("PDF", from, true);

        // Gathered over all pages before any map is written, because a font can be used on several
        // pages.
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
                // A font met on an earlier page already has its map, so each one is parsed once.
                // This has to come before pairGlyphs, which compares against these maps.
                if (!fonts.emplace(id, font).second || !twoByteCodes(font))
                    continue;
                Codes &codes = writerMaps[id];
                if (QPDFObjectHandle map = font.getKey("/ToUnicode"); map.isStream()) {
                    const std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
                    codes = parseCMap(std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize()));
                }
                // Changes the stored texts in place; a ligature's entry grows into its letters, so
                // one code can stand for several characters.
                for (auto &[code, characters] : codes) {
                    std::u32string readable;
                    for (const char32_t c : characters)
                        readable += PdfTextLayer::readableText(c);
                    characters = readable;
                }
            }
            const std::optional<std::u32string> characters =
                pageCharacters(linesPerPage.value(page++));
            if (characters)
                pairGlyphs(collector.glyphs, *characters, writerMaps, fonts, votes);
        }

        for (auto &[id, font] : fonts) {
            if (!twoByteCodes(font))
                continue;
            QPDFObjectHandle map = font.getKey("/ToUnicode");
            // Starts from the map as written, so codes that got no votes keep their text.
            Codes codes = writerMaps[id];
            for (const auto &[code, counted] : votes[id]) {
                // The text drawn most often wins: 3 votes against 1 settle it for the 3. On a tie
                // max_element keeps the first, which in the map's order is the one with the lower
                // characters. An entry exists only once a vote was cast, so there is always one to
                // find.
                const auto most = std::max_element(counted.begin(), counted.end(),
                                                   [](const auto &a, const auto &b) { return a.second < b.second; });
                codes[code] = most->first;
            }
            const std::string cmap = writeCMap(codes);
            // The new map is plain text, so the null filter and parameters remove those that
            // described the old data.
            if (map.isStream())
                map.replaceStreamData(cmap, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
            else
                font.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&pdf, cmap));
        }

        DevicePipeline out(to);
        // Has to come after the maps are replaced, since write() sends out the document as it
        // stands then.
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&out);
        writer.setStreamDataMode(qpdf_s_preserve); // pictures and pages go through as they are
        writer.write();
        if (out.failed())
            return QStringLiteral("写入失败");
    } catch (const std::exception &e) {
        return QStringLiteral("无法完成 PDF 文档（%1）").arg(QString::fromLocal8Bit(e.what()));
    }
    // An empty text tells the caller that the copy is complete.
    return QString();
}

} // namespace PdfTextLayer
