#include "tformintake.h"

#include "tcodereaderprocess.h"
#include "tformdocument.h"
#include "trecordassembler.h"
#include "tviallabel.h"

namespace Quorvel::Intake {

TFormIntake::TFormIntake(TDepartmentPages pages)
    : pages_(std::move(pages)), reader_(std::make_shared<TCodeReaderProcess>())
{
}

std::optional<TIntakeRecord> TFormIntake::ReadPage(const QImage &page, const QString &pdfSubject,
                                                   const QString &pdfText) const
{
    return recordOf(reader_->Scan(page), pdfSubject, [&] { return pdfText; });
}

std::optional<TIntakeRecord> TFormIntake::recordOf(const TReadCodes &codes, const QString &pdfSubject,
                                                   const std::function<QString()> &pdfText) const
{
    if (codes.isEmpty())
        return TVialLabel::FromPageText(pdfText(), TRecordAssembler::KindOfSubject(pdfSubject));
    return TRecordAssembler(pages_).Assemble(codes, pdfSubject);
}

std::optional<TIntakeRecord> TFormIntake::readPage(const TFormDocument &document, int index, double pdfDpi) const
{
    const QImage image = document.PageImage(index, pdfDpi);
    if (image.isNull())
        throw TIntakeError(QStringLiteral("%1: page %2 cannot be read").arg(document.Path()).arg(index + 1).toStdString());
    // Only a page without codes needs its text, which takes Poppler some
    // ten milliseconds a page to extract.
    TReadCodes codes;
    try {
        codes = reader_->Scan(image);
    } catch (const TIntakeError &e) {
        throw TIntakeError(QStringLiteral("%1: page %2: %3").arg(document.Path()).arg(index + 1).arg(QString::fromStdString(e.what())).toStdString());
    }
    return recordOf(codes, document.Subject(), [&] { return document.PageText(index); });
}

TIntakeResult TFormIntake::ReadFile(const QString &path) const
{
    const TFormDocument document(path);
    TIntakeResult result;
    for (int index = 0; index < document.PageCount(); ++index) {
        // A PDF page is a clean drawing: its codes read at a coarse resolution,
        // in half the time. Only a page that gives no record without
        // problems there is drawn again, finer.
        std::optional<TIntakeRecord> record = readPage(document, index, TFormDocument::QuickPdfDpi);
        if (document.IsPdf() && (!record || !record->Problems.isEmpty()))
            record = readPage(document, index, TFormDocument::PdfDpi);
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
