/*
 * Walks one XML member as a forward-only stream. The constructor settles whether the part exists,
 * fits its limits and opens; next() then moves the parser on, and the queries look at the token it
 * stopped on. The first fault stays in m_fault and ends the reading for good, so after a loop
 * fault() tells a failure from the part's end.
 */
#include "readers/workbook/XmlPart.h"

#include "readers/workbook/WorkbookLimits.h"

XmlPart::XmlPart(const std::shared_ptr<ZipArchive> &archive, const QString &name)
    : m_name(name)
    , m_archive(archive)
{
    // A missing part leaves fault() empty while next() gives false, so only isMissing() tells it
    // from an empty one.
    if (!archive->entry(name)) {
        m_missing = true;
        return;
    }
    m_member = ZipMember::open(archive, name, WorkbookLimits::XmlPartBytes, &m_fault);
    if (m_member && !archive->chargeXml(m_member->size())) {
        m_member.reset();
        m_fault = QStringLiteral("其中的 XML 内容解压后总共超过 %1 MB").arg(WorkbookLimits::XmlBytes >> 20);
    }
    if (m_member)
        m_xml.setDevice(m_member.get());
}

bool XmlPart::next()
{
    if (!m_member || !m_fault.isEmpty())
        return false;
    // Whether to go on is asked at a part's start and every few thousand steps: often enough that
    // a stop ends the reading at once, seldom enough to cost nothing.
    if (m_steps++ % 4096 == 0 && !m_archive->goesOn()) {
        m_fault = stoppedFault();
        return false;
    }
    while (!m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // Counted before returning: the root has depth 1 at its start and 0 at its end.
            if (++m_depth > WorkbookLimits::XmlDepth) {
                m_fault =
                    QStringLiteral("其中的 %1 嵌套超过 %2 层").arg(m_name).arg(WorkbookLimits::XmlDepth);
                return false;
            }
            return true;
        case QXmlStreamReader::EndElement:
            --m_depth;
            return true;
        case QXmlStreamReader::Characters:
            return true;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            m_fault = QStringLiteral("其中的 %1 带有文档类型定义，不是表格软件写的").arg(m_name);
            return false;
        case QXmlStreamReader::Invalid:
            // A failed read reaches the parser as broken or cut-off XML, so the member's damage is
            // asked first to name the real cause.
            m_fault = m_member->isDamaged()
                ? damaged()
                : QStringLiteral("其中的 %1 已损坏（%2）").arg(m_name, m_xml.errorString());
            return false;
        default:
            break;
        }
    }
    if (m_member->isDamaged())
        m_fault = damaged();
    else if (m_xml.hasError())
        m_fault = QStringLiteral("其中的 %1 已损坏（%2）").arg(m_name, m_xml.errorString());
    return false;
}

QString XmlPart::stoppedFault()
{
    return QStringLiteral("读取已停止");
}

QString XmlPart::damaged() const
{
    return QStringLiteral("其中的 %1 已损坏（校验和不符）").arg(m_name);
}

QString XmlPart::attribute(QLatin1StringView localName) const
{
    // Prefixes are ignored: "id" also matches r:id, and the first match wins. An absent attribute
    // gives a null string.
    for (const QXmlStreamAttribute &a : m_xml.attributes())
        if (a.name() == localName)
            return a.value().toString();
    return QString();
}
