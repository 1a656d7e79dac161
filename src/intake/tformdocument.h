#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <stdexcept>

namespace Poppler {
class Document;
}

namespace Quorvel::Intake {

class TIntakeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A file handed in at the department: a mailed PDF (pages rendered by
// Poppler, with its document info and text) or a scan as PNG, JPEG or TIFF
// (every page of a multi-page TIFF). The kind is taken from the content, not
// from the file name.
class TFormDocument
{
public:
    static constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;
    static constexpr int MaxPages = 500;
    // PDF pages are rendered at this resolution for showing them and for
    // reading their codes when the quick resolution did not do.
    static constexpr double PdfDpi = 200.0;
    static constexpr double QuickPdfDpi = 150.0;

    // Throws TIntakeError when the file cannot be read as PDF or picture.
    explicit TFormDocument(const QString &path);
    ~TFormDocument();

    const QString &Path() const { return path_; }
    bool IsPdf() const { return pdf_ != nullptr; }
    int PageCount() const { return pageCount_; }
    // The page as an image, a PDF's rendered at `pdfDpi`; a null image when
    // the page cannot be decoded.
    QImage PageImage(int index, double pdfDpi = PdfDpi) const;
    // The PDF's text of the page; empty for scans.
    QString PageText(int index) const;
    // The PDF's document subject; empty for scans.
    QString Subject() const;

private:
    QString path_;
    QByteArray bytes_;
    std::unique_ptr<Poppler::Document> pdf_;
    int pageCount_ = 0;
};

} // namespace Quorvel::Intake
