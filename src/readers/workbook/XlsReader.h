#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class SheetGrid;

// The old binary Excel format (.xls) through FreeXL: the sheets' names and their cells (text,
// numbers, dates as yyyy-MM-dd). FreeXL reads neither formulas' stored results nor merged cells:
// such cells come out as the library gives them (a formula's cell empty, a merged range's text in
// its first cell only).
class XlsReader {
public:
    static std::optional<XlsReader> open(const QString &path, QString *fault);
    ~XlsReader();
    XlsReader(XlsReader &&other) noexcept;
    XlsReader(const XlsReader &) = delete;
    XlsReader &operator=(const XlsReader &) = delete;
    XlsReader &operator=(XlsReader &&) = delete;

    QStringList sheetNames() const { return m_names; }
    QList<bool> sheetsHoldingCells() const;
    bool read(int sheet, SheetGrid &grid, QString *fault) const;

private:
    XlsReader() = default;
    const void *m_handle = nullptr;
    QStringList m_names;
};
