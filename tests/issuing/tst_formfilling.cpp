// Filling the three forms from form-data records: payload texts, the
// organisation parameters, the per-kind object tables and the JSON reader.
#include "messagerecorder.h"
#include "requestfixture.h"
#include "submissionpayload.h"
#include "tformdatajson.h"
#include "tformgenerator.h"
#include "ttemplatecontract.h"
#include "ttemplateloader.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quorvel;
using namespace Quorvel::Issuing;
using Quorvel::Report::TBarcodeSymbol;
using Quorvel::Report::TFormReport;
using Quorvel::Report::TPdfExportError;
using Quorvel::Report::TReportObject;
using Quorvel::Report::TTemplateLoader;
using TestSupport::MessageRecorder;
using TestSupport::RequestFixture;
using TestSupport::SourceFile;

namespace {

// Leads to the template of one form kind. The file name comes from TemplateFileName, so the tests
// follow that function instead of keeping a second list of names.
QString templatePath(TFormKind kind)
{
    return SourceFile(QStringLiteral("data/templates/") + TemplateFileName(kind));
}

} // namespace

// The small text helpers are checked on their own, then TOrganisationSettings::Distribute and
// TFormGenerator::Fill work on a TFormReport whose objects are read back by name through
// Template().Find, and further slots cover the PDF export, the JSON reader and the template
// loader. Each slot builds its own report and settings, so no slot depends on another having run
// before it. A slot ending in _data supplies the rows for the slot of the same name, which Qt Test
// then runs once per row.
class TestFormFilling : public QObject
{
    Q_OBJECT

private slots:
    void pdf417HasElevenColumnsAndTwentyTwoRows();
    void recordTextOfTheExample();
    void recordWithUnknownFormulaEndsAfterStem();
    void recordAbbreviationOfOneLetter();
    void payloadIsBase64OfWindows1252();
    void payloadOfEmptyTextIsEmpty();
    void transliterate_data();
    void transliterate();
    void dateTexts_data();
    void dateTexts();
    void organisationParameters();
    void mailSwitchNeedsExactTrue_data();
    void mailSwitchNeedsExactTrue();
    void missingTemplateGivesMessage();
    void fillMSForm();
    void fillMSUnknownFormulaAndPracticalCourse();
    void fillCHNInformation_data();
    void fillCHNInformation();
    void fillXPSForm();
    void lackingTemplateStillExports();
    void exportFormPdfOverwritesAndMarksIssued();
    void formDataJsonRejectsTypos();
    void loaderReadsShippedTemplates_data();
    void loaderReadsShippedTemplates();
};

// Pins the whole record for one sample, so a changed field number, order or separator shows up
// here. The fields follow each other as #nn* plus text, without any separator after the last one.
void TestFormFilling::recordTextOfTheExample()
{
    // Names are transliterated before the first name is shortened: "Xöy" becomes "Xoey" in #01 and
    // its first two letters give "Xo." in #05. Shortening first would give "Xö." instead.
    TMSRecord record{QStringLiteral("Xöy"), QStringLiteral("Zümß"), QStringLiteral("ABC"), QStringLiteral("1AB-17"),
                     QDate(2026, 8, 20), QStringLiteral("C6H12O6"), false};
    QCOMPARE(BuildMSRecordText(record),
             QStringLiteral("#01*Xoey#02*Zuemss#03*ABC#04*1AB-17#05*Xo. Zuemss, ABC, 1AB-17#06*ABC_0820_1AB-17_"
                            "#10*C6H12O6"));
}

// When the formula is unknown the record leaves out field #10 altogether instead of writing it
// empty, so the underscore after the file stem is the last character.
void TestFormFilling::recordWithUnknownFormulaEndsAfterStem()
{
    // The last member is the flag for an unknown formula. With it set, "350" stands in the
    // formula's place as a molecular weight and must not reach the record as if it were a formula.
    TMSRecord record{QStringLiteral("Xöy"), QStringLiteral("Zümß"), QStringLiteral("ABC"), QStringLiteral("1AB-17"),
                     QDate(2026, 8, 20), QStringLiteral("350"), true};
    const QString text = BuildMSRecordText(record);
    QVERIFY(text.endsWith(QStringLiteral("#06*ABC_0820_1AB-17_")));
    QVERIFY(!text.contains(QStringLiteral("#10*")));
}

