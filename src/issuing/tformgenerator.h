#pragma once

#include "tformdata.h"
#include "tformfield.h"
#include "tformreport.h"

namespace Quorvel::Issuing {

// What a generation produced besides the filled report.
struct TFilledForm {
    bool Loaded = false;        // false: the template could not be loaded (message shown)
    QString FileStem;
    QString DeliveryDate;
    QString RecordText;         // MS: the PDF417 record
    QString PDF417Payload;      // MS
    QString QRText;             // the home page in the QR code; empty when none was placed
    bool SendMail = false;      // the department's mail switch (MS, CHN)
};

// Fills a form template from a form-data record: the whole generation of the
// three forms up to the preview, without windows.
class TFormGenerator
{
public:
    // Loads the template (a failure shows the one "File not found!" message),
    // distributes the organisation parameters into `settings` and the
    // template, fills the objects, barcodes and pictures and sets the PDF
    // properties.
    static TFilledForm Fill(Report::TFormReport &report, const QString &templatePath, const TFormData &data,
                            TOrganisationSettings &settings);

    // The objects a record fills, per form kind, in filling order.
    static TFormFields Fields(const TFormData &data, const TFilledForm &form);

    static QString MissingTemplateText(const QString &path); // "Reportfile: " + path + " not found!"

    // The texts the MS form prints for an rgMeOH choice, the XPS structure,
    // conductivity and data-analysis choices ("" for none).
    static QString MeOHText(int choice);
    static QString StructureText(int choice);
    static QString ConductivityText(int choice);
    static QString ProcessingText(int choice);

private:
    static TFormFields MSFields(const TFormData &data, const TFilledForm &form);
    static TFormFields CHNFields(const TFormData &data, const TFilledForm &form);
    static TFormFields XPSFields(const TFormData &data, const TFilledForm &form);
    static void FillMSPictures(Report::TFormReport &report, const TFormData &data, TFilledForm &form);
    static void SetPdfProperties(Report::TFormReport &report, const TFormData &data, const TFilledForm &form);
    static void PlaceQRCode(Report::TFormReport &report, const QString &homePage, TFilledForm &form);
};

} // namespace Quorvel::Issuing
