#pragma once

#include "tintakerecord.h"

#include <QByteArray>
#include <QList>

namespace Quorvel::Intake {

// The records of quorvel-cli intake as JSON (an array of objects with the
// keys file, page, kind, firstName, surname, group, sampleName, formula,
// fileStem, abbreviation, departmentPage, codes and problems), as CSV (the
// same columns but codes, problems joined by "; ") or as lines to read.
class TIntakeWriter
{
public:
    static QByteArray Json(const QList<TIntakeRecord> &records);
    static QByteArray Csv(const QList<TIntakeRecord> &records);
    static QByteArray Text(const QList<TIntakeRecord> &records);
    // One CSV field, quoted where it has to be.
    static QString CsvField(const QString &text);
    // The column names and values that JSON and CSV share, in their order.
    static QList<QPair<QString, QString>> Columns(const TIntakeRecord &record);
};

} // namespace Quorvel::Intake
