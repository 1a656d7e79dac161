#pragma once

#include "tformdata.h"
#include "tformreport.h"

namespace Quorvel::Report {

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
// three forms up to the preview, without windows. The caller shows the
// preview and, after it closed, counts and mails.
class TFormGenerator
{
public:
    static TFilledForm Fill(TFormReport &report, const QString &templatePath, const TFormData &data,
                            TOrganisationSettings &settings, const TDecipher &decipher = {});

    static QString MissingTemplateText(const QString &path); // "Reportfile: " + path + " not found!"

    // The texts the MS form prints for an rgMeOH choice, the XPS structure,
    // conductivity and data-analysis choices ("" for none).
    static QString MeOHText(int choice);
    static QString StructureText(int choice);
    static QString ConductivityText(int choice);
    static QString ProcessingText(int choice);

private:
    static void FillMS(TFormReport &report, const TFormData &data, const TOrganisationSettings &settings,
                       TFilledForm &form);
    static void FillCHN(TFormReport &report, const TFormData &data, const TOrganisationSettings &settings,
                        TFilledForm &form);
    static void FillXPS(TFormReport &report, const TFormData &data, const TOrganisationSettings &settings,
                        TFilledForm &form);
    static void PlaceQRCode(TFormReport &report, const QString &homePage, TFilledForm &form);
};

} // namespace Quorvel::Report
