// Makes qpdf use std::shared_ptr for its smart pointers throughout.
#define POINTERHOLDER_TRANSITION 4

#include "output/files/FdDevice.h"
#include "output/files/OutputFile.h"
#include "output/print/PdfTextLayer.h"
#include "output/print/PdfTextLayerGlyphs.h"
#include "output/print/PdfTextLayerMaps.h"
#include "pictures/ColourProfile.h"

#include <QIODevice>
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace PdfTextLayer;

class DevicePipeline : public Pipeline {
public:
    explicit DevicePipeline(QIODevice &device)
        : Pipeline("quillmere output", nullptr)
        , m_device(device)
    {}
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
    QPDFObjectHandle profile = QPDFObjectHandle::newStream(&pdf,
                                                           std::string(icc.constData(), size_t(icc.size())));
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

// Writes the document held by the descriptor into `to`, with its maps rewritten and its output
// intent added. False when the document could not be read or rewritten whole; what `to` holds is
// then of no use.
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
                codes = parseCMap(
                    std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize()));
            }
            makeReadable(codes);
        }
        voteForLines(collector.glyphs, linesPerPage.value(page++), writerMaps, fonts, votes);
    }

    for (auto &[id, font] : fonts) {
        if (!twoByteCodes(font))
            continue;
        QPDFObjectHandle map = font.getKey("/ToUnicode");
        Codes codes = writerMaps[id];
        for (const auto &[code, counted] : votes[id]) {
            const auto most = std::max_element(counted.begin(), counted.end(),
                                               [](const auto &a, const auto &b) {
                                                   return a.second < b.second;
                                               });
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

QString copyWithTextAndIntent(int fromDescriptor, const QList<QList<DrawnLine>> &linesPerPage, QIODevice &to)
{
    // The document is rewritten into a file of its own first, so that a rewrite that fails
    // half-way leaves nothing of itself in `to`.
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
