// From the filled Mass Spectrometry tab to the department: a member logged
// on against the loopback Firebird server fills the tab, presses the button
// and exports the previewed form to PDF; the MS counter moves, the loopback
// SMTP server receives the silent PDF, and both PDFs read back, barcodes
// decoded from a raster, as what was typed.
//
// With QUORVEL_SCREENSHOTS set to a folder, the filled tab and its form are
// also saved there as ms-tab.png and form-ms-tab.png.
#include "issuingservers.h"
#include "messagerecorder.h"
#include "mstabfixture.h"
#include "tcaesarcipher.h"
#include "tusagecounters.h"
#include "tfrmmailform.h"
#include "treportpreview.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QTime>

using namespace Quorvel;
using namespace Quorvel::Db;
using Quorvel::Report::TReportPreview;
using TestSupport::Child;
using TestSupport::OnNextModal;

namespace {

// Turns narrow literals into a JSON array, reading them as UTF-8. The multiple-choice fields of
// the expected record use it, so a single choice such as "harmful / irritant" is still an array of
// one and not a plain string.
QJsonArray lines(std::initializer_list<const char *> items)
{
    QJsonArray array;
    for (const char *item : items)
        array << QString::fromUtf8(item);
    return array;
}

} // namespace

// initTestCase starts the servers once and the single test slot uses them. The helpers split the
// work: fillLikeAChemist drives the widgets, expectedRecord states independently what must come
// out, and checkPdf compares a PDF with that record. A change to what is typed needs the matching
// change in expectedRecord.
class TestMSTabIssuing : public QObject
{
    Q_OBJECT

    std::unique_ptr<IssuingServers> servers_;
    // The loopback mailbox keeps the mails of earlier runs: a sample number of this run.
    const QString sampleNumber_ = QTime::currentTime().toString(QStringLiteral("hhmmss"));
    // The prefix is not typed by the test; it is the text the name field must already hold. A run
    // at 14:05:09 types 140509 and expects ABR-140509.
    QString sampleName() const { return QStringLiteral("ABR-") + sampleNumber_; }
    QTemporaryDir out_;

