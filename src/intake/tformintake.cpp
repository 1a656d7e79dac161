#include "tformintake.h"

#include "tcodescanner.h"
#include "tformdocument.h"
#include "trecordassembler.h"
#include "tviallabel.h"

namespace Quorvel::Intake {

TFormIntake::TFormIntake(TDepartmentPages pages) : pages_(std::move(pages)) {}

std::optional<TIntakeRecord> TFormIntake::ReadPage(const QImage &page, const QString &pdfSubject,
                                                   const QString &pdfText) const
{
    return recordOf(TCodeScanner::Scan(page), pdfSubject, [&] { return pdfText; });
}

std::optional<TIntakeRecord> TFormIntake::recordOf(const TReadCodes &codes, const QString &pdfSubject,
                                                   const std::function<QString()> &pdfText) const
{
    if (codes.isEmpty())
        return TVialLabel::FromPageText(pdfText(), TRecordAssembler::KindOfSubject(pdfSubject));
    return TRecordAssembler(pages_).Assemble(codes, pdfSubject);
}

TIntakeResult TFormIntake::ReadFile(const QString &path) const
{
    const TFormDocument document(path);
    const QString subject = document.Subject();
    TIntakeResult result;
    for (int index = 0; index < document.PageCount(); ++index) {
        const QImage image = document.PageImage(index);
        if (image.isNull())
            throw TIntakeError(QStringLiteral("%1: page %2 cannot be read").arg(path).arg(index + 1).toStdString());
        // Only a page without codes needs its text, which takes Poppler some
        // ten milliseconds a page to extract.
        std::optional<TIntakeRecord> record =
            recordOf(TCodeScanner::Scan(image), subject, [&] { return document.PageText(index); });
        if (!record) {
            result.PagesWithoutRecord << index + 1;
            continue;
        }
        record->File = path;
        record->Page = index + 1;
        result.Records << *record;
    }
    return result;
}

} // namespace Quorvel::Intake
