/*
 * Fills a report template with the data of one sample submission and returns what the caller needs
 * afterwards, such as the file stem and the encoded texts. Fill computes the stem and delivery
 * date, loads the template, reads the organisation settings and then hands over to the method for
 * the form kind. Those methods write into template objects by name, so the names must match the
 * template, and they rely on the stem, template and settings being ready. The PDF properties and
 * report file name are set last.
 */
#include "tformgenerator.h"
#include "messages.h"
#include "submissionpayload.h"
#include "tqrcode.h"

namespace Quorvel::Report {

namespace {

// Both texts are shared by the three form kinds, each of which prints one of them in two places.
const QString PleaseReturn = QStringLiteral("Please return sample!");
const QString NoReturn = QStringLiteral("No Return!");

// Surname first, for the name fields printed on the form; author() below gives the opposite order
// for the PDF properties.
QString clientName(const TFormUser &user)
{
    return user.Surname + QStringLiteral(", ") + user.FirstName;
}

QString author(const TFormUser &user)
{
    return user.FirstName + u' ' + user.Surname;
}

// The text of a radio group's choice; empty when nothing is chosen.
QString choiceText(const QStringList &texts, int choice)
{
    // Both ends are checked, so -1 for no choice and an index past the list give an empty text
    // instead of an out-of-range access.
    return choice >= 0 && choice < texts.size() ? texts.at(choice) : QString();
}

} // namespace

QString TFormGenerator::MissingTemplateText(const QString &path)
{
    return QStringLiteral("Reportfile: ") + path + QStringLiteral(" not found!");
}

// The position in the list is the stored choice, so the order must not change: 0 is stable, 1 is
// not to be used, 2 is insoluble.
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

// Choice 0 prints the measurement-only text and 1 the full analysis; anything else prints nothing.
QString TFormGenerator::ProcessingText(int choice)
{
    return choiceText({QStringLiteral("Measurement only"),
                       QStringLiteral("Full Analysis (Fitting, chem. State Analysis, at% in 5-10 nm Depth)")},
                      choice);
}

TFilledForm TFormGenerator::Fill(TFormReport &report, const QString &templatePath, const TFormData &data,
                                 TOrganisationSettings &settings, const TDecipher &decipher)
{
    TFilledForm form;
    // Stem and date are set before the template is loaded, so a form returned after a failed load
    // still carries them. The filling methods read both from the form instead of computing them
    // again.
    form.FileStem = FormFileStem(data.User.Group, data.Today, data.SampleName());
    form.DeliveryDate = DeliveryDateText(data.Today);
    // Reset before loading, so a flag left from an earlier run does not survive even when the load
    // fails.
    report.PrintedOrExported = false;
    // On failure the user gets a message and the form goes back before Loaded is set and before
    // any template object is touched.
    if (!report.LoadTemplate(templatePath)) {
        Messages::Show(QStringLiteral("File not found!"), MissingTemplateText(templatePath), MessageKind::Error);
        return form;
    }
    form.Loaded = true;
    // This has to come before the switch: settings is passed as modifiable here, and the filling
    // methods then take the home page and mail choices from it.
    report.LoadOrganisationParameters(data.Parameters, decipher, settings);
    switch (data.Kind) {
    case TFormKind::MS:
        FillMS(report, data, settings, form);
        break;
    case TFormKind::CHN:
        FillCHN(report, data, settings, form);
        break;
    case TFormKind::XPS:
        FillXPS(report, data, settings, form);
        break;
    }
    return form;
}

// Puts the home page address on the form as a QR code. With an empty address both the template
// picture and QRText stay as they are, so QRText is set here only when a code was placed.
void TFormGenerator::PlaceQRCode(TFormReport &report, const QString &homePage, TFilledForm &form)
{
    if (homePage.isEmpty())
        return;
    // The main window's QRBarCode1: quiet zone 1, automatic encoding.
    TQRCode qr;
    // Quiet zone, encoding and text must all be set before Bitmap() is called, since the picture
    // is taken from the object at that point.
    qr.SetQuietZone(1);
    qr.SetEncoding(TQRCodeEncoding::qrAuto);
    qr.SetText(homePage);
    report.SetReportPicture(QStringLiteral("myQRCode"), qr.Bitmap());
    form.QRText = homePage;
}

// Writes the MS form in three stages: the visible fields, then the machine-readable record with
// its PDF417 picture, then the PDF properties. Optional fields follow one of two patterns: they
// are cleared explicitly, or they are skipped and the template's own content stays. Check which
// one applies before changing a condition.
void TFormGenerator::FillMS(TFormReport &report, const TFormData &data, const TOrganisationSettings &settings,
                            TFilledForm &form)
{
    const TFormUser &user = data.User;
    const TMSSample &ms = data.MS;
    report.SetReportText(QStringLiteral("ClientName"), clientName(user));
    report.SetReportText(QStringLiteral("ClientNameLB"), clientName(user));
    report.SetReportBarcode(QStringLiteral("GroupBAR"), user.Group);
    report.SetReportText(QStringLiteral("ClientWorkGroupLB"), user.Group);
    report.SetReportText(QStringLiteral("ClientWorkgroupFull"), user.GroupLong);
    report.SetReportText(QStringLiteral("ClientPhone"), user.Phone);
    report.SetReportText(QStringLiteral("ClientEmail"), user.EMail);
    report.SetReportText(QStringLiteral("DeliveryDate"), form.DeliveryDate);
    report.SetReportText(QStringLiteral("SampleNameLB"), ms.SampleName);
    report.SetReportText(QStringLiteral("SampleName"), ms.SampleName);
    report.SetReportBarcode(QStringLiteral("SampleBarCode"), ms.SampleName);
    report.SetReportBarcode(QStringLiteral("FileNameBarCode1"), form.FileStem);
    report.SetReportBarcode(QStringLiteral("FileNameBarCode2"), form.FileStem);
    // Worked out once so that the form and its label part cannot disagree.
    const QString returnText = ms.SampleReturn ? PleaseReturn : NoReturn;
    report.SetReportText(QStringLiteral("Return"), returnText);
    report.SetReportText(QStringLiteral("ReturnLB"), returnText);

    // With an unknown formula, ms.Formula is printed under the title for an approximate molecular
    // weight. The formula barcode is hidden and both mass fields lose title and value, so no empty
    // captions remain.
    if (ms.UnknownFormula) {
        report.SetReportText(QStringLiteral("TitleEmpiricalFormula"), QStringLiteral("approx. mol. weight"));
        report.SetReportText(QStringLiteral("TitleMonoMassU"), QString());
        report.SetReportText(QStringLiteral("TitleMonoMassL"), QString());
        report.SetReportText(QStringLiteral("Formula"), ms.Formula);
        report.SetObjectVisible(QStringLiteral("EmpFormulaBarCode"), false);
        report.SetReportText(QStringLiteral("MMassU"), QString());
        report.SetReportText(QStringLiteral("MMassL"), QString());
    } else {
        report.SetReportText(QStringLiteral("TitleEmpiricalFormula"), QStringLiteral("empirical formula"));
        report.SetReportText(QStringLiteral("TitleMonoMassU"), QStringLiteral("m.mass (IUPAC)"));
        report.SetReportText(QStringLiteral("TitleMonoMassL"), QStringLiteral("m.mass (lowest)"));
        report.SetReportText(QStringLiteral("Formula"), ms.Formula);
        // The barcode gets the formula without spaces, while the printed field keeps them: C6 H12
        // O6 is encoded as C6H12O6.
        report.SetReportBarcode(QStringLiteral("EmpFormulaBarCode"), FormulaBarcodeText(ms.Formula));
        report.SetReportText(QStringLiteral("MMassU"), ms.MonoMassIUPAC);
        report.SetReportText(QStringLiteral("MMassL"), ms.MonoMassLowest);
        // Counterpart of the hiding above: the barcode is switched on whatever visibility the
        // template gave it. A missing object, or one of another kind under this name, is skipped.
        if (TReportObject *barcode = report.Template().Find(QStringLiteral("EmpFormulaBarCode")))
            if (barcode->Kind == TObjectKind::Barcode)
                barcode->Visible = true;
    }

    report.SetReportText(QStringLiteral("Toxicity"), ms.Toxicity);
    report.SetReportText(QStringLiteral("Properties"), ms.Properties);
    // An empty value leaves the template's own text in place instead of blanking it.
    if (!ms.Purification.isEmpty())
        report.SetReportText(QStringLiteral("Purification"), ms.Purification);

    // The choice is compared as exact text, so these strings must match what the input side
    // stores. Any value other than the three leaves both fields as the template has them.
    if (ms.MeltBoil == u"melting point") {
        report.SetReportText(QStringLiteral("TitleMeltBoil"), QStringLiteral("melting point"));
        report.SetReportText(QStringLiteral("MeltBoil"), ms.MeltBoilValue + QStringLiteral(" °C"));
    } else if (ms.MeltBoil == u"boiling point") {
        report.SetReportText(QStringLiteral("TitleMeltBoil"), QStringLiteral("boilting point"));
        // A boiling point needs its pressure: value 80 and pressure 12 print as 80 °C @ 12 mbar.
        report.SetReportText(QStringLiteral("MeltBoil"),
                             ms.MeltBoilValue + QStringLiteral(" °C @ ") + ms.Pressure + QStringLiteral(" mbar"));
    } else if (ms.MeltBoil == u"don't know") {
        report.SetReportText(QStringLiteral("TitleMeltBoil"), QString());
        report.SetReportText(QStringLiteral("MeltBoil"), QString());
    }
    report.SetReportText(QStringLiteral("Solvents"), ms.Solvents);

    // The four objects change together. For a sample that is not dissolved the captions are
    // blanked along with the values, so no caption or unit is left standing alone.
    if (ms.Dissolved) {
        report.SetReportText(QStringLiteral("TitleConcentration"), QStringLiteral("concentration"));
        report.SetReportText(QStringLiteral("Concentration"), ms.Concentration + QStringLiteral(" mg/ml"));
        report.SetReportText(QStringLiteral("Dissolved"), ms.DissolvedIn);
        report.SetReportText(QStringLiteral("DissInTxt"), QStringLiteral("dissolved in"));
    } else {
        for (const char *name : {"TitleConcentration", "Concentration", "Dissolved", "DissInTxt"})
            report.SetReportText(QLatin1String(name), QString());
    }
    // The range is tested here although MeOHText() copes with any number: its empty result would
    // wipe the template's text, whereas skipping the call keeps it.
    if (ms.MeOH >= 0 && ms.MeOH <= 2)
        report.SetReportText(QStringLiteral("MeOH"), MeOHText(ms.MeOH));

    report.SetReportText(QStringLiteral("ResultRequest"), ms.Request);
    report.SetReportText(QStringLiteral("Methods"), ms.Methods);
    report.SetReportText(QStringLiteral("Chromatography"), ms.Separation);
    // Parameters are printed only along with a separation; without one, leftover parameter text is
    // dropped.
    report.SetReportText(QStringLiteral("ChroParam"), ms.Separation.isEmpty() ? QString() : ms.ChroParams);
    report.SetReportText(QStringLiteral("Comment"), ms.Comment);
    report.ShowReportPicture(QStringLiteral("ContactChangeBMP"), data.ContactDataChanged);

    // Upper-casing makes the comparison ignore case, so pra and Pra count too. The signature
    // picture, line and caption all follow this one flag and appear or vanish together.
    const bool practicalCourse = user.Group.toUpper() == u"PRA";
    report.ShowReportPicture(QStringLiteral("GetSignatureBMP"), practicalCourse);
    // Find() may give null for a template without this object, and the kind test keeps an object
    // of another kind from being changed.
    if (TReportObject *line = report.Template().Find(QStringLiteral("SignatureLine")))
        if (line->Kind == TObjectKind::Line)
            line->Visible = practicalCourse;
    if (TReportObject *text = report.Template().Find(QStringLiteral("Signature")))
        if (text->Kind == TObjectKind::Text)
            text->Visible = practicalCourse;

    PlaceQRCode(report, settings.HomePageMS, form);

    // The record takes the same group, date and sample name as Fill used for the stem, so the stem
    // in its #06* field equals form.FileStem.
    TMSRecord record;
    record.FirstName = user.FirstName;
    record.Surname = user.Surname;
    record.Group = user.Group;
    record.SampleName = ms.SampleName;
    record.Date = data.Today;
    record.Formula = ms.Formula;
    record.UnknownFormula = ms.UnknownFormula;
    // Both stages are kept in the form: the plain tagged text and the encoded payload that goes
    // into the symbol.
    form.RecordText = BuildMSRecordText(record);
    form.PDF417Payload = BuildPDF417Payload(form.RecordText);
    // BarCodeMS: 11 data columns, 22 rows, no caption.
    TBarcodeSymbol::TOptions options;
    options.Columns = 11;
    options.Rows = 22;
    // The payload is a fixed ASCII prefix plus Base64, so toLatin1() loses nothing. A record too
    // large for 22 rows is retried by Encode with a free row count; if that fails as well, the
    // picture is cleared so that no stale symbol is printed.
    if (const auto symbol =
            TBarcodeSymbol::Encode(TBarcodeSymbol::TType::PDF417, form.PDF417Payload.toLatin1(), options))
        report.SetReportPictureSymbol(QStringLiteral("pMyReportBarCode_MS"), *symbol);
    else
        report.ClearReportPicture(QStringLiteral("pMyReportBarCode_MS"));

    // Without a drawing the picture is cleared explicitly, so whatever the template holds there is
    // not printed as this sample's scheme.
    if (!ms.Scheme.isNull())
        report.SetReportPicture(QStringLiteral("pMyReportScheme_MS"), ms.Scheme);
    else
        report.ClearReportPicture(QStringLiteral("pMyReportScheme_MS"));

    report.SetReportText(QStringLiteral("Version"), data.ProgramVersionText);

    report.ReportFileName = form.FileStem;
    // Title and PDF name use the sample name alone, not the stem: sample X1 gives the title X1 and
    // the name QuorvelMS_Form_X1. The report file name above still uses the full stem.
    report.Pdf.Title = ms.SampleName;
    report.Pdf.Author = author(user);
    report.Pdf.Subject = QStringLiteral("Quorvel MS Form");
    report.Pdf.FileName = QStringLiteral("QuorvelMS_Form_") + ms.SampleName;
    form.SendMail = settings.SendMailMS;
}

// Fills the CHN form. The formula is printed and encoded unconditionally, the group appears as
// text instead of a barcode, and no PDF417 record is built, so the record fields of the form are
// not touched here.
void TFormGenerator::FillCHN(TFormReport &report, const TFormData &data, const TOrganisationSettings &settings,
                             TFilledForm &form)
{
    const TFormUser &user = data.User;
    const TCHNSample &chn = data.CHN;
    report.SetReportText(QStringLiteral("ClientName"), clientName(user));
    report.SetReportText(QStringLiteral("ClientNameLB"), clientName(user));
    report.SetReportText(QStringLiteral("ClientWorkGroup"), user.Group);
    report.SetReportText(QStringLiteral("ClientWorkGroupLB"), user.Group);
    report.SetReportText(QStringLiteral("ClientWorkgroupFull"), user.GroupLong);
    report.SetReportText(QStringLiteral("ClientPhone"), user.Phone);
    report.SetReportText(QStringLiteral("ClientEmail"), user.EMail);
    report.SetReportText(QStringLiteral("DeliveryDate"), form.DeliveryDate);
    report.SetReportText(QStringLiteral("SampleNameLB"), chn.SampleName);
    report.SetReportText(QStringLiteral("SampleName"), chn.SampleName);
    report.SetReportBarcode(QStringLiteral("SampleBarCode"), chn.SampleName);
    report.SetReportBarcode(QStringLiteral("FileNameBarCode1"), form.FileStem);
    report.SetReportBarcode(QStringLiteral("FileNameBarCode2"), form.FileStem);
    const QString returnText = chn.SampleReturn ? PleaseReturn : NoReturn;
    report.SetReportText(QStringLiteral("Return"), returnText);
    report.SetReportText(QStringLiteral("ReturnLB"), returnText);
    report.SetReportText(QStringLiteral("TitleEmpiricalFormula"), QStringLiteral("empirical formula"));
    report.SetReportText(QStringLiteral("Formula"), chn.Formula);
    report.SetReportBarcode(QStringLiteral("EmpFormulaBarCode"), FormulaBarcodeText(chn.Formula));
    report.SetReportText(QStringLiteral("Cval"), chn.CPercent);
    report.SetReportText(QStringLiteral("Hval"), chn.HPercent);
    report.SetReportText(QStringLiteral("Nval"), chn.NPercent);
    report.SetReportText(QStringLiteral("Toxicity"), chn.Toxicity);
    report.SetReportText(QStringLiteral("Properties"), chn.Properties);
    // The text is written in both cases; the empty one clears the field when the sample is not on
    // request.
    report.SetReportText(QStringLiteral("OnRequest"),
                         chn.OnRequest ? QStringLiteral("Sample will be delivered on request!") : QString());

    // Collects the special requirements. Either flag sets the shared title, and both together give
    // two lines under it; with neither, title and text are both written empty, which clears the
    // fields.
    QString information;
    QString infoTitle;
    if (chn.Encapsulate) {
        information += QStringLiteral("Sample encapsulation necessary");
        infoTitle = QStringLiteral("analytical requirements:");
    }
    if (chn.DoubleMeasurement) {
        // The line break is added only after a first entry, so a double measurement on its own
        // does not start with a blank line.
        if (!information.isEmpty())
            information += u'\n';
        information += QStringLiteral("Double measurement requested");
        infoTitle = QStringLiteral("analytical requirements:");
    }
    report.SetReportText(QStringLiteral("InfoTitle"), infoTitle);
    report.SetReportText(QStringLiteral("Information"), information);
    report.SetReportText(QStringLiteral("Version"), data.ProgramVersionText);

    PlaceQRCode(report, settings.HomePageCHN, form);
    report.ShowReportPicture(QStringLiteral("ContactChangeBMP"), data.ContactDataChanged);

    report.ReportFileName = form.FileStem;
    report.Pdf.Title = form.FileStem;
    report.Pdf.Author = author(user);
    report.Pdf.Subject = QStringLiteral("Quorvel CHN Form");
    // The stem goes into the name in full: ABC_0305_X1 gives QuorvelMS_Form_ABC_0305_X1.pdf.
    report.Pdf.FileName = QStringLiteral("QuorvelMS_Form_") + form.FileStem + QStringLiteral(".pdf");
    // Set only for this form kind; the other two leave the report's value as it is.
    report.Pdf.InteractiveFields = false;
    form.SendMail = settings.SendMailCHN;
}

// Fills the XPS form. Several objects carry names of their own here, such as SampleBarCodeXPS and
// Return_XPS, so lines cannot be copied over from the other two methods unchanged.
void TFormGenerator::FillXPS(TFormReport &report, const TFormData &data, const TOrganisationSettings &settings,
                             TFilledForm &form)
{
    const TFormUser &user = data.User;
    const TXPSSample &xps = data.XPS;
    report.SetReportText(QStringLiteral("ClientName"), clientName(user));
    report.SetReportText(QStringLiteral("ClientNameLB"), clientName(user));
    report.SetReportText(QStringLiteral("ClientWorkGroup"), user.Group);
    report.SetReportText(QStringLiteral("ClientWorkGroupLB"), user.Group);
    report.SetReportText(QStringLiteral("ClientWorkgroupFull"), user.GroupLong);
    report.SetReportText(QStringLiteral("ClientPhone"), user.Phone);
    report.SetReportText(QStringLiteral("ClientEmail"), user.EMail);
    report.SetReportText(QStringLiteral("DeliveryDate"), form.DeliveryDate);
    report.SetReportText(QStringLiteral("SampleNameLB"), xps.SampleName);
    report.SetReportText(QStringLiteral("SampleName"), xps.SampleName);
    report.SetReportBarcode(QStringLiteral("SampleBarCodeXPS"), xps.SampleName);
    report.SetReportBarcode(QStringLiteral("FileNameBarCode_XPS1"), form.FileStem);
    report.SetReportBarcode(QStringLiteral("FileNameBarCode_XPS2"), form.FileStem);
    report.SetReportText(QStringLiteral("NoSamplesXPS"), QString::number(xps.NoSamples));
    report.SetReportText(QStringLiteral("Toxicity"), xps.Toxicity);
    report.SetReportText(QStringLiteral("Properties"), xps.Properties);
    report.SetReportText(QStringLiteral("AddExperimentsXPS"), xps.AddExperiments);
    report.SetReportText(QStringLiteral("DataFormatXPS"), xps.DataFormat);
    report.SetReportText(QStringLiteral("ElementsXPS"), xps.Elements);
    // The three choices are written without a range test, so an unset one blanks its field, unlike
    // the MeOH field of the MS form, which is then left alone.
    report.SetReportText(QStringLiteral("ProcessingXPS"), ProcessingText(xps.DataAnalysis));
    report.SetReportText(QStringLiteral("ConductivityXPS"), ConductivityText(xps.Conductive));
    report.SetReportText(QStringLiteral("StructureXPS"), StructureText(xps.Structure));
    const QString returnText = xps.SampleReturn ? PleaseReturn : NoReturn;
    report.SetReportText(QStringLiteral("Return_XPS"), returnText);
    report.SetReportText(QStringLiteral("Return_XPS_LB"), returnText);
    report.SetReportText(QStringLiteral("CommentXPS"), xps.Comment);
    // This form has no text for the shared Information object, so it is cleared explicitly.
    report.SetReportText(QStringLiteral("Information"), QString());
    report.SetReportText(QStringLiteral("Version"), data.ProgramVersionText);

    report.ShowReportPicture(QStringLiteral("ContactChangeBMP"), data.ContactDataChanged);
    PlaceQRCode(report, settings.HomePageXPS, form);

    report.ReportFileName = form.FileStem;
    report.Pdf.Title = form.FileStem;
    report.Pdf.Author = author(user);
    report.Pdf.Subject = QStringLiteral("Quorvel XPS Form");
    // The PDF name is the bare stem plus extension, without the prefix used by the other kinds:
    // ABC_0305_X1.pdf.
    report.Pdf.FileName = form.FileStem + QStringLiteral(".pdf");
}

} // namespace Quorvel::Report
