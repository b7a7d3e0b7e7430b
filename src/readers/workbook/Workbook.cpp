#include "readers/workbook/Workbook.h"

#include "readers/workbook/CsvReader.h"
#include "readers/workbook/OdsReader.h"
#include "readers/workbook/XlsReader.h"
#include "readers/workbook/XlsxReader.h"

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

// Tells a workbook's kind and opens its reader, the one place that does: by the content, whatever
// the file is called, and the text formats, which have no mark, by their name. A new kind is a
// reader implementing SheetSource and a line here.
std::unique_ptr<SheetSource> sourceOf(const QString &path, QFile &file, QString *fault,
                                      std::function<bool()> goingOn)
{
    const QByteArray head = file.peek(8);
    // Its pictures' paths name it whole, wherever the program was started.
    const QString whole = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (head.startsWith("PK\x03\x04")) {
        file.close();
        const std::shared_ptr<ZipArchive> archive = ZipArchive::open(whole, fault);
        if (!archive)
            return nullptr;
        archive->setGoingOn(std::move(goingOn));
        if (archive->entry(QStringLiteral("content.xml"))
            && !archive->entry(QStringLiteral("xl/workbook.xml")))
            return OdsReader::open(archive, fault);
        return XlsxReader::open(archive, fault);
    }
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        file.close();
        return XlsReader::open(whole, fault);
    }
    if (isTextName(path))
        return CsvReader::open(file, QFileInfo(path).completeBaseName(), fault);
    *fault = Workbook::isWorkbookName(path) ? QStringLiteral("文件已损坏或不是表格文件")
                                            : QStringLiteral("不是表格文件（xlsx、ods、xls、csv）");
    return nullptr;
}

} // namespace

bool Workbook::isWorkbookName(const QString &path)
{
    static const QStringList suffixes{QStringLiteral("xlsx"), QStringLiteral("xlsm"), QStringLiteral("ods"),
                                      QStringLiteral("xls"),  QStringLiteral("csv"),  QStringLiteral("tsv")};
    return suffixes.contains(suffixOf(path));
}

QString Workbook::fileFilter()
{
    return QStringLiteral(
        "表格文件（*.xlsx *.xlsm *.ods *.xls *.csv *.tsv） (*.xlsx *.xlsm *.ods *.xls *.csv *.tsv)");
}

Workbook::Workbook(Workbook &&) noexcept = default;
Workbook::~Workbook() = default;

std::optional<Workbook> Workbook::open(const QString &path, QString *fault, std::function<bool()> goingOn)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.exists()) {
        *fault = QStringLiteral("文件不存在");
        return std::nullopt;
    }
    // Only a regular file is opened: a FIFO named .csv would never end.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        *fault = !info.isFile() ? QStringLiteral("不是普通文件") : file.errorString();
        return std::nullopt;
    }
    Workbook book;
    book.m_source = sourceOf(path, file, fault, std::move(goingOn));
    if (!book.m_source)
        return std::nullopt;
    const QList<SheetSource::Sheet> sheets = book.m_source->sheets();
    for (int i = 0; i < sheets.size(); ++i) {
        book.m_names << sheets.at(i).name;
        if (sheets.at(i).holdsCells)
            book.m_withCells << i;
    }
    return book;
}

std::optional<SheetGrid::Block> Workbook::read(int sheet, QString *fault) const
{
    if (sheet < 0 || sheet >= m_names.size()) {
        *fault = QStringLiteral("没有第 %1 张工作表").arg(sheet + 1);
        return std::nullopt;
    }
    return m_source->read(sheet, fault);
}