// A first name shorter than the two letters normally kept is used whole, so "A" gives "A." without
// padding or a read past its end.
void TestFormFilling::recordAbbreviationOfOneLetter()
{
    // The blank in "C H4" is dropped on the way into #10, which therefore reads CH4. The
    // single-digit month and day also show the zero padding: 5 January becomes 0105.
    TMSRecord record{QStringLiteral("A"), QStringLiteral("Bee"), QStringLiteral("XYZ"), QStringLiteral("1AB-1"),
                     QDate(2026, 1, 5), QStringLiteral("C H4"), false};
    const QString text = BuildMSRecordText(record);
    QVERIFY2(text.contains(QStringLiteral("#05*A. Bee, XYZ, 1AB-1#06*XYZ_0105_1AB-1_#10*CH4")), qPrintable(text));
}

// The payload is built in three steps: the record gets a closing CR LF, the result is encoded as
// Windows-1252 and then as Base64, and "PDF417" is put in front in plain text.
void TestFormFilling::payloadIsBase64OfWindows1252()
{
    // The euro sign tells Windows-1252 from Latin-1: it has the byte 0x80 in the former and no
    // place in the latter. The umlauts alone would not show the difference, as ü is 0xFC and ß is
    // 0xDF in both.
    const QString record = QStringLiteral("#01*Xoey#02*Zümß€");
    const QString payload = BuildPDF417Payload(record);
    QVERIFY(payload.startsWith(QStringLiteral("PDF417")));
    QVERIFY(!payload.contains(u'\n') && !payload.contains(u'\r'));
    // The six characters of the plain prefix have to be cut off before decoding; they are valid
    // Base64 characters themselves and would shift all that follows.
    const QByteArray bytes = QByteArray::fromBase64(payload.mid(6).toLatin1());
    QCOMPARE(bytes, QByteArray("#01*Xoey#02*Z\xFC" "m\xDF\x80\r\n"));
    // long records are not wrapped into lines either
    QVERIFY(!BuildPDF417Payload(QString(300, u'x')).contains(u'\n'));
}

// Empty text yields no payload at all, neither the prefix nor an encoded CR LF, so a caller can
// tell from the empty result that there is nothing to put into a barcode.
void TestFormFilling::payloadOfEmptyTextIsEmpty()
{
    QCOMPARE(BuildPDF417Payload(QString()), QString());
}

// Only the small umlauts and ß are replaced. Capital umlauts stay even in front of small letters,
// as in "Öl", and other accented letters pass through: "Ångström é" changes at its ö alone.
void TestFormFilling::transliterate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("umlauts") << "Müller-Lüdenscheidt Öl äß" << "Mueller-Luedenscheidt Öl aess";
    QTest::newRow("capitals kept") << "ÄÖÜ" << "ÄÖÜ";
    QTest::newRow("other accents kept") << "Ångström é" << "Ångstroem é";
    QTest::newRow("empty") << "" << "";
}

void TestFormFilling::transliterate()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Transliterate(text), expected);
}

// The two date formats differ in padding. The month-day text has four digits with the month first,
// so 5 January is 0105, while the delivery date has no leading zeros and reads 5.1.2026.
void TestFormFilling::dateTexts_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("monthDay");
    QTest::addColumn<QString>("delivery");
    QTest::newRow("5 January") << QDate(2026, 1, 5) << "0105" << "5.1.2026";
    QTest::newRow("20 August") << QDate(2026, 8, 20) << "0820" << "20.8.2026";
    QTest::newRow("31 December") << QDate(2024, 12, 31) << "1231" << "31.12.2024";
}

