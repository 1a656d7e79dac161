/*
 * Loads a whole file into memory, decides from its first bytes whether it is a PDF or a picture,
 * and then serves its pages by index. The constructor refuses unusable files by throwing;
 * afterwards the page methods answer a bad index with a null image or empty text. A PDF stays open
 * in pdf_, while a picture is decoded anew from bytes_ on each call.
 */
#include "tformdocument.h"

#include "wholefile.h"

#include <QBuffer>
#include <QImageReader>
#include <poppler-qt6.h>

namespace Quorvel::Intake {

namespace {

[[noreturn]] void refuse(const QString &path, const QString &why)
{
    throw TIntakeError(QStringLiteral("%1: %2").arg(path, why).toStdString());
}

// A reader over the bytes, positioned at the first page.
std::unique_ptr<QImageReader> imageReader(QBuffer &buffer)
{
    auto reader = std::make_unique<QImageReader>(&buffer);
    reader->setDecideFormatFromContent(true);
    // Applies the orientation stored in the picture, so a photo taken sideways comes out upright.
    reader->setAutoTransform(true);
    return reader;
}

} // namespace

TFormDocument::TFormDocument(const QString &path) : path_(path)
{
    QString error;
    if (!WholeFile::Read(path, MaxFileBytes, &bytes_, &error))
        refuse(path, error);
    if (bytes_.startsWith("%PDF-")) {
        pdf_ = Poppler::Document::loadFromData(bytes_);
        // A locked document does load, but its pages need a password.
        if (!pdf_ || pdf_->isLocked())
            refuse(path, QStringLiteral("cannot be read as PDF"));
        pdf_->setRenderHint(Poppler::Document::Antialiasing);
        pdf_->setRenderHint(Poppler::Document::TextAntialiasing);
        pageCount_ = pdf_->numPages();
    } else {
        QBuffer buffer(&bytes_);
        buffer.open(QIODevice::ReadOnly);
        const auto reader = imageReader(buffer);
        if (!reader->canRead())
            refuse(path, QStringLiteral("is neither a PDF nor a picture (PNG, JPEG, TIFF)"));
        // imageCount gives 0 for formats that cannot tell their count; such a picture has one
        // page.
        pageCount_ = qMax(reader->imageCount(), 1);
    }
    if (pageCount_ > MaxPages)
        refuse(path, QStringLiteral("has more than %1 pages").arg(MaxPages));
}

TFormDocument::~TFormDocument() = default;

QImage TFormDocument::PageImage(int index, double pdfDpi) const
{
    if (index < 0 || index >= pageCount_)
        return QImage();
    if (pdf_) {
        const std::unique_ptr<Poppler::Page> page(pdf_->page(index));
        return page ? page->renderToImage(pdfDpi, pdfDpi) : QImage();
    }
    // QBuffer needs a non-const array, which this const method cannot offer from bytes_. The copy
    // shares its data, so the file is not duplicated.
    QByteArray bytes = bytes_;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const auto reader = imageReader(buffer);
    // The first page is read without a jump, because formats with a single image refuse jumps.
    if (index > 0 && !reader->jumpToImage(index))
        return QImage();
    return reader->read();
}

QString TFormDocument::PageText(int index) const
{
    if (!pdf_ || index < 0 || index >= pageCount_)
        return QString();
    const std::unique_ptr<Poppler::Page> page(pdf_->page(index));
    // An empty rectangle stands for the whole page.
    return page ? page->text(QRectF()) : QString();
}

QString TFormDocument::Subject() const
{
    return pdf_ ? pdf_->info(QStringLiteral("Subject")) : QString();
}

} // namespace Quorvel::Intake
