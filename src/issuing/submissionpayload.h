#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace Quorvel::Issuing {

// Texts derived from a submission that the forms print and encode.

// "0820" for 20 August: month and day, two digits each.
QString MonthDayText(const QDate &date);
// "5.3.2024" for 5 March 2024: day, month, year without leading zeros.
QString DeliveryDateText(const QDate &date);
// Group code, "_", month-day text, "_", sample name.
QString FormFileStem(const QString &group, const QDate &date, const QString &sampleName);
// The formula with every space removed.
QString FormulaBarcodeText(const QString &formula);

// ä, ö, ü and ß spelled out as ae, oe, ue and ss; everything else unchanged.
QString Transliterate(const QString &text);

struct TMSRecord {
    QString FirstName;
    QString Surname;
    QString Group;
    QString SampleName;
    QDate Date;
    QString Formula;
    bool UnknownFormula = false;
};

// The tagged record of an MS submission carried by the PDF417 code.
QString BuildMSRecordText(const TMSRecord &record);
// "PDF417" + Base64 of the record in Windows-1252 with CR LF appended, on one line.
QString BuildPDF417Payload(const QString &text);

} // namespace Quorvel::Issuing