    // What the member types and chooses, control by control.
    void fillLikeAChemist(const MSTabFixture &f) const
    {
        auto *name = f.W<QLineEdit>("ed_SampleNameMS");
        // keyClicks inserts at the cursor, so the cursor goes behind the existing prefix first;
        // otherwise the digits could land in front of it.
        name->setCursorPosition(name->text().size());
        QTest::keyClicks(name, sampleNumber_);
        f.Leave(name);
        // Typed in condensed form, expected back as a sum formula: five H from C6H5 and two from
        // (OH)2 give "C6 H7 O2 B".
        QTest::keyClicks(f.W<QLineEdit>("edFormula"), QStringLiteral("C6H5B(OH)2"));
        f.Leave("edFormula");
        f.W<QCheckBox>("cbSampleReturn")->click();
        f.Check("clb_Tox", QStringLiteral("harmful / irritant"));
        f.Check("clb_Prop", QStringLiteral("air sensitive"));
        f.Check("clb_Prop", QStringLiteral("hygroscopic"));
        // The text given here is shorter than the one expected in the record, "Dichloromethane
        // (DCM)". The same holds for acetonitrile and HPLC below.
        f.Check("clb_Solvent", QStringLiteral("Dichloromethane"));
        f.Choose("cb_Purification", QStringLiteral("column chromatography"));
        f.Choose("cb_MeltBoil", QStringLiteral("boiling point"));
        QTest::keyClicks(f.W<QLineEdit>("ve_MeltBoil"), QStringLiteral("80"));
        // Emptied first because typing adds to whatever the field holds, and the record expects
        // exactly 20.
        f.W<QLineEdit>("ve_Pressure")->clear();
        QTest::keyClicks(f.W<QLineEdit>("ve_Pressure"), QStringLiteral("20"));
        f.W<QRadioButton>("rgMeOH_Item0")->click(); // checks methanol among the solvents
        f.W<QCheckBox>("cb_Dissolved")->click();
        f.Check("clb_Dissolvedin", QStringLiteral("Acetonitrile"));
        QTest::keyClicks(f.W<QLineEdit>("ve_Conc"), QStringLiteral("1.5"));
        f.Check("clb_Request", QStringLiteral("Accurate Mass"));
        // Armed before the field is left, because a modal dialog runs its own event loop and the
        // test could not reach it afterwards. The second radio button is the choice that ends up
        // in the request as "(± 0.005 Da)".
        OnNextModal([](QDialog *d) {
            Child<QRadioButton>(d, "RadioGroup1_Item1")->click();
            Child<QPushButton>(d, "BitBtnOk")->click();
        });
        f.Leave("clb_Request");
        // ESI is checked before APCI, yet the record expects APCI first: the order of clicks does
        // not carry over to the form.
        f.Check("clb_MSMethod", QStringLiteral("ESI"));
        f.Check("clb_MSMethod", QStringLiteral("APCI"));
        f.Check("clb_Separation", QStringLiteral("HPLC"));
        QTest::keyClicks(f.W<QLineEdit>("ed_ChroParams"), QStringLiteral("MeCN/H2O 5:95 in 10 min"));
        QTest::keyClicks(f.W<QLineEdit>("le_Comment"), QStringLiteral("Boronic acid, forms anhydrides."));
        // Not deleted here, since the clipboard takes ownership in setMimeData. The drawing
        // measures 400 by 120, a ratio of 10 to 3, which the scheme size of 2010 by 603 checked
        // later preserves.
        auto *scheme = new QMimeData;
        scheme->setData(QStringLiteral("image/svg+xml"),
                        QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"120\">"
                                          "<text x=\"20\" y=\"65\" font-size=\"22\">PhBr + B(OMe)3 \u2192 PhB(OH)2"
                                          "</text></svg>"));
        QGuiApplication::clipboard()->setMimeData(scheme);
        f.W<QPushButton>("btn_InsertFromClipboard")->click();
    }

    // The department's reading of a PDF, from the record of what was typed.
    QString checkPdf(const QString &pdf, const QJsonObject &request, bool fields)
    {
        // Named after the PDF without its last suffix. The exported and the mailed PDF share a
        // file name, so the second check overwrites the request file of the first, with the same
        // content.
        const QString requestFile = out_.filePath(QFileInfo(pdf).completeBaseName() + QStringLiteral(".json"));
        QFile file(requestFile);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ") + requestFile;
        file.write(QJsonDocument(request).toJson());
        // Closing flushes the JSON to disk before the Python process opens it.
        file.close();
        // With the variable unset the path is empty, and the script and the template are then
        // looked for relative to the working directory.
        const QDir source(qEnvironmentVariable("QUORVEL_SOURCE_DIR"));
        QStringList arguments{source.filePath(QStringLiteral("tests/report/check_form_pdf.py")), QStringLiteral("--pdf"),
                              pdf, QStringLiteral("--request"), requestFile, QStringLiteral("--template"),
                              source.filePath(QStringLiteral("data/templates/QuorvelMS_MS.fr3"))};
        if (fields)
            arguments << QStringLiteral("--fields");
        QProcess check;
        check.start(QStringLiteral("/usr/bin/python3"), arguments);
        // Allows two minutes. The wait also returns false when the interpreter could not be
        // started, so this message covers both cases.
        if (!check.waitForFinished(120000))
            return QStringLiteral("the check did not finish");
        const QString output = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
        // An empty string stands for success, which is what the callers test for. Standard error
        // is part of the output so that a Python traceback shows up in the test log.
        return check.exitCode() == 0 ? QString() : output;
    }

    QJsonObject expectedRecord(const QString &programVersion)
    {
        QJsonArray organisation;
        // These values are read from the server and not written out here, so the expectation
        // follows the parameters stored there. servers_ must therefore exist before this is
        // called.
        for (const QString &name : {QStringLiteral("SendMail_MS"), QStringLiteral("HomePage_MS"), QStringLiteral("Faculty_MS"),
                                    QStringLiteral("Department_MS"), QStringLiteral("LabManager_MS"),
                                    QStringLiteral("Phone_MS"), QStringLiteral("Email_MS")})
            organisation << QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("value"), servers_->Parameter(name)}};
        // Must match the account the fixture logs on with. The group BEC also opens the PDF's file
        // name, and ABR the sample name.
        const QJsonObject user{{QStringLiteral("surname"), QStringLiteral("Brandt")},
                               {QStringLiteral("firstName"), QStringLiteral("Anna")},
                               {QStringLiteral("nameID"), QStringLiteral("ABR")},
                               {QStringLiteral("group"), QStringLiteral("BEC")},
                               {QStringLiteral("groupLong"), QStringLiteral("Becker Group, Heterocycles")},
                               {QStringLiteral("phone"), QStringLiteral("4123")},
                               {QStringLiteral("eMail"), QStringLiteral("a.brandt@zal.example")}};
        // Holds the wording and values of the finished form, not the keystrokes. The two masses
        // differ by the boron isotope: with boron-11 the formula weighs 122.0539, with the lighter
        // boron-10 it weighs 121.0575.
        const QJsonObject ms{
            {QStringLiteral("sampleName"), sampleName()},
            {QStringLiteral("sampleReturn"), true},
            {QStringLiteral("formula"), QStringLiteral("C6 H7 O2 B")},
            {QStringLiteral("unknownFormula"), false},
            {QStringLiteral("monoMassIUPAC"), QStringLiteral("122.0539")},
            {QStringLiteral("monoMassLowest"), QStringLiteral("121.0575")},
            {QStringLiteral("toxicity"), lines({"harmful / irritant"})},
            {QStringLiteral("properties"), lines({"air sensitive", "hygroscopic"})},
            {QStringLiteral("purification"), QStringLiteral("column chromatography")},
            {QStringLiteral("meltBoil"), QStringLiteral("boiling point")},
            {QStringLiteral("meltBoilValue"), QStringLiteral("80")},
            {QStringLiteral("pressure"), QStringLiteral("20")},
            {QStringLiteral("solvents"), lines({"Dichloromethane (DCM)", "Methanol (MeOH)"})},
            {QStringLiteral("dissolved"), true},
            {QStringLiteral("dissolvedIn"), lines({"Acetonitrile (MeCN)"})},
            {QStringLiteral("concentration"), QStringLiteral("1.5")},
            {QStringLiteral("meOH"), QStringLiteral("Sample is stable and soluble in Methanol")},
            {QStringLiteral("request"), QStringLiteral("Accurate Mass (± 0.005 Da)")},
            {QStringLiteral("methods"), lines({"APCI", "ESI"})},
            {QStringLiteral("separation"), QStringLiteral("HPLC (reversed phase)")},
            {QStringLiteral("chroParams"), QStringLiteral("MeCN/H2O 5:95 in 10 min")},
            {QStringLiteral("comment"), QStringLiteral("Boronic acid, forms anhydrides.")}};
        return {{QStringLiteral("kind"), QStringLiteral("ms")},
                {QStringLiteral("today"), QDate::currentDate().toString(Qt::ISODate)},
                {QStringLiteral("programVersionText"), programVersion},
                {QStringLiteral("contactDataChanged"), false},
                {QStringLiteral("user"), user},
                {QStringLiteral("organisation"), organisation},
                {QStringLiteral("ms"), ms}};
    }

    void saveScreenshots(const MSTabFixture &f, const QString &pdf)
    {
        const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
        // An unset variable and an empty one both skip the pictures.
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        f.main->resize(673, 936);
        f.main->show();
        QVERIFY(f.tab->grab().save(QDir(folder).filePath(QStringLiteral("ms-tab.png"))));
        f.main->hide();
        QProcess raster;
        // pdftoppm adds the .png suffix itself, so the target is given without one. The singlefile
        // option limits it to the first page and leaves out the page number.
        raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                  QStringLiteral("-singlefile"), pdf,
                                                  QDir(folder).filePath(QStringLiteral("form-ms-tab"))});
        // The exit code means something only once the process has ended, hence the order of the
        // two conditions. A failing QVERIFY leaves just this helper, which is why it is called
        // last.
        QVERIFY(raster.waitForFinished(60000) && raster.exitCode() == 0);
    }

