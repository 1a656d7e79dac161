/*
 * Matches the texts of the Code 128 codes with the fields of a form and writes disagreements to
 * the target's problems instead of failing. With a PDF417 record the codes are only checked
 * against it; without one the file-name code supplies group and sample name, and the other codes
 * are used up against these until at most the formula should remain.
 */
#include "tcode128fields.h"

#include "tformstem.h"

namespace Quorvel::Intake {

namespace {

// Removes one code equal to `text`; false when there is none.
bool take(QStringList &codes, const QString &text)
{
    const qsizetype at = codes.indexOf(text);
    if (at < 0)
        return false;
    codes.removeAt(at);
    return true;
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

struct TExpected {
    QString Text;
    QString What;
};

} // namespace

void TCode128Fields::CheckAgainstRecord(const QStringList &codes, const TPDF417Record &record, TIntakeRecord &target)
{
    // The stem is listed twice because each code read uses up one entry: a single stem code leaves
    // one reported as missing, and a third is reported as agreeing with no field.
    QList<TExpected> expected{{record.Group, QStringLiteral("the group code")},
                              {record.SampleName, QStringLiteral("the sample name")},
                              {record.FileStem(), QStringLiteral("the form file stem")},
                              {record.FileStem(), QStringLiteral("the form file stem")}};
    if (record.HasFormula)
        expected << TExpected{record.Formula, QStringLiteral("the formula")};
    for (const QString &code : codes) {
        const auto match = std::find_if(expected.begin(), expected.end(),
                                        [&](const TExpected &e) { return e.Text == code; });
        if (match != expected.end())
            expected.erase(match);
        else
            target.Problems << QStringLiteral("Code 128 %1 agrees with no field of the PDF417 record").arg(quoted(code));
    }
    for (const TExpected &missing : expected)
        target.Problems << QStringLiteral("no Code 128 code with %1 %2 of the PDF417 record was read")
                               .arg(missing.What, quoted(missing.Text));
}

void TCode128Fields::ReadByStem(const QStringList &codes, TIntakeRecord &target)
{
    QStringList rest;
    QStringList stems;
    for (const QString &code : codes)
        (TFormStem::Parse(code) ? stems : rest) << code;
    if (stems.isEmpty()) {
        target.Problems << QStringLiteral("no file-name code was read");
        for (const QString &code : rest)
            target.Problems << QStringLiteral("Code 128 %1 cannot be assigned without the file-name code").arg(quoted(code));
        return;
    }
    QStringList distinct = stems;
    distinct.removeDuplicates();
    // With differing stems none can be preferred, so no field of the target is filled.
    if (distinct.size() > 1) {
        target.Problems << QStringLiteral("the file-name codes differ: %1").arg(distinct.join(QStringLiteral(", ")));
        return;
    }
    if (stems.size() < 2)
        target.Problems << QStringLiteral("only one of the two file-name codes was read");
    // Parse has accepted this text above, so the result can be dereferenced.
    const TFormStem stem = *TFormStem::Parse(stems.first());
    target.FileStem = stems.first();
    target.Group = stem.Group;
    target.SampleName = stem.SampleName;

    if (!take(rest, stem.SampleName))
        target.Problems << QStringLiteral("no sample-name code with %1 of the file-name code was read").arg(quoted(stem.SampleName));
    // A group code is used up on every kind, so that it is not mistaken for the formula, but its
    // absence is a problem only on MS forms.
    const bool groupTaken = take(rest, stem.Group);
    if (target.Kind == TIntakeKind::MS && !groupTaken)
        target.Problems << QStringLiteral("no group code with %1 of the file-name code was read").arg(quoted(stem.Group));

    // The formula is the one code left on forms that print one.
    const int formulas = target.Kind == TIntakeKind::XPS ? 0 : 1;
    // On MS forms the formula is optional, so a missing one is reported for CHN only.
    if (target.Kind == TIntakeKind::CHN && rest.isEmpty())
        target.Problems << QStringLiteral("no formula code was read");
    // With two codes left neither can be told to be the formula: it stays unset and both are
    // reported below.
    if (formulas == 1 && rest.size() == 1)
        target.Formula = rest.takeFirst();
    for (const QString &code : rest)
        target.Problems << QStringLiteral("Code 128 %1 belongs to no field of the form").arg(quoted(code));
}

} // namespace Quorvel::Intake
