/*
 * Turns intake records into UTF-8 output in three forms: JSON, CSV and plain lines. Columns is the
 * common base of JSON and CSV, so a field added there appears in both, and in the CSV header too.
 * Problems are added separately by each form, and codes by JSON alone.
 */
#include "tintakewriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Quorvel::Intake {

QList<QPair<QString, QString>> TIntakeWriter::Columns(const TIntakeRecord &r)
{
    return {{QStringLiteral("file"), r.File},
            {QStringLiteral("page"), QString::number(r.Page)},
            {QStringLiteral("kind"), IntakeKindName(r.Kind)},
            {QStringLiteral("firstName"), r.FirstName},
            {QStringLiteral("surname"), r.Surname},
            {QStringLiteral("group"), r.Group},
            {QStringLiteral("sampleName"), r.SampleName},
            {QStringLiteral("formula"), r.Formula},
            {QStringLiteral("fileStem"), r.FileStem},
            {QStringLiteral("abbreviation"), r.Abbreviation},
            {QStringLiteral("departmentPage"), r.DepartmentPage}};
}

namespace {

QJsonObject jsonOf(const TIntakeRecord &record)
{
    QJsonObject object;
    // Columns gives text for every value, so the page is first inserted as a string; the insert
    // below replaces it under the same key with a number.
    for (const auto &[key, value] : TIntakeWriter::Columns(record))
        object.insert(key, value);
    object.insert(QStringLiteral("page"), record.Page);
    QJsonArray codes;
    // A code that was found but not read stays in the array with its format and an empty text, so
    // the reader of the JSON can still see that it was there.
    for (const TReadCode &code : record.Codes)
        codes.append(QJsonObject{{QStringLiteral("format"), code.Format},
                                 {QStringLiteral("text"), code.Readable ? code.Text : QString()}});
    object.insert(QStringLiteral("codes"), codes);
    object.insert(QStringLiteral("problems"), QJsonArray::fromStringList(record.Problems));
    return object;
}

} // namespace

QString TIntakeWriter::CsvField(const QString &text)
{
    // Only a comma, a quote or a line break forces quoting; inside the quotes each quote is
    // doubled, so a"b becomes "a""b".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QByteArray TIntakeWriter::Json(const QList<TIntakeRecord> &records)
{
    QJsonArray array;
    for (const TIntakeRecord &record : records)
        array.append(jsonOf(record));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QByteArray TIntakeWriter::Csv(const QList<TIntakeRecord> &records)
{
    QStringList header;
    // An empty record supplies the column names, so the header is written even when there are no
    // records. Problems go last here as in the rows below; the two places must stay in step.
    for (const auto &column : Columns(TIntakeRecord()))
        header << column.first;
    header << QStringLiteral("problems");
    QString out = header.join(u',') + QStringLiteral("\r\n");
    for (const TIntakeRecord &record : records) {
        QStringList fields;
        for (const auto &column : Columns(record))
            fields << CsvField(column.second);
        fields << CsvField(record.Problems.join(QStringLiteral("; ")));
        out += fields.join(u',') + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QByteArray TIntakeWriter::Text(const QList<TIntakeRecord> &records)
{
    QString out;
    for (const TIntakeRecord &r : records) {
        out += QStringLiteral("%1, page %2: %3 form %4")
                   .arg(r.File)
                   .arg(r.Page)
                   .arg(IntakeKindName(r.Kind),
                        r.FileStem.isEmpty() ? QStringLiteral("(vial label) of sample ") + r.SampleName : r.FileStem);
        // One name is enough for this part; it is left out only when both are empty.
        if (!r.FirstName.isEmpty() || !r.Surname.isEmpty())
            out += QStringLiteral(" of %1 %2").arg(r.FirstName, r.Surname);
        if (!r.Formula.isEmpty())
            out += QStringLiteral(", formula %1").arg(r.Formula);
        out += u'\n';
        // Problems follow on indented lines of their own, below the record they belong to.
        for (const QString &problem : r.Problems)
            out += QStringLiteral("  problem: %1\n").arg(problem);
    }
    return out.toUtf8();
}

} // namespace Quorvel::Intake
