/*
 * Fills a loaded report template for one of three sample forms, MS, CHN or XPS, and returns what
 * it derived on the way. Fill drives the work: it computes the file stem and delivery date, loads
 * the template, applies the table of fields for the form's kind, places the pictures and ends with
 * the PDF properties. The tables are plain data built from the input, so text can be changed there
 * without touching the report calls. The TFilledForm is the shared state: early steps store values
 * in it that the field tables and later steps read.
 */
#include "tformgenerator.h"
#include "messages.h"
#include "submissionpayload.h"
#include "tmaildecision.h"
#include "tqrcode.h"

namespace Quorvel::Issuing {

using Report::TBarcodeSymbol;
using Report::TFormReport;
using Report::TObjectKind;

namespace {

const QString PleaseReturn = QStringLiteral("Please return sample!");
const QString NoReturn = QStringLiteral("No Return!");

using F = TFormField;

// Surname first, as in "Doe, Jane", for the client fields on the form. The PDF author uses the
// other order, from author().
QString clientName(const TFormUser &user)
{
    return user.Surname + QStringLiteral(", ") + user.FirstName;
}

QString author(const TFormUser &user)
{
    return user.FirstName + u' ' + user.Surname;
}

QString returnText(bool sampleReturn)
{
    return sampleReturn ? PleaseReturn : NoReturn;
}

// The text of a radio group's choice; empty when nothing is chosen.
QString choiceText(const QStringList &texts, int choice)
{
    // Both bounds are checked, so -1 or an index past the list gives an empty string instead of an
    // out-of-range access. With three texts, 2 gives the last one and 3 gives nothing.
    return choice >= 0 && choice < texts.size() ? texts.at(choice) : QString();
}

// Both branches write the same set of objects, so a title, mass or barcode state from the template
// never survives beside the wrong variant. An object added to one branch needs its counterpart in
// the other.
TFormFields formulaBlock(const TMSSample &ms)
{
    // Without a known formula the same Formula object carries the approximate weight, under a
    // changed title. The two masses are blanked and the barcode is hidden rather than given a
    // text.
    if (ms.UnknownFormula)
        return {F::Text(QStringLiteral("TitleEmpiricalFormula"), QStringLiteral("approx. mol. weight")),
                F::Text(QStringLiteral("TitleMonoMassU"), QString()),
                F::Text(QStringLiteral("TitleMonoMassL"), QString()),
                F::Text(QStringLiteral("Formula"), ms.Formula),
                F::Shown(QStringLiteral("EmpFormulaBarCode"), TObjectKind::Barcode, false),
                F::Text(QStringLiteral("MMassU"), QString()),
                F::Text(QStringLiteral("MMassL"), QString())};
    // EmpFormulaBarCode appears twice because a row made by Barcode carries only the text and one
    // made by Shown only the visibility. The second row makes the barcode visible whatever the
    // template says.
    return {F::Text(QStringLiteral("TitleEmpiricalFormula"), QStringLiteral("empirical formula")),
            F::Text(QStringLiteral("TitleMonoMassU"), QStringLiteral("m.mass (IUPAC)")),
            F::Text(QStringLiteral("TitleMonoMassL"), QStringLiteral("m.mass (lowest)")),
            F::Text(QStringLiteral("Formula"), ms.Formula),
            F::Barcode(QStringLiteral("EmpFormulaBarCode"), FormulaBarcodeText(ms.Formula)),
            F::Text(QStringLiteral("MMassU"), ms.MonoMassIUPAC),
            F::Text(QStringLiteral("MMassL"), ms.MonoMassLowest),
            F::Shown(QStringLiteral("EmpFormulaBarCode"), TObjectKind::Barcode, true)};
}

// The choice is matched by exact, case-sensitive text, so these strings must stay equal to the
// ones stored in the data. A boiling point with value 80 and pressure 1013 prints as "80 °C @ 1013
// mbar"; a melting point has no pressure part.
TFormFields meltBoilBlock(const TMSSample &ms)
{
    if (ms.MeltBoil == u"melting point")
        return {F::Text(QStringLiteral("TitleMeltBoil"), QStringLiteral("melting point")),
                F::Text(QStringLiteral("MeltBoil"), ms.MeltBoilValue + QStringLiteral(" °C"))};
    if (ms.MeltBoil == u"boiling point")
        return {F::Text(QStringLiteral("TitleMeltBoil"), QStringLiteral("boilting point")),
                F::Text(QStringLiteral("MeltBoil"),
                        ms.MeltBoilValue + QStringLiteral(" °C @ ") + ms.Pressure + QStringLiteral(" mbar"))};
    // An explicit "don't know" blanks both objects, whereas any other unmatched text, including an
    // empty one, yields no rows and leaves the template's own content standing.
    if (ms.MeltBoil == u"don't know")
        return {F::Text(QStringLiteral("TitleMeltBoil"), QString()), F::Text(QStringLiteral("MeltBoil"), QString())};
    return {};
}

TFormFields concentrationBlock(const TMSSample &ms)
{
    if (ms.Dissolved)
        return {F::Text(QStringLiteral("TitleConcentration"), QStringLiteral("concentration")),
                F::Text(QStringLiteral("Concentration"), ms.Concentration + QStringLiteral(" mg/ml")),
                F::Text(QStringLiteral("Dissolved"), ms.DissolvedIn),
                F::Text(QStringLiteral("DissInTxt"), QStringLiteral("dissolved in"))};
    // The same four objects as above get empty texts. An empty string is still a value for
    // ApplyFormFields, so it overwrites the template's text; leaving the rows out would keep it.
    TFormFields empty;
    for (const char *name : {"TitleConcentration", "Concentration", "Dissolved", "DissInTxt"})
        empty << F::Text(QLatin1String(name), QString());
    return empty;
}

// The user block the three forms share, up to the delivery date.
TFormFields clientBlock(const TFormUser &user, const QString &deliveryDate, bool groupAsBarcode)
{
    // The name goes to two objects, the plain one and its LB counterpart; other fields below
    // follow the same pairing. Both rows must get the same value to keep the form consistent.
    TFormFields fields{F::Text(QStringLiteral("ClientName"), clientName(user)),
                       F::Text(QStringLiteral("ClientNameLB"), clientName(user))};
    // The group goes either to a barcode object or to a text object, and only the chosen one gets
    // a row. The kind has to agree with the template, since ApplyFormFields skips a mismatch
    // silently. ClientWorkGroupLB stays text in both cases.
    if (groupAsBarcode)
        fields << F::Barcode(QStringLiteral("GroupBAR"), user.Group);
    else
        fields << F::Text(QStringLiteral("ClientWorkGroup"), user.Group);
    fields << F::Text(QStringLiteral("ClientWorkGroupLB"), user.Group)
           << F::Text(QStringLiteral("ClientWorkgroupFull"), user.GroupLong)
           << F::Text(QStringLiteral("ClientPhone"), user.Phone) << F::Text(QStringLiteral("ClientEmail"), user.EMail)
           << F::Text(QStringLiteral("DeliveryDate"), deliveryDate);
    return fields;
}

} // namespace

QString TFormGenerator::MissingTemplateText(const QString &path)
{
    return QStringLiteral("Reportfile: ") + path + QStringLiteral(" not found!");
}

// Choices count from 0, so 1 gives "DON'T use MeOH!". The order of the texts is the meaning of the
// stored number; reordering them changes what existing data prints.
QString TFormGenerator::MeOHText(int choice)
{
    return choiceText({QStringLiteral("Stable in MeOH!"), QStringLiteral("DON'T use MeOH!"),
                       QStringLiteral("Insoluble in MeOH!")},
                      choice);
}

QString TFormGenerator::StructureText(int choice)
{
    return choiceText({QStringLiteral("Powder"), QStringLiteral("Surface")}, choice);
}

QString TFormGenerator::ConductivityText(int choice)
{
    return choiceText({QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Unkown")}, choice);
}

QString TFormGenerator::ProcessingText(int choice)
{
    return choiceText({QStringLiteral("Measurement only"),
                       QStringLiteral("Full Analysis (Fitting, chem. State Analysis, at% in 5-10 nm Depth)")},
                      choice);
}

// Returns early with Loaded unset when the template can't be loaded, after showing a message. The
// file stem and delivery date are already filled in by then, so callers must check Loaded rather
// than look for empty texts.
TFilledForm TFormGenerator::Fill(TFormReport &report, const QString &templatePath, const TFormData &data,
                                 TOrganisationSettings &settings)
{
    TFilledForm form;
    // Stem and date come before everything else because the field tables print both and
    // SetPdfProperties uses the stem again.
    form.FileStem = FormFileStem(data.User.Group, data.Today, data.SampleName());
    form.DeliveryDate = DeliveryDateText(data.Today);
    report.PrintedOrExported = false;
    if (!report.LoadTemplate(templatePath)) {
        Messages::Show(QStringLiteral("File not found!"), MissingTemplateText(templatePath), MessageKind::Error);
        return form;
    }
    form.Loaded = true;
    // Parameters are distributed before the form's own fields are applied, and both need to follow
    // LoadTemplate: ApplyFormFields looks its objects up in the loaded template and skips those it
    // can't find.
    settings.Distribute(data.Parameters, report);
    ApplyFormFields(report, Fields(data, form));
    // All three kinds place a QR code, each from its own home page setting; only MS has a PDF417
    // barcode and a scheme picture to fill.
    switch (data.Kind) {
    case TFormKind::MS:
        PlaceQRCode(report, settings.HomePageMS, form);
        FillMSPictures(report, data, form);
        break;
    case TFormKind::CHN:
        PlaceQRCode(report, settings.HomePageCHN, form);
        break;
    case TFormKind::XPS:
        PlaceQRCode(report, settings.HomePageXPS, form);
        break;
    }
    form.SendMail = TMailDecision::SwitchOn(data.Kind, settings);
    SetPdfProperties(report, data, form);
    return form;
}

TFormFields TFormGenerator::Fields(const TFormData &data, const TFilledForm &form)
{
    switch (data.Kind) {
    case TFormKind::MS: return MSFields(data, form);
    case TFormKind::CHN: return CHNFields(data, form);
    case TFormKind::XPS: return XPSFields(data, form);
    }
    // Reached only by a kind outside the three cases; the empty table then leaves the template's
    // objects unfilled. The switch has no default label, so compilers that warn about unhandled
    // enumerators can point out a newly added kind.
    return {};
}

TFormFields TFormGenerator::MSFields(const TFormData &data, const TFilledForm &form)
{
    const TMSSample &ms = data.MS;
    // MS passes true and gets the group as a barcode in GroupBAR; CHN and XPS pass false and get
    // it as text in ClientWorkGroup.
    TFormFields fields = clientBlock(data.User, form.DeliveryDate, true);
    fields << F::Text(QStringLiteral("SampleNameLB"), ms.SampleName) << F::Text(QStringLiteral("SampleName"), ms.SampleName)
           << F::Barcode(QStringLiteral("SampleBarCode"), ms.SampleName)
           << F::Barcode(QStringLiteral("FileNameBarCode1"), form.FileStem)
           << F::Barcode(QStringLiteral("FileNameBarCode2"), form.FileStem)
           << F::Text(QStringLiteral("Return"), returnText(ms.SampleReturn))
           << F::Text(QStringLiteral("ReturnLB"), returnText(ms.SampleReturn));
    fields << formulaBlock(ms);
    fields << F::Text(QStringLiteral("Toxicity"), ms.Toxicity) << F::Text(QStringLiteral("Properties"), ms.Properties);
    // An empty purification adds no row, so the template's text stays, unlike Toxicity or
    // Solvents, where an empty value blanks the object.
    if (!ms.Purification.isEmpty())
        fields << F::Text(QStringLiteral("Purification"), ms.Purification);
    fields << meltBoilBlock(ms);
    fields << F::Text(QStringLiteral("Solvents"), ms.Solvents);
    fields << concentrationBlock(ms);
    // The range check decides whether a row exists at all. MeOHText would give an empty text for
    // -1 and blank the object; here the template's text is kept instead. The upper bound has to
    // follow the number of texts in MeOHText.
    if (ms.MeOH >= 0 && ms.MeOH <= 2)
        fields << F::Text(QStringLiteral("MeOH"), MeOHText(ms.MeOH));
    // Chromatography parameters are printed only with a separation: if Separation is empty,
    // ChroParam is blanked even when ChroParams still holds a text.
    fields << F::Text(QStringLiteral("ResultRequest"), ms.Request) << F::Text(QStringLiteral("Methods"), ms.Methods)
           << F::Text(QStringLiteral("Chromatography"), ms.Separation)
           << F::Text(QStringLiteral("ChroParam"), ms.Separation.isEmpty() ? QString() : ms.ChroParams)
           << F::Text(QStringLiteral("Comment"), ms.Comment)
           << F::Shown(QStringLiteral("ContactChangeBMP"), TObjectKind::Picture, data.ContactDataChanged);
    // A supervisor signs the forms of practical courses.
    const bool practicalCourse = data.User.Group.toUpper() == u"PRA";
    // The group is compared in upper case, so "pra" and "Pra" count too. Picture, line and caption
    // are switched together, and each row names its object's own kind, because a wrong kind would
    // leave that object's visibility untouched.
    fields << F::Shown(QStringLiteral("GetSignatureBMP"), TObjectKind::Picture, practicalCourse)
           << F::Shown(QStringLiteral("SignatureLine"), TObjectKind::Line, practicalCourse)
           << F::Shown(QStringLiteral("Signature"), TObjectKind::Text, practicalCourse)
           << F::Text(QStringLiteral("Version"), data.ProgramVersionText);
    return fields;
}

TFormFields TFormGenerator::CHNFields(const TFormData &data, const TFilledForm &form)
{
    const TCHNSample &chn = data.CHN;
    TFormFields fields = clientBlock(data.User, form.DeliveryDate, false);
    // The stem is encoded in two barcode objects, both from form.FileStem, so the printed codes
    // match the report file name set later in SetPdfProperties.
    fields << F::Text(QStringLiteral("SampleNameLB"), chn.SampleName)
           << F::Text(QStringLiteral("SampleName"), chn.SampleName)
           << F::Barcode(QStringLiteral("SampleBarCode"), chn.SampleName)
           << F::Barcode(QStringLiteral("FileNameBarCode1"), form.FileStem)
           << F::Barcode(QStringLiteral("FileNameBarCode2"), form.FileStem)
           << F::Text(QStringLiteral("Return"), returnText(chn.SampleReturn))
           << F::Text(QStringLiteral("ReturnLB"), returnText(chn.SampleReturn))
           << F::Text(QStringLiteral("TitleEmpiricalFormula"), QStringLiteral("empirical formula"))
           << F::Text(QStringLiteral("Formula"), chn.Formula)
           << F::Barcode(QStringLiteral("EmpFormulaBarCode"), FormulaBarcodeText(chn.Formula))
           << F::Text(QStringLiteral("Cval"), chn.CPercent) << F::Text(QStringLiteral("Hval"), chn.HPercent)
           << F::Text(QStringLiteral("Nval"), chn.NPercent) << F::Text(QStringLiteral("Toxicity"), chn.Toxicity)
           << F::Text(QStringLiteral("Properties"), chn.Properties)
           << F::Text(QStringLiteral("OnRequest"),
                      chn.OnRequest ? QStringLiteral("Sample will be delivered on request!") : QString());
    // Requirements are collected first so that title and list agree. With both options set,
    // Information gets two lines joined by a newline; with none, title and list are both blanked.
    QStringList requirements;
    if (chn.Encapsulate)
        requirements << QStringLiteral("Sample encapsulation necessary");
    if (chn.DoubleMeasurement)
        requirements << QStringLiteral("Double measurement requested");
    fields << F::Text(QStringLiteral("InfoTitle"),
                      requirements.isEmpty() ? QString() : QStringLiteral("analytical requirements:"))
           << F::Text(QStringLiteral("Information"), requirements.join(u'\n'))
           << F::Text(QStringLiteral("Version"), data.ProgramVersionText)
           << F::Shown(QStringLiteral("ContactChangeBMP"), TObjectKind::Picture, data.ContactDataChanged);
    return fields;
}

TFormFields TFormGenerator::XPSFields(const TFormData &data, const TFilledForm &form)
{
    const TXPSSample &xps = data.XPS;
    TFormFields fields = clientBlock(data.User, form.DeliveryDate, false);
    // Several objects have names specific to this form, such as SampleBarCodeXPS and Return_XPS,
    // so rows can't simply be copied from the other tables: a name the template lacks is skipped
    // without a message.
    fields << F::Text(QStringLiteral("SampleNameLB"), xps.SampleName)
           << F::Text(QStringLiteral("SampleName"), xps.SampleName)
           << F::Barcode(QStringLiteral("SampleBarCodeXPS"), xps.SampleName)
           << F::Barcode(QStringLiteral("FileNameBarCode_XPS1"), form.FileStem)
           << F::Barcode(QStringLiteral("FileNameBarCode_XPS2"), form.FileStem)
           << F::Text(QStringLiteral("NoSamplesXPS"), QString::number(xps.NoSamples))
           << F::Text(QStringLiteral("Toxicity"), xps.Toxicity) << F::Text(QStringLiteral("Properties"), xps.Properties)
           << F::Text(QStringLiteral("AddExperimentsXPS"), xps.AddExperiments)
           << F::Text(QStringLiteral("DataFormatXPS"), xps.DataFormat)
           << F::Text(QStringLiteral("ElementsXPS"), xps.Elements)
           << F::Text(QStringLiteral("ProcessingXPS"), ProcessingText(xps.DataAnalysis))
           << F::Text(QStringLiteral("ConductivityXPS"), ConductivityText(xps.Conductive))
           << F::Text(QStringLiteral("StructureXPS"), StructureText(xps.Structure))
           << F::Text(QStringLiteral("Return_XPS"), returnText(xps.SampleReturn))
           << F::Text(QStringLiteral("Return_XPS_LB"), returnText(xps.SampleReturn))
           << F::Text(QStringLiteral("CommentXPS"), xps.Comment) << F::Text(QStringLiteral("Information"), QString())
           << F::Text(QStringLiteral("Version"), data.ProgramVersionText)
           << F::Shown(QStringLiteral("ContactChangeBMP"), TObjectKind::Picture, data.ContactDataChanged);
    return fields;
}

void TFormGenerator::PlaceQRCode(TFormReport &report, const QString &homePage, TFilledForm &form)
{
    // With no home page configured the picture object isn't touched and QRText keeps its initial
    // value.
    if (homePage.isEmpty())
        return;
    // The main window's QRBarCode1: quiet zone 1, automatic encoding.
    Report::TQRCode qr;
    qr.SetQuietZone(1);
    qr.SetEncoding(Report::TQRCodeEncoding::qrAuto);
    qr.SetText(homePage);
    // Symbol() yields nothing when there is no code to draw, so it must be tested before it is
    // dereferenced below. QRText is set only after the symbol was placed, and so tells callers
    // what the form really shows.
    if (!qr.Symbol())
        return;
    report.SetReportPictureSymbol(QStringLiteral("myQRCode"), *qr.Symbol());
    form.QRText = homePage;
}

void TFormGenerator::FillMSPictures(TFormReport &report, const TFormData &data, TFilledForm &form)
{
    const TMSSample &ms = data.MS;
    TMSRecord record;
    record.FirstName = data.User.FirstName;
    record.Surname = data.User.Surname;
    record.Group = data.User.Group;
    record.SampleName = ms.SampleName;
    record.Date = data.Today;
    record.Formula = ms.Formula;
    record.UnknownFormula = ms.UnknownFormula;
    // The texts build on each other: the record gives RecordText, and that text gives the PDF417
    // payload. Both are kept in the form, so a caller can see what was encoded even if the symbol
    // itself fails.
    form.RecordText = BuildMSRecordText(record);
    form.PDF417Payload = BuildPDF417Payload(form.RecordText);
    // BarCodeMS: 11 data columns, 22 rows, no caption.
    TBarcodeSymbol::TOptions options;
    options.Columns = 11;
    options.Rows = 22;
    // The encoder takes bytes, hence the Latin-1 conversion. The size is fixed by the options, and
    // when no symbol results the picture is cleared, so the form doesn't show the template's
    // picture as if it were this sample's code.
    if (const auto symbol =
            TBarcodeSymbol::Encode(TBarcodeSymbol::TType::PDF417, form.PDF417Payload.toLatin1(), options))
        report.SetReportPictureSymbol(QStringLiteral("pMyReportBarCode_MS"), *symbol);
    else
        report.ClearReportPicture(QStringLiteral("pMyReportBarCode_MS"));

    // The scheme is optional; a null image clears the picture object for the same reason.
    if (!ms.Scheme.isNull())
        report.SetReportPicture(QStringLiteral("pMyReportScheme_MS"), ms.Scheme);
    else
        report.ClearReportPicture(QStringLiteral("pMyReportScheme_MS"));
}

void TFormGenerator::SetPdfProperties(TFormReport &report, const TFormData &data, const TFilledForm &form)
{
    // Needs the stem computed at the start of Fill. Report file name and author are the same for
    // all kinds; title, subject and PDF file name depend on the kind.
    report.ReportFileName = form.FileStem;
    report.Pdf.Author = author(data.User);
    switch (data.Kind) {
    case TFormKind::MS:
        // MS takes title and file name from the sample name, whereas CHN and XPS use the file stem
        // as title.
        report.Pdf.Title = data.MS.SampleName;
        report.Pdf.Subject = QStringLiteral("Quorvel MS Form");
        report.Pdf.FileName = QStringLiteral("QuorvelMS_Form_") + data.MS.SampleName;
        break;
    case TFormKind::CHN:
        report.Pdf.Title = form.FileStem;
        report.Pdf.Subject = QStringLiteral("Quorvel CHN Form");
        report.Pdf.FileName = QStringLiteral("QuorvelMS_Form_") + form.FileStem + QStringLiteral(".pdf");
        // Only CHN sets this switch; the other kinds leave it as the report has it.
        report.Pdf.InteractiveFields = false;
        break;
    case TFormKind::XPS:
        report.Pdf.Title = form.FileStem;
        report.Pdf.Subject = QStringLiteral("Quorvel XPS Form");
        report.Pdf.FileName = form.FileStem + QStringLiteral(".pdf");
        break;
    }
}

} // namespace Quorvel::Issuing
