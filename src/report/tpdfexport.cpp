/*
 * Turns prepared pages into PDF bytes in two passes and writes them to a file. Qt first draws the
 * pages into memory, then PoDoFo loads those bytes, sets the document info, adds text fields if
 * they are wanted, and serialises the result. Both passes read the same report, so page i of the
 * drawn document is page i of the template, which addFields relies on. Nothing reaches the disk
 * until Render has returned.
 */
#include "tpdfexport.h"
#include "treportrenderer.h"
#include "wholefile.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <podofo/podofo.h>

namespace Quorvel::Report {

namespace {

constexpr double PointsPerMm = 72.0 / 25.4;

PoDoFo::PdfString utf8String(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return PoDoFo::PdfString(reinterpret_cast<const PoDoFo::pdf_utf8 *>(bytes.constData()));
}

QByteArray drawPages(const TReportTemplate &report, const TPdfProperties &properties)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and the writer, which both work on the buffer, before
        // the bytes are returned.
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setCreator(properties.Creator);
        writer.setTitle(properties.Title);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        QPainter painter;
        TReportRenderer::TOptions options;
        // With fillable fields on, editable texts are left out of the drawing; otherwise the same
        // text would stand both on the page and in the field above it.
        options.SkipEditableTexts = properties.InteractiveFields;
        for (qsizetype i = 0; i < report.Pages.size(); ++i) {
            const TReportPage &page = report.Pages[i];
            QPageLayout layout = page.Layout();
            // Zero margins let the painter address the whole sheet, the same frame in which
            // addFields computes its positions.
            layout.setMargins(QMarginsF(0, 0, 0, 0));
            layout.setMinimumMargins(QMarginsF(0, 0, 0, 0));
            writer.setPageLayout(layout);
            // Starting the painter opens the first page, so newPage is called only from the second
            // page on. The layout has to be set before either call to apply to the page being
            // opened.
            if (i == 0) {
                if (!painter.begin(&writer))
                    throw TPdfExportError("the PDF cannot be started");
            } else {
                writer.newPage();
            }
            TReportRenderer::RenderPage(painter, page, options);
        }
        painter.end();
    }
    return pdf;
}

