/*
 * Converts the version history between XML and a list of entries, and picks the production entry
 * that an update check compares with. LoadFile and SaveFile add only the file access around
 * FromXml and ToXml, so a file on disk and fetched data are parsed by the same rules. Unknown
 * elements are skipped in reading, while a parse error rejects the whole document. Optional fields
 * without a value are left out in writing and get their defaults back when read.
 */
#include "tversionhistory.h"

#include "tprogramversion.h"
#include "wholefile.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Quorvel::Update {

namespace {

const QString RootElement = QStringLiteral("QuorvelVersionHistory");
const QString VersionElement = QStringLiteral("Version");
// Written as an attribute of the root element. FromXml does not look at it, so a different number
// alone does not make a history unreadable here.
constexpr int FormatVersion = 1;

// Lets callers pass a null pointer when they do not want the error text.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Like QXmlStreamWriter::writeTextElement, but a carriage return goes out as
// a character reference: written as it is, a reader turns it into a line feed
// (XML's end-of-line handling), and the saved history would not load alike.
void writeTextElement(QXmlStreamWriter &xml, const QString &name, const QString &text)
{
    xml.writeStartElement(name);
    qsizetype from = 0;
    // For "a\r\nb" this writes "a" and the reference, and the rest "\nb" follows after the loop.
    // Without any carriage return the loop is skipped and the whole text is written there.
    for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', from)) {
        xml.writeCharacters(text.mid(from, cr - from));
        xml.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    xml.writeCharacters(text.mid(from));
    xml.writeEndElement();
}

// Expects the reader on the start of a Version element and leaves it on the matching end. Each
// branch must consume its child element completely, or the loop would stop at the wrong end tag. A
// missing ReleaseType keeps the default, production, while an unknown text in it reads as alpha.
TVersionHistoryEntry readEntry(QXmlStreamReader &xml)
{
    TVersionHistoryEntry entry;
    while (xml.readNextStartElement()) {
        // This view points into the reader's own data and is good only until the reader moves on,
        // so the name is compared before the element's text is read.
        const QStringView name = xml.name();
        if (name == u"VersionText")
            entry.versionText = xml.readElementText().trimmed();
        else if (name == u"ReleaseType")
            entry.releaseType = TVersionHistoryEntry::ReleaseTypeFromText(xml.readElementText());
        else if (name == u"Date")
            entry.date = QDate::fromString(xml.readElementText().trimmed(), Qt::ISODate); // invalid: no date
        else if (name == u"Download")
            entry.download = xml.readElementText().trimmed();
        else if (name == u"SHA256")
            entry.sha256 = xml.readElementText().trimmed().toLower();
        else if (name == u"Notes")
            entry.notes = xml.readElementText();
        else
            xml.skipCurrentElement(); // written by a newer program
    }
    return entry;
}

} // namespace

std::optional<TVersionHistoryEntry> TVersionHistory::CurrentProduction() const
{
    std::optional<TVersionHistoryEntry> best;
    TProgramVersion bestVersion;
    for (const TVersionHistoryEntry &entry : entries_) {
        if (entry.releaseType != TReleaseType::Production)
            continue;
        const TProgramVersion version = TProgramVersion::FromText(entry.versionText);
        // Without this test an entry with unreadable version text could become the first
        // candidate.
        if (!version.IsValid())
            continue;
        // The first candidate is taken without a comparison, because bestVersion holds no real
        // version until then.
        if (!best || version.IsNewerThan(bestVersion)) {
            best = entry;
            bestVersion = version;
        }
    }
    return best;
}

std::optional<TVersionHistory> TVersionHistory::FromXml(const QByteArray &xmlText, QString *error)
{
    QXmlStreamReader xml(xmlText);
    // Empty or malformed data ends here with the reader's error. A well-formed document with
    // another root has no such error and gets the fixed text.
    if (!xml.readNextStartElement() || xml.name() != RootElement) {
        setError(error, xml.hasError() ? xml.errorString()
                                       : QStringLiteral("the document is not a Quorvel version history"));
        return std::nullopt;
    }
    TVersionHistory history;
    while (xml.readNextStartElement()) {
        if (xml.name() == VersionElement)
            history.entries_.append(readEntry(xml));
        else
            xml.skipCurrentElement();
    }
    // The loop above ends in the same way at the end of the root element and at a parse error;
    // only this test tells them apart. Entries read before the error are dropped, so a truncated
    // file is not taken for a shorter history.
    if (xml.hasError()) {
        setError(error, QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString()));
        return std::nullopt;
    }
    return history;
}

QByteArray TVersionHistory::ToXml() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(RootElement);
    xml.writeAttribute(QStringLiteral("format"), QString::number(FormatVersion));
    for (const TVersionHistoryEntry &entry : entries_) {
        // Version text and release type are written even when empty or default. Leaving out the
        // type would turn a beta entry into a production one on the next reading.
        xml.writeStartElement(VersionElement);
        writeTextElement(xml, QStringLiteral("VersionText"), entry.versionText);
        writeTextElement(xml, QStringLiteral("ReleaseType"), TVersionHistoryEntry::ReleaseTypeText(entry.releaseType));
        if (entry.date.isValid())
            writeTextElement(xml, QStringLiteral("Date"), entry.date.toString(Qt::ISODate));
        if (!entry.download.isEmpty())
            writeTextElement(xml, QStringLiteral("Download"), entry.download);
        if (!entry.sha256.isEmpty())
            writeTextElement(xml, QStringLiteral("SHA256"), entry.sha256);
        if (!entry.notes.isEmpty())
            writeTextElement(xml, QStringLiteral("Notes"), entry.notes);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

std::optional<TVersionHistory> TVersionHistory::LoadFile(const QString &path, QString *error)
{
    QByteArray xml;
    // The size bound is applied here, before parsing; FromXml itself accepts data of any length.
    if (!WholeFile::Read(path, MaxFileBytes, &xml, error))
        return std::nullopt;
    return FromXml(xml, error);
}

bool TVersionHistory::SaveFile(const QString &path, QString *error) const
{
    return WholeFile::Write(path, ToXml(), error);
}

} // namespace Quorvel::Update
