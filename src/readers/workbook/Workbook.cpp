#include "readers/workbook/Workbook.h"

#include "readers/workbook/OdsReader.h"
#include "readers/workbook/WorkbookLimits.h"
#include "readers/workbook/XlsReader.h"
#include "readers/workbook/XlsxReader.h"
#include "core/TableText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString suffixOf(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

bool isTextName(const QString &path)
{
    const QString suffix = suffixOf(path);
    return suffix == QLatin1String("csv") || suffix == QLatin1String("tsv") || suffix == QLatin1String("txt");
}

} // namespace

bool Workbook::isWorkbookName(const QString &path)
{
    static const QStringList suffixes{QStringLiteral("xlsx"), QStringLiteral("xlsm"), QStringLiteral("ods"),
                                      QStringLiteral("xls"), QStringLiteral("csv"), QStringLiteral("tsv")};
    return suffixes.contains(suffixOf(path));
}

QString Workbook::fileFilter()
{
    return QStringLiteral("表格文件（*.xlsx *.xlsm *.ods *.xls *.csv *.tsv） (*.xlsx *.xlsm *.ods *.xls *.csv *.tsv)");
}

Workbook::Workbook(Workbook &&) noexcept = default;
Workbook::~Workbook() = default;

std::optional<Workbook> Workbook::open(const QString &path, QString *fault)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.exists()) {
        *fault = QStringLiteral("文件不存在");
        return std::nullopt;
    }
    // Only a regular file: a FIFO named .csv would never end.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        *fault = !info.isFile() ? QStringLiteral("不是普通文件") : file.errorString();
        return std::nullopt;
    }
    const QByteArray head = file.peek(8);
    Workbook book;
    if (head.startsWith("PK\x03\x04")) {
        file.close();
        // Its pictures' paths name it whole, wherever the program was started.
        std::shared_ptr<ZipArchive> archive = ZipArchive::open(QDir::cleanPath(info.absoluteFilePath()), fault);
        if (!archive)
            return std::nullopt;
        if (archive->entry(QStringLiteral("content.xml")) && !archive->entry(QStringLiteral("xl/workbook.xml")))
            book.m_source = OdsReader::open(archive, fault);
        else
            book.m_source = XlsxReader::open(archive, fault);
        if (!book.m_source)
            return std::nullopt;
    } else if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        file.close();
        book.m_source = XlsReader::open(path, fault);
        if (!book.m_source)
            return std::nullopt;
    } else if (isTextName(path)) {
        // Read to one byte past the bound, so that a larger file is refused, not cut.
        const QByteArray bytes = file.read(WorkbookLimits::TextFileBytes + 1);
        if (bytes.size() > WorkbookLimits::TextFileBytes) {
            *fault = QStringLiteral("文件超过 %1 MB").arg(WorkbookLimits::TextFileBytes >> 20);
            return std::nullopt;
        }
        const QString text = TableText::decodeBytes(bytes);
        // Every cell the reading makes ends at a separator or a line end: counted before any
        // cell is made, so that a line of millions of commas is refused, not laid out.
        qint64 ends = 0;
        for (const QChar c : text)
            ends += c == QLatin1Char(',') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ? 1 : 0;
        if (ends > WorkbookLimits::Cells) {
            *fault = QStringLiteral("超过 %1 个单元格").arg(WorkbookLimits::Cells);
            return std::nullopt;
        }
        book.m_text = TableText::parse(text);
        if (book.m_text.size() > WorkbookLimits::Rows + 1
            || qint64(book.m_text.size()) * book.m_text.first().size() > WorkbookLimits::Cells) {
            *fault = QStringLiteral("超过 %1 行或 %2 个单元格").arg(WorkbookLimits::Rows).arg(WorkbookLimits::Cells);
            return std::nullopt;
        }
        book.m_names << info.completeBaseName();
        book.m_withCells << 0;
    } else {
        *fault = isWorkbookName(path) ? QStringLiteral("文件已损坏或不是表格文件")
                                      : QStringLiteral("不是表格文件（xlsx、ods、xls、csv）");
        return std::nullopt;
    }
    if (book.m_source) {
        const QList<SheetSource::Sheet> sheets = book.m_source->sheets();
        for (int i = 0; i < sheets.size(); ++i) {
            book.m_names << sheets.at(i).name;
            if (sheets.at(i).holdsCells)
                book.m_withCells << i;
        }
    }
    return book;
}

std::optional<SheetGrid::Block> Workbook::read(int sheet, QString *fault) const
{
    if (sheet < 0 || sheet >= m_names.size()) {
        *fault = QStringLiteral("没有第 %1 张工作表").arg(sheet + 1);
        return std::nullopt;
    }
    if (!m_source) {
        SheetGrid::Block block;
        block.rows = m_text;
        return block;
    }
    return m_source->read(sheet, fault);
}
