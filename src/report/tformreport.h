#pragma once

#include "tbarcodesymbol.h"
#include "tpdfexport.h"
#include "treporttemplate.h"

#include <QImage>
#include <QString>

namespace Quorvel::Report {

// The report component of the main window: holds the loaded template, fills
// its objects by name, fits fonts before printing, prepares the pages and
// exports them as PDF. Every operation on an object that the template lacks,
// or that has another kind, does nothing.
class TFormReport
{
public:
    // Loads a template, replacing the one held before. False when the file is
    // missing or malformed; LoadError() then says why.
    bool LoadTemplate(const QString &path);
    const QString &LoadError() const { return loadError_; }
    const TReportTemplate &Template() const { return template_; }
    TReportTemplate &Template() { return template_; }

    void SetReportText(const QString &name, const QString &text);
    void SetReportBarcode(const QString &name, const QString &text);
    void ShowReportPicture(const QString &name, bool visible);
    void SetReportPicture(const QString &name, const QImage &image);
    void SetReportPictureSymbol(const QString &name, const TBarcodeSymbol &symbol);
    void ClearReportPicture(const QString &name);
    // Any kind of object.
    void SetObjectVisible(const QString &name, bool visible);

    // The before-print hook: names with a start size get it, then shrink by
    // one point while the text is wider than the object, down to 4 points.
    static void FitFont(TReportObject &object);
    static int StartFontSize(const QString &name); // 0: not fitted

    // Fits the fonts of a fresh copy of the template: the pages that preview,
    // print and export show. Discards pages prepared before.
    void Prepare();
    bool IsPrepared() const { return prepared_; }
    const TReportTemplate &PreparedReport() const { return preparedReport_; }

    QString ReportFileName; // the form file stem
    TPdfProperties Pdf;

    // Set by printing and by the start of a PDF export; the generators clear it.
    bool PrintedOrExported = false;
    void AfterPrintReport() { PrintedOrExported = true; }
    void BeginExport() { PrintedOrExported = true; }

    // The preview's export: the prepared pages with the current PDF settings.
    void ExportPdf(const QString &path);
    // The file the preview's export last wrote since the template was loaded.
    QString ExportedPdfPath;
    // The silent export for mailing: prepares again and writes with fillable
    // fields, overwriting a file of the same name. The preview's own export
    // keeps its setting. Throws TPdfExportError.
    void ExportFormPdf(const QString &path);

    // Deletes every file of the folder, then the folder; errors are ignored.
    static void ClearWorkFolder(const QString &folder);

private:
    template <typename Act>
    void act(const QString &name, TObjectKind kind, Act action);

    TReportTemplate template_;
    TReportTemplate preparedReport_;
    bool prepared_ = false;
    QString loadError_;
};

} // namespace Quorvel::Report