void TestFormFilling::dateTexts()
{
    QFETCH(QDate, date);
    QFETCH(QString, monthDay);
    QFETCH(QString, delivery);
    QCOMPARE(MonthDayText(date), monthDay);
    QCOMPARE(DeliveryDateText(date), delivery);
    // The stem joins work group, month-day text and sample name with underscores. It holds no
    // year, so the same sample handed in on the same day of another year gets the same stem.
    QCOMPARE(FormFileStem(QStringLiteral("ABC"), date, QStringLiteral("1AB-17")),
             QStringLiteral("ABC_") + monthDay + QStringLiteral("_1AB-17"));
}

// Distribute does two jobs in one pass: it takes switches and home pages into the settings and
// writes the other texts into the report objects that bear the parameter's name.
void TestFormFilling::organisationParameters()
{
    TFormReport report;
    // The template has to be loaded first, because Distribute looks for the target objects in the
    // report it is given.
    QVERIFY(report.LoadTemplate(templatePath(TFormKind::CHN)));
    TOrganisationSettings settings;
    // This value is set beforehand and no parameter below names it, which shows that a home page
    // without a new value keeps the old one.
    settings.HomePageXPS = QStringLiteral("https://old.example.org/");
    // The list holds traps. The lower-case phone entry comes after the right one, so a lookup that
    // ignored case would leave "wrong case" in the form. The login and password begin with
    // SendMail_MS but must not be taken for the switch itself, and Email_MS has no object on the
    // CHN form.
    const TOrganisationParameters parameters{
        {QStringLiteral("SendMail_CHN"), QStringLiteral("true")},
        {QStringLiteral("SendMail_MS_Login"), QStringLiteral("ENC(user)")},
        {QStringLiteral("SendMail_MS_Pass"), QStringLiteral("ENC(secret)")},
        {QStringLiteral("HomePage_CHN"), QStringLiteral("https://chn.example.org/")},
        {QStringLiteral("Phone_CHN"), QStringLiteral("+49 1234")},
        {QStringLiteral("phone_chn"), QStringLiteral("wrong case")},
        {QStringLiteral("Email_MS"), QStringLiteral("not on this form")}};
    settings.Distribute(parameters, report);
    QVERIFY(settings.SendMailCHN);
    QVERIFY(!settings.SendMailMS);
    QCOMPARE(settings.HomePageCHN, QStringLiteral("https://chn.example.org/"));
    QCOMPARE(settings.HomePageXPS, QStringLiteral("https://old.example.org/"));
    QCOMPARE(report.Template().Find(QStringLiteral("Phone_CHN"))->Text, QStringLiteral("+49 1234"));
    // A parameter without a matching object is passed over; Distribute does not add an object for
    // it.
    QVERIFY(!report.Template().Find(QStringLiteral("Email_MS")));
    // the enciphered account never lands in a form, not even one that has such objects
    for (const Report::TReportObject *object : report.Template().NamedObjects())
        QVERIFY2(!object->Text.contains(QStringLiteral("ENC(")), qPrintable(object->Name));

    // a second generation without the switches turns mailing off; home pages stay
    settings.Distribute({}, report);
    // Switches and home pages are treated differently when their parameter is absent. A switch
    // falls back to off on each call, so a setting from an earlier form cannot cause a mail, while
    // a home page keeps its last value.
    QVERIFY(!settings.SendMailCHN);
    QCOMPARE(settings.HomePageCHN, QStringLiteral("https://chn.example.org/"));
}

// The comparison is exact: case and trailing blanks count, and other words for yes do not switch
// mailing on. In doubt nothing is mailed.
void TestFormFilling::mailSwitchNeedsExactTrue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("on");
    QTest::newRow("true") << "true" << true;
    QTest::newRow("True") << "True" << false;
    QTest::newRow("trailing space") << "true " << false;
    QTest::newRow("yes") << "yes" << false;
}