private slots:
    // Qt Test runs this once before the test slot and skips the slot if it fails, so the slot can
    // use servers_ and out_ without checking them again.
    void initTestCase()
    {
        servers_ = std::make_unique<IssuingServers>(QStringLiteral("MS"));
        if (!servers_->Problem().isEmpty())
            QFAIL(qPrintable(servers_->Problem()));
        QVERIFY(out_.isValid());
    }

    void filledTabReachesTheDepartment()
    {
        TestSupport::MessageRecorder messages;
        MSTabFixture f(servers_->Settings());
        TUsageCounters counters(servers_->Settings());
        f.LogOn(&counters);
        Mail::TfrmMailForm mailWindow;
        f.main->SetMailWindow(&mailWindow);

        fillLikeAChemist(f);
        QCOMPARE(messages.Lines(), QStringList());
        QVERIFY(f.ButtonEnabled());
        // Read right before the button is pressed and compared as a difference, so the count left
        // by earlier runs does not matter.
        const int before = servers_->Counter(QStringLiteral("MS_Count"));

        QString exported;
        // Answers in place of a file dialog. It keeps the proposed file name but swaps the folder
        // for the temporary one, so the name can be checked below. The lambda refers to local
        // variables, so the previous provider has to be put back before this function ends.
        const auto previous = TReportPreview::SetSaveFileNameProvider([&](QWidget *, const QString &proposed) {
            exported = out_.filePath(QFileInfo(proposed).fileName());
            return exported;
        });
        // Has to be armed before btnMS is clicked, since the preview opens within that click.
        // Export comes first, because closing the preview ends it.
        OnNextModal([](QDialog *preview) {
            Child<QPushButton>(preview, "btnExport")->click();
            Child<QPushButton>(preview, "btnClose")->click();
        });
        f.W<QPushButton>("btnMS")->click();
        TReportPreview::SetSaveFileNameProvider(previous);

        QCOMPARE(messages.Lines(), QStringList());
        // On 5 March, sample ABR-140509 gives BEC_0305_ABR-140509.
        const QString stem = QStringLiteral("BEC_") + QDate::currentDate().toString(QStringLiteral("MMdd")) + u'_' + sampleName();
        QCOMPARE(QFileInfo(exported).fileName(), stem + QStringLiteral(".pdf"));
        QCOMPARE(servers_->Counter(QStringLiteral("MS_Count")), before + 1);
        // Has the same file name as the export but lies in the work folder, so the two PDFs are
        // separate files and are checked separately.
        const QString mailed = QDir(f.main->Context().WorkFolder).filePath(stem + QStringLiteral(".pdf"));
        QVERIFY2(QFileInfo::exists(mailed), qPrintable(mailed));
        const QJsonObject received = servers_->Mail().Received(QStringLiteral("starttls"), stem + QStringLiteral(".pdf"));
        QVERIFY2(!received.isEmpty(), "no mail arrived");
        bool attached = false;
        // Parts with another file name or none are passed over. Equal hashes show that the
        // attachment arrived byte for byte as the file in the work folder.
        for (const QJsonValue &part : received.value(QStringLiteral("parts")).toArray())
            if (part.toObject().value(QStringLiteral("filename")).toString() == stem + QStringLiteral(".pdf"))
                attached = part.toObject().value(QStringLiteral("sha256")).toString().toLatin1() == MailFixture::Sha256(mailed);
        QVERIFY(attached);

        // Nothing on the tab is reset: the next form differs by one input.
        QVERIFY(f.ButtonEnabled());
        QCOMPARE(f.W<QLineEdit>("ed_SampleNameMS")->text(), sampleName());
        QCOMPARE(f.tab->FormData().MS.Request, QStringLiteral("Accurate Mass (± 0.005 Da)"));
        QCOMPARE(f.tab->Scheme().size(), QSize(2010, 603));

        // One record serves both PDFs; only the mailed one is also checked with the fields option.
        const QJsonObject record = expectedRecord(f.main->Context().ProgramVersionText);
        QString problems = checkPdf(exported, record, false);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        problems = checkPdf(mailed, record, true);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        saveScreenshots(f, exported);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it.
QTEST_MAIN(TestMSTabIssuing)
#include "tst_mstabissuing.moc"
