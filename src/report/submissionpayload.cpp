/*
 * Turns the particulars of a sample submission into the strings a form needs: date texts, the file
 * stem and the machine-readable MS record. The record is first built as tagged plain text, then
 * wrapped for the PDF417 symbol by way of Windows-1252 bytes and Base64. The stem written into the
 * record comes from the same helper that names the form, so the two agree when group, date and
 * sample name agree.
 */
#include "submissionpayload.h"

#include <QHash>

namespace Quorvel::Report {

QString MonthDayText(const QDate &date)
{
    // Month and day are each padded to two digits, so 5 March gives 0305; the year is left out.
    return QStringLiteral("%1%2").arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString DeliveryDateText(const QDate &date)
{
    return QStringLiteral("%1.%2.%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString FormFileStem(const QString &group, const QDate &date, const QString &sampleName)
{
    // Group ABC, 5 March and sample X1 give ABC_0305_X1.
    return group + u'_' + MonthDayText(date) + u'_' + sampleName;
}

QString FormulaBarcodeText(const QString &formula)
{
    QString result = formula;
    result.remove(u' ');
    return result;
}

QString Transliterate(const QString &text)
{
    QString result;
    result.reserve(text.size() + 4);
    // Only the four lower-case letters below are spelt out; everything else is copied, so the
    // result can be longer than the input.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x00E4: result += QStringLiteral("ae"); break;
        case 0x00F6: result += QStringLiteral("oe"); break;
        case 0x00FC: result += QStringLiteral("ue"); break;
        case 0x00DF: result += QStringLiteral("ss"); break;
        default: result += c;
        }
    }
    return result;
}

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
    // An unknown formula drops the #10* field altogether instead of writing it empty.
    if (!record.UnknownFormula)
        text += QStringLiteral("#10*") + FormulaBarcodeText(record.Formula);
    return text;
}

QString BuildPDF417Payload(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // The line end is added before encoding and so becomes part of the Base64 data, while the
    // PDF417 prefix stays readable in front.
    const QByteArray bytes = ToWindows1252(text + QStringLiteral("\r\n"));
    QByteArray base64 = bytes.toBase64();
    base64.replace("\r", "").replace("\n", "");
    return QStringLiteral("PDF417") + QString::fromLatin1(base64);
}

QByteArray ToWindows1252(const QString &text)
{
    // The 0x80..0x9F block; the five undefined bytes pass through as their C1 controls.
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // The table is inverted once, on first use: index 0 holds U+20AC, so that character maps to
    // byte 0x80.
    static const QHash<char16_t, char> reverse = [] {
        QHash<char16_t, char> map;
        for (int i = 0; i < 32; ++i)
            map.insert(high[i], char(0x80 + i));
        return map;
    }();
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            result += char(c);
        } else if (const auto found = reverse.constFind(c); found != reverse.cend()) {
            result += found.value();
        } else {
            // A surrogate pair is one character, so its second half is skipped and a single
            // question mark results.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            result += '?';
        }
    }
    return result;
}

} // namespace Quorvel::Report
