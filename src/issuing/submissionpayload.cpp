/*
 * Builds the texts that a form prints or encodes. The date, stem, formula and transliteration
 * helpers are combined into the tagged MS record, and that record's text is then wrapped as the
 * PDF417 payload. The intake reads the same layout back and refuses deviations, so tags, their
 * order and the encoding must change on both sides together.
 */
#include "submissionpayload.h"

#include "windows1252.h"


namespace Quorvel::Issuing {

QString MonthDayText(const QDate &date)
{
    // Width 2 with "0" as fill gives "0305" for 5 March; an invalid date has month and day 0 and
    // gives "0000".
    return QStringLiteral("%1%2").arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString DeliveryDateText(const QDate &date)
{
    return QStringLiteral("%1.%2.%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString FormFileStem(const QString &group, const QDate &date, const QString &sampleName)
{
    // Group "AB", 20 August and sample "X1" give "AB_0820_X1". The year is not part of it, so the
    // same sample name on the same day of another year gives the same stem.
    return group + u'_' + MonthDayText(date) + u'_' + sampleName;
}

QString FormulaBarcodeText(const QString &formula)
{
    // Removes the plain space character only: "C6 H12 O6" becomes "C6H12O6", while tabs and
    // no-break spaces stay.
    QString result = formula;
    result.remove(u' ');
    return result;
}

QString Transliterate(const QString &text)
{
    QString result;
    // The extra 4 leaves room for a few letters that grow to two; more of them merely make the
    // string grow again.
    result.reserve(text.size() + 4);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x00E4: result += QStringLiteral("ae"); break;
        case 0x00F6: result += QStringLiteral("oe"); break;
        case 0x00FC: result += QStringLiteral("ue"); break;
        case 0x00DF: result += QStringLiteral("ss"); break;
        // Capital umlauts also pass through here unchanged.
        default: result += c;
        }
    }
    return result;
}

// Names are transliterated, while group and sample name go in as they are. "Jürgen" "Groß" with
// "AB" and "X1" gives "#05*Ju. Gross, AB, X1".
QString BuildMSRecordText(const TMSRecord &record)
{
    const QString stem = FormFileStem(record.Group, record.Date, record.SampleName);
    QString text;
    text += QStringLiteral("#01*") + Transliterate(record.FirstName);
    text += QStringLiteral("#02*") + Transliterate(record.Surname);
    text += QStringLiteral("#03*") + record.Group;
    text += QStringLiteral("#04*") + record.SampleName;
    // The short citation takes the first two characters of the transliterated
    // first name ("Xoey" gives "Xo"), as the department's records show it.
    text += QStringLiteral("#05*") + Transliterate(record.FirstName).left(2) + QStringLiteral(". ") +
            Transliterate(record.Surname) + QStringLiteral(", ") + record.Group + QStringLiteral(", ") +
            record.SampleName;
    text += QStringLiteral("#06*") + stem + u'_';
    // With an unknown formula the tag is left out altogether, not written empty.
    if (!record.UnknownFormula)
        text += QStringLiteral("#10*") + FormulaBarcodeText(record.Formula);
    return text;
}

QString BuildPDF417Payload(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // CR LF is added before encoding because it belongs to the encoded bytes: "A" becomes the
    // bytes 41 0D 0A and the payload "PDF417QQ0K".
    const QByteArray bytes = Windows1252::Encode(text + QStringLiteral("\r\n"));
    QByteArray base64 = bytes.toBase64();
    base64.replace("\r", "").replace("\n", "");
    return QStringLiteral("PDF417") + QString::fromLatin1(base64);
}

} // namespace Quorvel::Issuing
