#include "readers/workbook/XlsReader.h"

#include "readers/workbook/NumberFormat.h"
#include "readers/workbook/SheetGrid.h"
#include "readers/workbook/WorkbookLimits.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

namespace {

// An Office Open XML workbook saved with a password is a compound file holding the encrypted
// package under this name (UTF-16), where a .xls file holds its "Workbook".
bool holdsEncryptedPackage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray name = QByteArray::fromRawData("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    QByteArray tail;
    while (!file.atEnd() && file.pos() < WorkbookLimits::XlsFileBytes) {
        const QByteArray chunk = tail + file.read(1 << 20);
        if (chunk.contains(name))
            return true;
        tail = chunk.right(name.size());
    }
    return false;
}

} // namespace

std::unique_ptr<XlsReader> XlsReader::open(const QString &path, QString *fault)
{
    if (QFileInfo(path).size() > WorkbookLimits::XlsFileBytes) {
        *fault = QStringLiteral("文件超过 %1 MB").arg(WorkbookLimits::XlsFileBytes >> 20);
        return nullptr;
    }
    std::unique_ptr<XlsReader> reader(new XlsReader);
    const int opened = freexl_open(QFile::encodeName(path).constData(), &reader->m_handle);
    if (opened != FREEXL_OK) {
        if (reader->m_handle)
            freexl_close(reader->m_handle);
        reader->m_handle = nullptr;
        *fault = opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND && holdsEncryptedPackage(path)
            ? QStringLiteral("文件设有密码")
            : opened == FREEXL_INSUFFICIENT_MEMORY ? QStringLiteral("工作表太大，内存不够")
                                                   : QStringLiteral("文件已损坏或不是表格文件");
        return nullptr;
    }
    unsigned int info = 0;
    if (freexl_get_info(reader->m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED) {
        *fault = QStringLiteral("文件设有密码");
        return nullptr;
    }
    unsigned int sheets = 0;
    freexl_get_info(reader->m_handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    if (sheets == 0) {
        // A .xls file saved with a password has its sheets encrypted, which FreeXL cannot tell
        // from a damaged one.
        *fault = QStringLiteral("文件已损坏，或设有密码");
        return nullptr;
    }
    if (sheets > unsigned(WorkbookLimits::Sheets)) {
        *fault = QStringLiteral("工作表超过 %1 张").arg(WorkbookLimits::Sheets);
        return nullptr;
    }
    for (unsigned short s = 0; s < sheets; ++s) {
        const char *name = nullptr;
        freexl_get_worksheet_name(reader->m_handle, s, &name);
        reader->m_sheets.append({QString::fromUtf8(name ? name : ""), false});
    }
    for (int s = 0; s < reader->m_sheets.size(); ++s)
        reader->m_sheets[s].holdsCells = reader->holdsCells(s);
    return reader;
}

XlsReader::~XlsReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

bool XlsReader::holdsCells(int sheet) const
{
    unsigned int rows = 0;
    unsigned short columns = 0;
    bool any = false;
    if (freexl_select_active_worksheet(m_handle, (unsigned short)sheet) == FREEXL_OK
        && freexl_worksheet_dimensions(m_handle, &rows, &columns) == FREEXL_OK) {
        for (unsigned int r = 0; r < rows && !any; ++r)
            for (unsigned short c = 0; c < columns && !any; ++c) {
                FreeXL_CellValue cell;
                any = freexl_get_cell_value(m_handle, r, c, &cell) == FREEXL_OK
                    && cell.type != FREEXL_CELL_NULL;
            }
    }
    return any;
}

std::optional<SheetGrid::Block> XlsReader::read(int sheet, QString *fault) const
{
    SheetGrid grid;
    if (!readCells(sheet, grid, fault))
        return std::nullopt;
    return grid.block();
}

bool XlsReader::readCells(int sheet, SheetGrid &grid, QString *fault) const
{
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(m_handle, (unsigned short)sheet) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
        *fault = QStringLiteral("文件已损坏");
        return false;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(m_handle, r, c, &cell) != FREEXL_OK)
                continue;
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = CellText::number(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(cell.value.text_value);
                break;
            case FREEXL_CELL_DATETIME: // "yyyy-MM-dd HH:mm:ss" cut to minutes, as other formats show it
                text = QString::fromUtf8(cell.value.text_value).left(16);
                break;
            default:
                break;
            }
            if (!grid.setCell(int(std::min<unsigned>(r, WorkbookLimits::Rows)), c, text)) {
                *fault = grid.fault();
                return false;
            }
        }
    }
    return true;
}