void TestFormFilling::mailSwitchNeedsExactTrue()
{
    QFETCH(QString, value);
    QFETCH(bool, on);
    // The report has no template here. Distribute still reads the switches, since they go into the
    // settings and need no object in the form.
    TFormReport report;
    TOrganisationSettings settings;
    settings.Distribute({{QStringLiteral("SendMail_MS"), value}, {QStringLiteral("SendMail_CHN"), value}}, report);
    QCOMPARE(settings.SendMailMS, on);
    QCOMPARE(settings.SendMailCHN, on);
}

// Fill reports an unusable template in two ways at once: a message for the user and Loaded set to
// false for the caller. It does not throw, so callers have to look at Loaded before they use the
// form.
void TestFormFilling::missingTemplateGivesMessage()
{
    // The recorder must exist before Fill is called, as it collects the message requests raised
    // from then on. It keeps them in order, so the second failure below is found at index 1.
    MessageRecorder messages;
    TFormReport report;
    TOrganisationSettings settings;
    const QString path = QDir::temp().filePath(QStringLiteral("no-such-folder/QuorvelMS_MS.fr3"));
    const TFilledForm form = TFormGenerator::Fill(report, path, RequestFixture(QStringLiteral("request_ms.json")), settings);
    QVERIFY(!form.Loaded);
    QCOMPARE(messages.requests.size(), 1);
    QCOMPARE(messages.requests[0].caption, QStringLiteral("File not found!"));
    QCOMPARE(messages.requests[0].text, QStringLiteral("Reportfile: ") + path + QStringLiteral(" not found!"));

    // a malformed file is reported the same way
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("QuorvelMS_MS.fr3"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text breaks off inside a tag, so the file exists and can be opened but is not
    // well-formed XML. This separates the parser's failure from that of a missing file.
    file.write("<report><page><text");
    file.close();
    QVERIFY(!TFormGenerator::Fill(report, broken, RequestFixture(QStringLiteral("request_ms.json")), settings).Loaded);
    QCOMPARE(messages.requests.size(), 2);
    QCOMPARE(messages.requests[1].text, QStringLiteral("Reportfile: ") + broken + QStringLiteral(" not found!"));
}

// Fills one report twice. The first pass checks what a complete MS request puts into objects, PDF
// data and the returned form; the second checks that nothing from the first is left behind.
void TestFormFilling::fillMSForm()
{
    TFormReport report;
    TOrganisationSettings settings;
    TFormData data = RequestFixture(QStringLiteral("request_ms.json"));
    // Set by hand so that the check after Fill means something: a freshly filled form counts as
    // not yet issued, even if the report was printed or exported before.
    report.PrintedOrExported = true;
    const TFilledForm form = TFormGenerator::Fill(report, templatePath(TFormKind::MS), data, settings);
    QVERIFY(form.Loaded);
    QVERIFY(!report.PrintedOrExported);
    QCOMPARE(form.FileStem, QStringLiteral("ABC_0820_1AB-17"));
    QVERIFY(form.SendMail);
    // Looks the object up anew on each call, so it still works after the second Fill has loaded
    // the template again. Find gives null for an unknown name and the result is dereferenced here,
    // so only names that the template holds may be passed.
    const auto text = [&](const char *name) { return report.Template().Find(QLatin1String(name))->Text; };
    QCOMPARE(text("ClientName"), QStringLiteral("Zümß, Xöy"));
    QCOMPARE(text("TitleMeltBoil"), QStringLiteral("boilting point"));
    // The pressure belongs to a boiling point only. The second pass below switches to a melting
    // point and the same data then gives "80 °C" without "@ 20 mbar".
    QCOMPARE(text("MeltBoil"), QStringLiteral("80 °C @ 20 mbar"));
    QCOMPARE(text("Concentration"), QStringLiteral("1.50 mg/ml"));
    QCOMPARE(text("DissInTxt"), QStringLiteral("dissolved in"));
    QCOMPARE(text("MeOH"), QStringLiteral("Stable in MeOH!"));
    QCOMPARE(text("Return"), QStringLiteral("Please return sample!"));
    QCOMPARE(text("FileNameBarCode2"), QStringLiteral("ABC_0820_1AB-17"));
    QCOMPARE(text("EmpFormulaBarCode"), QStringLiteral("C6H12O6"));
    QCOMPARE(text("Version"), QStringLiteral("Quorvel MS Version 5.3.5.277"));
    QCOMPARE(text("Email_MS"), QStringLiteral("ms-service@chem.example.org"));
    QVERIFY(report.Template().Find(QStringLiteral("ContactChangeBMP"))->Visible);
    // The contact picture and the signature line exclude each other here: an ordinary work group
    // shows the first, and the practical course request in the next slot shows the second.
    QVERIFY(!report.Template().Find(QStringLiteral("SignatureLine"))->Visible);
    QVERIFY(!report.Template().Find(QStringLiteral("pMyReportScheme_MS"))->Image.isNull());
    QVERIFY(report.Template().Find(QStringLiteral("pMyReportBarCode_MS"))->Symbol);
    QVERIFY(report.Template().Find(QStringLiteral("myQRCode"))->Symbol);
    QCOMPARE(form.QRText, QStringLiteral("https://ms.chem.example.org/"));
    QCOMPARE(report.ReportFileName, form.FileStem);
    // The PDF title and file name of an MS form use the sample name alone, while ReportFileName
    // uses the full stem with work group and date. The CHN and XPS forms build theirs differently,
    // as their own slots show.
    QCOMPARE(report.Pdf.Title, QStringLiteral("1AB-17"));
    QCOMPARE(report.Pdf.Author, QStringLiteral("Xöy Zümß"));
    QCOMPARE(report.Pdf.Subject, QStringLiteral("Quorvel MS Form"));
    QCOMPARE(report.Pdf.FileName, QStringLiteral("QuorvelMS_Form_1AB-17"));

    // the same report filled again for a sample without return or scheme
    data.MS.SampleReturn = false;
    // A null image stands for a sample without a scheme. Fill has to clear the picture object
    // then, or the scheme of the previous sample would be printed on this form.
    data.MS.Scheme = QImage();
    data.MS.Dissolved = false;
    data.MS.MeltBoil = QStringLiteral("melting point");
    TFormGenerator::Fill(report, templatePath(TFormKind::MS), data, settings);
    QCOMPARE(text("Return"), QStringLiteral("No Return!"));
    QCOMPARE(text("MeltBoil"), QStringLiteral("80 °C"));
    QCOMPARE(text("Concentration"), QString());
    QVERIFY(report.Template().Find(QStringLiteral("pMyReportScheme_MS"))->Image.isNull());
}

// Covers the request whose formula is unknown. The value 350 is shown under the title for an
// approximate weight, and the texts for the exact mass are emptied because it cannot be worked out
// without a formula.
void TestFormFilling::fillMSUnknownFormulaAndPracticalCourse()
{
    TFormReport report;
    TOrganisationSettings settings;
    const TFilledForm form = TFormGenerator::Fill(report, templatePath(TFormKind::MS),
                                                  RequestFixture(QStringLiteral("request_ms_pra.json")), settings);
    QVERIFY(form.Loaded);
    const auto find = [&](const char *name) { return report.Template().Find(QLatin1String(name)); };
    QCOMPARE(find("TitleEmpiricalFormula")->Text, QStringLiteral("approx. mol. weight"));
    QCOMPARE(find("Formula")->Text, QStringLiteral("350"));
    QCOMPARE(find("TitleMonoMassU")->Text, QString());
    QCOMPARE(find("MMassL")->Text, QString());
    // The formula's barcode is hidden rather than left with old content, which matches the record
    // text ending after #06 without a field #10.
    QVERIFY(!find("EmpFormulaBarCode")->Visible);
    QVERIFY(form.RecordText.endsWith(QStringLiteral("#06*PRA_0105_2CD-(7)a_")));
    QVERIFY(find("GetSignatureBMP")->Visible);
    QVERIFY(find("SignatureLine")->Visible);
    QVERIFY(find("Signature")->Visible);
    QVERIFY(!find("ContactChangeBMP")->Visible);
    QCOMPARE(find("MeOH")->Text, QStringLiteral("DON'T use MeOH!"));
    QVERIFY(!form.SendMail); // "true " is not "true"
    // Without a text for the QR code the object gets no symbol. Both are checked, so the form
    // never shows a code that QRText does not report.
    QVERIFY(!find("myQRCode")->Symbol);
    QCOMPARE(form.QRText, QString());
}

// The four rows are all combinations of the two requirements. With both set, the lines are joined
// by a line break, encapsulation first; with neither, the title goes empty too, so no heading
// stands over nothing.
void TestFormFilling::fillCHNInformation_data()
{
    QTest::addColumn<bool>("encapsulate");
    QTest::addColumn<bool>("twice");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("information");
    QTest::newRow("both") << true << true << "analytical requirements:"
                          << "Sample encapsulation necessary\nDouble measurement requested";
    QTest::newRow("double only") << false << true << "analytical requirements:" << "Double measurement requested";
    QTest::newRow("encapsulation only") << true << false << "analytical requirements:" << "Sample encapsulation necessary";
    QTest::newRow("neither") << false << false << "" << "";
}

void TestFormFilling::fillCHNInformation()
{
    QFETCH(bool, encapsulate);
    QFETCH(bool, twice);
    QFETCH(QString, title);
    QFETCH(QString, information);
    TFormData data = RequestFixture(QStringLiteral("request_chn.json"));
    data.CHN.Encapsulate = encapsulate;
    data.CHN.DoubleMeasurement = twice;
    TFormReport report;
    // Switched on beforehand to prove that Fill turns it off for the CHN form. Fillable fields
    // belong to the export made by ExportFormPdf and not to the one offered in the preview.
    report.Pdf.InteractiveFields = true;
    TOrganisationSettings settings;
    const TFilledForm form = TFormGenerator::Fill(report, templatePath(TFormKind::CHN), data, settings);
    QCOMPARE(report.Template().Find(QStringLiteral("InfoTitle"))->Text, title);
    QCOMPARE(report.Template().Find(QStringLiteral("Information"))->Text, information);
    QCOMPARE(form.FileStem, QStringLiteral("ABC_0105_1AB-C17"));
    QCOMPARE(report.Template().Find(QStringLiteral("EmpFormulaBarCode"))->Text, QStringLiteral("C6H12O6"));
    QCOMPARE(report.Template().Find(QStringLiteral("OnRequest"))->Text, QStringLiteral("Sample will be delivered on request!"));
    // For CHN the PDF name is a prefix, the full stem and the extension, while the title is the
    // bare stem.
    QCOMPARE(report.Pdf.FileName, QStringLiteral("QuorvelMS_Form_ABC_0105_1AB-C17.pdf"));
    QCOMPARE(report.Pdf.Title, form.FileStem);
    QVERIFY(!report.Pdf.InteractiveFields);
    QVERIFY(!form.SendMail); // "True"
}

// Checks the texts that only the XPS form has, together with those it shares with the others under
// its own object names. Its PDF name is the stem plus ".pdf" without the prefix used for CHN.
void TestFormFilling::fillXPSForm()
{
    TFormReport report;
    TOrganisationSettings settings;
    const TFilledForm form = TFormGenerator::Fill(report, templatePath(TFormKind::XPS),
                                                  RequestFixture(QStringLiteral("request_xps.json")), settings);
    const auto text = [&](const char *name) { return report.Template().Find(QLatin1String(name))->Text; };
    QCOMPARE(text("NoSamplesXPS"), QStringLiteral("6"));
    QCOMPARE(text("ConductivityXPS"), QStringLiteral("Unkown"));
    QCOMPARE(text("StructureXPS"), QStringLiteral("Surface"));
    QCOMPARE(text("ProcessingXPS"), QStringLiteral("Full Analysis (Fitting, chem. State Analysis, at% in 5-10 nm Depth)"));
    QCOMPARE(text("Return_XPS_LB"), QStringLiteral("Please return sample!"));
    QCOMPARE(text("FileNameBarCode_XPS1"), QStringLiteral("ABC_0305_1AB-Film(3)"));
    QCOMPARE(text("ClientWorkGroup"), QStringLiteral("ABC"));
    QCOMPARE(text("Information"), QString());
    QCOMPARE(report.Pdf.FileName, QStringLiteral("ABC_0305_1AB-Film(3).pdf"));
    QCOMPARE(report.Pdf.Subject, QStringLiteral("Quorvel XPS Form"));
    QCOMPARE(form.QRText, QStringLiteral("https://xps.chem.example.org/"));
}

// A template without some of the expected objects is still usable: Fill loads it, sets those
// objects that exist and leaves out the rest, and the export then writes a PDF. Only a file that
// cannot be read counts as not loaded.
void TestFormFilling::lackingTemplateStillExports()
{
    TFormReport report;
    TOrganisationSettings settings;
    const TFilledForm form = TFormGenerator::Fill(report, SourceFile(QStringLiteral("tests/report/fixtures/lacking.fr3")),
                                                  RequestFixture(QStringLiteral("request_ms.json")), settings);
    QVERIFY(form.Loaded);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.pdf"));
    report.ExportFormPdf(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(8).startsWith("%PDF-1.7"));
    QCOMPARE(report.Template().Find(QStringLiteral("ClientName"))->Text, QStringLiteral("Zümß, Xöy"));
}

void TestFormFilling::exportFormPdfOverwritesAndMarksIssued()
{
    TFormReport report;
    TOrganisationSettings settings;
    TFormGenerator::Fill(report, templatePath(TFormKind::CHN), RequestFixture(QStringLiteral("request_chn.json")),
                         settings);
    QVERIFY(!report.PrintedOrExported);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ABC_0105_1AB-C17.pdf"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old file is a long run of x. If the export wrote over the start without truncating, the
    // tail of that run would remain, and the search for ten x below would find it.
    old.write(QByteArray(200000, 'x'));
    old.close();
    report.ExportFormPdf(path);
    QVERIFY(report.PrintedOrExported);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF-1.7"));
    QVERIFY(!pdf.contains("xxxxxxxxxx"));
    // The fields are in the file although InteractiveFields is off in the report. ExportFormPdf
    // turns them on for its own output only, and the check after it makes sure that the report's
    // setting has not changed.
    QVERIFY(pdf.contains("/AcroForm"));
    // PDF writes a literal string in parentheses, so this looks for a field name as it stands in
    // the file and not for just any text.
    QVERIFY(pdf.contains("(M1_C)"));
    // the preview's own export of the CHN form stays without fields
    QVERIFY(!report.Pdf.InteractiveFields);

    // an export into a folder that does not exist fails loudly
    QVERIFY_THROWS_EXCEPTION(TPdfExportError, report.ExportFormPdf(dir.filePath(QStringLiteral("none/x.pdf"))));
}

// The reader refuses what it does not know instead of skipping it, and names the key with its full
// path. Otherwise a mistyped key would leave a field of the form blank without notice.
void TestFormFilling::formDataJsonRejectsTypos()
{
    QString error;
    QJsonObject json{{QStringLiteral("kind"), QStringLiteral("ms")},
                     {QStringLiteral("user"), QJsonObject{{QStringLiteral("surname"), QStringLiteral("A")}}},
                     {QStringLiteral("ms"), QJsonObject{{QStringLiteral("sampleNmae"), QStringLiteral("1AB-17")}}}};
    QVERIFY(!TFormDataJson::Read(json, QString(), &error));
    QCOMPARE(error, QStringLiteral("unknown key \"ms.sampleNmae\""));
    // The same object is used for the three reads; only its "ms" part is replaced, so each error
    // can come from that part alone. Here the key is right and the value is outside the permitted
    // set.
    json[QStringLiteral("ms")] = QJsonObject{{QStringLiteral("meOH"), QStringLiteral("maybe")}};
    QVERIFY(!TFormDataJson::Read(json, QString(), &error));
    QVERIFY2(error.startsWith(QStringLiteral("\"ms.meOH\" must be one of")), qPrintable(error));
    // A list is accepted for this text and joined with line breaks, so ["a", "b"] becomes two
    // lines. The read also succeeds with most keys absent, which shows that leaving a key out is
    // no error.
    json[QStringLiteral("ms")] = QJsonObject{{QStringLiteral("toxicity"), QJsonArray{QStringLiteral("a"), QStringLiteral("b")}}};
    const auto data = TFormDataJson::Read(json, QString(), &error);
    QVERIFY(data);
    QCOMPARE(data->MS.Toxicity, QStringLiteral("a\nb"));
}

void TestFormFilling::loaderReadsShippedTemplates_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("MS") << int(TFormKind::MS);
    QTest::newRow("CHN") << int(TFormKind::CHN);
    QTest::newRow("XPS") << int(TFormKind::XPS);
}

