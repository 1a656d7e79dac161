#pragma once

#include "treadcode.h"

#include <QString>
#include <QStringList>

namespace Quorvel::Intake {

enum class TIntakeKind { MS, CHN, XPS, Unknown };

// "ms", "chn", "xps" or "unknown".
QString IntakeKindName(TIntakeKind kind);

// One form (or cut-off vial label) found on a page, with what its codes say.
// Values the form does not carry stay empty. Problems lists every code that
// was found but not read and every disagreement between the codes; a record
// without problems is one whose codes all agree.
struct TIntakeRecord {
    QString File;
    int Page = 0; // 1-based
    TIntakeKind Kind = TIntakeKind::Unknown;
    QString FirstName;
    QString Surname;
    QString Group;
    QString SampleName;
    QString Formula;
    QString FileStem;
    QString Abbreviation;   // the short citation of the PDF417 record
    QString DepartmentPage; // the QR code's text
    TReadCodes Codes;
    QStringList Problems;
};

} // namespace Quorvel::Intake
