/*
 * Fills a loaded template by object name and turns a copy of it into the pages that get exported.
 * LoadTemplate comes first, the setters then change the template, and Prepare copies it and fits
 * the fonts in the copy. A setter that runs after Prepare reaches the exported pages only through
 * another Prepare, which ExportFormPdf does by itself and ExportPdf does only when nothing is
 * prepared.
 */
#include "tformreport.h"
#include "privatefolder.h"
#include "treportrenderer.h"
#include "ttemplateloader.h"

#include <QFileInfo>

namespace Quorvel::Report {

bool TFormReport::LoadTemplate(const QString &path)
{
    // Everything from the former template goes before the file is tested, so a failed load leaves
    // an empty, unprepared report and not the old form.
    template_ = TReportTemplate();
    preparedReport_ = TReportTemplate();
    prepared_ = false;
    loadError_.clear();
    ExportedPdfPath.clear();
    if (!QFileInfo(path).isFile()) {
        loadError_ = path + QStringLiteral(": no such file");
        return false;
    }
    auto loaded = TTemplateLoader::LoadFile(path, &loadError_);
    if (!loaded)
        return false;
    template_ = std::move(*loaded);
    return true;
}

// A name that is not found or belongs to another kind is skipped silently, so callers need not
// know which objects a template has.
template <typename Act>
void TFormReport::act(const QString &name, TObjectKind kind, Act action)
{
    TReportObject *object = template_.Find(name);
    if (object && object->Kind == kind)
        action(*object);
}

void TFormReport::SetReportText(const QString &name, const QString &text)
{
    act(name, TObjectKind::Text, [&](TReportObject &o) { o.Text = text; });
}

void TFormReport::SetReportBarcode(const QString &name, const QString &text)
{
    act(name, TObjectKind::Barcode, [&](TReportObject &o) { o.SetBarcodeText(text); });
}

void TFormReport::ShowReportPicture(const QString &name, bool visible)
{
    act(name, TObjectKind::Picture, [&](TReportObject &o) { o.Visible = visible; });
}

void TFormReport::SetReportPicture(const QString &name, const QImage &image)
{
    act(name, TObjectKind::Picture, [&](TReportObject &o) {
        // The three picture sources exclude each other: setting an image drops the drawing and the
        // symbol, and SetReportPictureSymbol likewise drops the other two.
        o.Image = image;
        o.Svg.clear();
        o.Symbol.reset();
    });
}

void TFormReport::SetReportPictureSymbol(const QString &name, const TBarcodeSymbol &symbol)
{
    act(name, TObjectKind::Picture, [&](TReportObject &o) {
        o.Image = QImage();
        o.Svg.clear();
        o.Symbol = std::make_unique<TBarcodeSymbol>(symbol);
    });
}

void TFormReport::ClearReportPicture(const QString &name)
{
    SetReportPicture(name, QImage());
}

void TFormReport::SetObjectVisible(const QString &name, bool visible)
{
    if (TReportObject *object = template_.Find(name))
        object->Visible = visible;
}

int TFormReport::StartFontSize(const QString &name)
{
    static const QHash<QString, int> sizes{
        {QStringLiteral("ClientName"), 10}, {QStringLiteral("SampleName"), 12}, {QStringLiteral("ClientEmail"), 10},
        {QStringLiteral("ClientPhone"), 10}, {QStringLiteral("Email_MS"), 8},   {QStringLiteral("Email_CHN"), 8},
        {QStringLiteral("Email_XPS"), 8}};
    return sizes.value(name, 0);
}

void TFormReport::FitFont(TReportObject &object)
{
    const int start = StartFontSize(object.Name);
    if (start == 0 || object.Kind != TObjectKind::Text)
        return;
    constexpr double PointsPerMm = 72.0 / 25.4;
    // Text rotated by 90 or 270 degrees runs along the height. A width of 50 mm gives 50 * 72 /
    // 25.4, about 141.7 points.
    const double available = (object.Rotation == 0 ? object.Rect.width() : object.Rect.height()) * PointsPerMm;
    // Starting from the full size makes the result independent of the size the object had before.
    object.Font.Size = start;
    while (TReportRenderer::TextWidthPoints(object.Font, object.Text) > available && object.Font.Size > 4)
        object.Font.Size -= 1;
}

void TFormReport::Prepare()
{
    preparedReport_ = template_;
    for (TReportPage &page : preparedReport_.Pages)
        for (TReportObject &object : page.Objects)
            FitFont(object);
    prepared_ = true;
}

void TFormReport::ExportPdf(const QString &path)
{
    // The flag is set before writing, so it stays true even when Write throws; ExportedPdfPath
    // changes only after a successful write.
    BeginExport();
    if (!prepared_)
        Prepare();
    TPdfExport::Write(preparedReport_, Pdf, path);
    ExportedPdfPath = path;
}

void TFormReport::ExportFormPdf(const QString &path)
{
    TPdfProperties withFields = Pdf;
    withFields.InteractiveFields = true;
    BeginExport();
    Prepare();
    TPdfExport::Write(preparedReport_, withFields, path);
}

void TFormReport::ClearWorkFolder(const QString &folder)
{
    if (!folder.isEmpty())
        PrivateFolder::Clear(folder);
}

} // namespace Quorvel::Report