// Ties the templates to the code: each must load, have a single A4 page in millimetres and hold
// all objects that TTemplateContract asks for. A renamed object in a template fails here with its
// name in the message.
void TestFormFilling::loaderReadsShippedTemplates()
{
    QFETCH(int, kind);
    QString error;
    const auto report = TTemplateLoader::LoadFile(templatePath(TFormKind(kind)), &error);
    QVERIFY2(report, qPrintable(error));
    QCOMPARE(report->Pages.size(), 1);
    QCOMPARE(report->Pages[0].Size, QSizeF(210, 297));
    const auto missing = TTemplateContract::Missing(*report, TFormKind(kind));
    QStringList names;
    for (const auto &entry : missing)
        names << entry.Name;
    QVERIFY2(missing.isEmpty(), qPrintable(names.join(u' ')));
    // every object lies on the paper
    for (const TReportObject *object : report->NamedObjects()) {
        // Object positions are counted from the printable area, not from the paper's edge. With
        // margins of 10 mm, for example, an object at (0, 0) lies at (10, 10) on the paper, so the
        // shift must come before the comparison.
        const QRectF onPaper = object->Rect.translated(report->Pages[0].PrintableArea().topLeft());
        const QRectF paper(QPointF(0, 0), report->Pages[0].Size);
        QVERIFY2(paper.contains(onPaper.topLeft()) && paper.contains(onPaper.bottomRight()), qPrintable(object->Name));
    }
}

