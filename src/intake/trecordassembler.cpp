/*
 * Turns the codes of one page into an intake record. A lone readable Code 128 that does not parse
 * as a form stem takes a short path and gives just a sample name. Otherwise unreadable codes are
 * reported first, then the kind is settled from the PDF subject and the QR text, because the
 * PDF417 checks depend on it. A PDF417 record that parses supplies the fields and the Code 128
 * texts are checked against it; without one, the fields come from the Code 128 texts.
 * Disagreements go to the record's Problems and do not stop the assembly.
 */
#include "trecordassembler.h"

#include "tcode128fields.h"
#include "tformstem.h"
#include "tpdf417record.h"

namespace Quorvel::Intake {

namespace {

const QLatin1String Code128("Code128");
const QLatin1String PDF417("PDF417");
const QLatin1String QRCode("QRCode");

// The kind's name in capitals, for the messages and for the subject comparison in KindOfSubject,
// which is case-sensitive.
QString upper(TIntakeKind kind)
{
    return IntakeKindName(kind).toUpper();
}

// The texts of the readable codes of one format.
QStringList textsOf(const TReadCodes &codes, QLatin1String format)
{
    // Keeps the order of the codes, so the first text taken by ReadKind and Assemble is that of
    // the first readable code in the list.
    QStringList texts;
    for (const TReadCode &code : codes)
        if (code.Readable && code.Format == format)
            texts << code.Text;
    return texts;
}

// Lets Assemble tell a PDF417 code that was found but not decoded, which is already among the
// problems, from one that is absent, so that one code does not give two messages.
bool hasUnreadable(const TReadCodes &codes, QLatin1String format)
{
    return std::any_of(codes.begin(), codes.end(),
                       [&](const TReadCode &code) { return !code.Readable && code.Format == format; });
}

void fillFromRecord(const TPDF417Record &record, TIntakeRecord &target)
{
    // The stem goes over without its closing "_": "AB_0820_X1_" becomes "AB_0820_X1". It is empty
    // when #06 lacks that "_".
    target.FirstName = record.FirstName;
    target.Surname = record.Surname;
    target.Group = record.Group;
    target.SampleName = record.SampleName;
    target.Abbreviation = record.Abbreviation;
    target.FileStem = record.FileStem();
    target.Formula = record.Formula;
}

// Two codes of one kind on a form must say the same.
void checkSame(const QStringList &texts, const QString &what, TIntakeRecord &target)
{
    // Works on a copy, so the caller still sees the repeats. The texts A, A, B leave A, B and give
    // one problem; A, A gives none, and neither does an empty list.
    QStringList distinct = texts;
    distinct.removeDuplicates();
    if (distinct.size() > 1)
        target.Problems << QStringLiteral("the %1 codes differ: %2").arg(what, distinct.join(QStringLiteral(", ")));
}

} // namespace

bool TRecordAssembler::IsVialLabel(const TReadCodes &codes)
{
    // The size test comes first and guards first() against an empty list. The stem test separates
    // the label from a page on which the form's stem code alone was found.
    return codes.size() == 1 && codes.first().Readable && codes.first().Format == Code128 &&
           !TFormStem::Parse(codes.first().Text);
}

TRecordAssembler::TRecordAssembler(TDepartmentPages pages) : pages_(std::move(pages)) {}

TIntakeKind TRecordAssembler::KindOfSubject(const QString &subject)
{
    // Compares the whole subject, so a different letter case or an added word gives Unknown.
    for (const TIntakeKind kind : {TIntakeKind::MS, TIntakeKind::CHN, TIntakeKind::XPS})
        if (subject == QStringLiteral("Quorvel %1 Form").arg(upper(kind)))
            return kind;
    return TIntakeKind::Unknown;
}

// Needs to run before Assemble looks at record.Kind. The subject outranks the QR page: a CHN page
// on an MS subject leaves the kind MS and adds a problem.
void TRecordAssembler::ReadKind(const QStringList &qrTexts, const QString &pdfSubject, TIntakeRecord &record) const
{
    checkSame(qrTexts, QStringLiteral("QR"), record);
    // value(0) gives an empty text when no QR code was read, which then counts as an unknown page
    // below.
    record.DepartmentPage = qrTexts.value(0);
    const TIntakeKind bySubject = KindOfSubject(pdfSubject);
    const TIntakeKind byPage = record.DepartmentPage.isEmpty() ? TIntakeKind::Unknown : pages_.KindOf(record.DepartmentPage);
    record.Kind = bySubject != TIntakeKind::Unknown ? bySubject : byPage;
    if (bySubject != TIntakeKind::Unknown && byPage != TIntakeKind::Unknown && bySubject != byPage)
        record.Problems << QStringLiteral("the QR code names the %1 department's page on a %2 form")
                               .arg(upper(byPage), upper(bySubject));
}

std::optional<TIntakeRecord> TRecordAssembler::Assemble(const TReadCodes &codes, const QString &pdfSubject) const
{
    if (codes.isEmpty())
        return std::nullopt;
    TIntakeRecord record;
    record.Codes = codes;
    // A label leaves here before the form checks, which would otherwise report codes that a label
    // does not carry. Its kind can come from the subject alone, as there is no QR code.
    if (IsVialLabel(codes)) {
        record.Kind = KindOfSubject(pdfSubject);
        record.SampleName = codes.first().Text;
        return record;
    }
    for (const TReadCode &code : codes)
        if (!code.Readable)
            record.Problems << QStringLiteral("a %1 code was found but cannot be read (%2)").arg(code.Format, code.Error);
    ReadKind(textsOf(codes, QRCode), pdfSubject, record);

    const QStringList payloads = textsOf(codes, PDF417);
    checkSame(payloads, QStringLiteral("PDF417"), record);
    // Stays empty both when there is no payload and when the payload is refused; in either case
    // the Code 128 texts supply the fields.
    std::optional<TPDF417Record> pdf417;
    if (!payloads.isEmpty()) {
        QString error;
        pdf417 = TPDF417Record::FromPayload(payloads.first(), &error);
        if (pdf417)
            record.Problems << pdf417->Contradictions();
        else
            record.Problems << QStringLiteral("PDF417 code: %1").arg(error);
        if (record.Kind == TIntakeKind::CHN || record.Kind == TIntakeKind::XPS)
            record.Problems << QStringLiteral("a PDF417 code on a %1 form").arg(upper(record.Kind));
    } else if (record.Kind == TIntakeKind::MS && !hasUnreadable(codes, PDF417)) {
        record.Problems << QStringLiteral("no PDF417 code was read on this MS form");
    }

    const QStringList linear = textsOf(codes, Code128);
    if (pdf417) {
        // The fields are filled before the check, which receives both the PDF417 record and the
        // record being built.
        fillFromRecord(*pdf417, record);
        TCode128Fields::CheckAgainstRecord(linear, *pdf417, record);
    } else {
        // Runs before the group test below, which reads the Group this call may have set. That
        // test is limited to an unknown kind because an MS form without a PDF417 code was reported
        // above.
        TCode128Fields::ReadByStem(linear, record);
        // Only the MS form prints the group code, and with it a PDF417 code.
        if (payloads.isEmpty() && record.Kind == TIntakeKind::Unknown && !hasUnreadable(codes, PDF417) &&
            !record.Group.isEmpty() && linear.contains(record.Group))
            record.Problems << QStringLiteral("no PDF417 code was read, though the group code marks an MS form");
    }
    return record;
}

} // namespace Quorvel::Intake