// Puts a text field over each visible, named, editable text object. The others are skipped, and
// the unnamed ones among them would have no field name to be addressed by.
void addFields(PoDoFo::PdfMemDocument &document, const TReportTemplate &report)
{
    for (qsizetype i = 0; i < report.Pages.size(); ++i) {
        const TReportPage &page = report.Pages[i];
        PoDoFo::PdfPage *pdfPage = document.GetPage(int(i));
        const QRectF area = page.PrintableArea();
        for (const TReportObject &object : page.Objects) {
            if (!object.Editable || !object.Visible || object.Kind != TObjectKind::Text || object.Name.isEmpty())
                continue;
            const double left = (area.left() + object.Rect.left()) * PointsPerMm;
            // PDF counts upwards from the bottom of the sheet, the template downwards from the
            // printable area. On a sheet 297 mm high with the area starting at 10 mm, an object
            // ending at 30 mm has its lower edge at 297 - 10 - 30 = 257 mm, about 728.5 points.
            const double bottom = (page.Size.height() - area.top() - object.Rect.bottom()) * PointsPerMm;
            PoDoFo::PdfTextField field(pdfPage,
                                       PoDoFo::PdfRect(left, bottom, object.Rect.width() * PointsPerMm,
                                                       object.Rect.height() * PointsPerMm),
                                       &document);
            field.SetFieldName(PoDoFo::PdfString(object.Name.toUtf8().constData()));
            field.SetText(utf8String(object.Text));
            field.SetMultiLine(object.WordWrap);
            PoDoFo::PdfDictionary &dictionary = field.GetFieldObject()->GetDictionary();
            // Quadding: 0 left, 1 centred, 2 right
            if (object.Alignment & Qt::AlignHCenter)
                dictionary.AddKey(PoDoFo::PdfName("Q"), PoDoFo::PdfVariant(static_cast<PoDoFo::pdf_int64>(1)));
            else if (object.Alignment & Qt::AlignRight)
                dictionary.AddKey(PoDoFo::PdfName("Q"), PoDoFo::PdfVariant(static_cast<PoDoFo::pdf_int64>(2)));
            // Carries the fitted size into the field: a size of 8 gives "/Helv 8.0 Tf 0 g".
            field.GetFieldObject()->GetDictionary().AddKey(
                PoDoFo::PdfName("DA"),
                PoDoFo::PdfString(QByteArray("/Helv " + QByteArray::number(object.Font.Size, 'f', 1) + " Tf 0 g")
                                      .constData()));
        }
    }
    // Asks for the form without creating one, so a report that produced no field stays free of an
    // empty form.
    PoDoFo::PdfAcroForm *form = document.GetAcroForm(PoDoFo::ePdfDontCreateObject);
    if (!form)
        return;
    // Tells the viewer to build the look of the fields itself from their text and default
    // appearance.
    form->SetNeedAppearances(true);
    // The fields' default appearance names /Helv: the viewer's standard
    // Helvetica, declared in the form's resources.
    PoDoFo::PdfObject *font = document.GetObjects().CreateObject("Font");
    font->GetDictionary().AddKey(PoDoFo::PdfName("Subtype"), PoDoFo::PdfName("Type1"));
    font->GetDictionary().AddKey(PoDoFo::PdfName("BaseFont"), PoDoFo::PdfName("Helvetica"));
    font->GetDictionary().AddKey(PoDoFo::PdfName("Encoding"), PoDoFo::PdfName("WinAnsiEncoding"));
    PoDoFo::PdfDictionary fonts;
    fonts.AddKey(PoDoFo::PdfName("Helv"), font->Reference());
    PoDoFo::PdfDictionary resources;
    resources.AddKey(PoDoFo::PdfName("Font"), fonts);
    form->GetObject()->GetDictionary().AddKey(PoDoFo::PdfName("DR"), resources);
    form->GetObject()->GetDictionary().AddKey(PoDoFo::PdfName("DA"), PoDoFo::PdfString("/Helv 9 Tf 0 g"));
}

} // namespace

QByteArray TPdfExport::Render(const TReportTemplate &report, const TPdfProperties &properties)
{
    // Without a page the loop in drawPages would never start the painter, and there would be no
    // document to load.
    if (report.Pages.isEmpty())
        throw TPdfExportError("there is no page to export");
    const QByteArray drawn = drawPages(report, properties);
    // PoDoFo writes its diagnostics to standard output unless told not to.
    PoDoFo::PdfError::EnableDebug(false);
    PoDoFo::PdfError::EnableLogging(false);
    try {
        PoDoFo::PdfMemDocument document;
        document.LoadFromBuffer(drawn.constData(), long(drawn.size()));
        document.SetPdfVersion(PoDoFo::ePdfVersion_1_7);
        PoDoFo::PdfInfo *info = document.GetInfo();
        info->SetTitle(utf8String(properties.Title));
        info->SetAuthor(utf8String(properties.Author));
        info->SetSubject(utf8String(properties.Subject));
        info->SetCreator(utf8String(properties.Creator));
        if (properties.InteractiveFields)
            addFields(document, report);
        PoDoFo::PdfRefCountedBuffer buffer;
        PoDoFo::PdfOutputDevice device(&buffer);
        document.Write(&device);
        // Copies the bytes out, because the buffer is local and ends with this function.
        return QByteArray(buffer.GetBuffer(), qsizetype(device.GetLength()));
    } catch (const PoDoFo::PdfError &e) {
        // PoDoFo errors are rethrown as the export's own type, so callers of Write have one
        // exception class to handle for both passes and the file.
        throw TPdfExportError(std::string("PDF error: ") + PoDoFo::PdfError::ErrorName(e.GetError()));
    }
}

void TPdfExport::Write(const TReportTemplate &report, const TPdfProperties &properties, const QString &path)
{
    // Rendering completes before the file is touched, so a failure here leaves an existing file of
    // that name as it was.
    const QByteArray pdf = Render(report, properties);
    QString error;
    if (!WholeFile::Write(path, pdf, &error))
        throw TPdfExportError(error.toStdString());
}

} // namespace Quorvel::Report