// Takes the example record the whole way, from record text to payload to symbol, to show that it
// fits into the fixed size. Encode has to give a symbol for these options, or the form would have
// no barcode.
void TestFormFilling::pdf417HasElevenColumnsAndTwentyTwoRows()
{
    const QString payload = BuildPDF417Payload(BuildMSRecordText(
        {QStringLiteral("Xöy"), QStringLiteral("Zümß"), QStringLiteral("ABC"), QStringLiteral("1AB-17"),
         QDate(2026, 8, 20), QStringLiteral("C6H12O6"), false}));
    TBarcodeSymbol::TOptions options;
    options.Columns = 11;
    options.Rows = 22;
    const auto symbol = TBarcodeSymbol::Encode(TBarcodeSymbol::TType::PDF417, payload.toLatin1(), options);
    QVERIFY(symbol);
    QCOMPARE(symbol->Rows(), 22);
    // Each codeword is 17 modules wide and the stop pattern has one module more. Eleven data
    // columns and four further patterns give 15 * 17 + 1 = 256 modules.
    QCOMPARE(symbol->Width(), (11 + 4) * 17 + 1); // start, left and right row indicators, stop
}

// Supplies main() with the application object that images and fonts need. The class is declared in
// this source file, so the moc output has to be included after it.
QTEST_MAIN(TestFormFilling)
#include "tst_formfilling.moc"
