#pragma once

#include "readers/workbook/ZipMember.h"

#include <QXmlStreamReader>

#include <memory>

// Reads one XML part of a workbook as a stream from its zip member: never held whole, no deeper
// than WorkbookLimits::XmlDepth, and without a document type (no workbook has one; its entities
// are how XML bombs grow).
class XmlPart {
public:
    XmlPart(const std::shared_ptr<ZipArchive> &archive, const QString &name);

    bool isMissing() const { return m_missing; } // the archive has no such part
    QString name() const { return m_name; }

    // Moves on to the next element start, element end or text; false at the end of the part or at
    // a fault (fault() then says what).
    bool next();
    QXmlStreamReader &xml() { return m_xml; }
    bool isStart(QLatin1StringView localName) const
    {
        return m_xml.isStartElement() && m_xml.name() == localName;
    }
    bool isEnd(QLatin1StringView localName) const
    {
        return m_xml.isEndElement() && m_xml.name() == localName;
    }
    QString attribute(QLatin1StringView localName) const;
    int depth() const { return m_depth; }
    QString fault() const { return m_fault; }
    // The fault of a part whose reading was stopped (ZipArchive::goesOn).
    static QString stoppedFault();

private:
    QString damaged() const;

    QString m_name;
    std::shared_ptr<ZipArchive> m_archive;
    std::unique_ptr<ZipMember> m_member;
    quint32 m_steps = 0; // since the reading last asked whether to go on
    QXmlStreamReader m_xml;
    int m_depth = 0;
    bool m_missing = false;
    QString m_fault;
};
