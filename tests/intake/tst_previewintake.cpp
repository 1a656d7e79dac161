// Forms issued the way the window issues them: filled by the issuer, shown in
// the preview, and exported from it to PDF by the user. Each exported file
// must read back through the department's reader to the record it was issued
// from, without problems.
#include "iissuingsteps.h"
#include "modaldialog.h"
#include "requestfixture.h"
#include "tformdatajson.h"
#include "tformintake.h"
#include "tformissuer.h"
#include "tformreport.h"
#include "treportpreview.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::SourceFile;
using TestSupport::RequestFixture;
using namespace Quorvel;
using Quorvel::Intake::TIntakeKind;
using Quorvel::Report::TReportPreview;

namespace {

// The window's preview step: the modal preview, in which the user exports.
class PreviewSteps : public Issuing::IIssuingSteps
{
public:
    void ShowPreview(Report::TFormReport &report) override
    {
        // The clicks must be arranged before exec, which blocks until the dialog closes. Export
        // comes first, since closing ends the preview.
        TestSupport::OnNextModal([](QDialog *preview) {
            TestSupport::Child<QPushButton>(preview, "btnExport")->click();
            TestSupport::Child<QPushButton>(preview, "btnClose")->click();
        });
        TReportPreview preview(report);
        preview.exec();
    }
};

} // namespace

// Runs the whole way from request to issuer, preview, PDF file and reader, once per kind of form.
class TestPreviewIntake : public QObject
{
    Q_OBJECT

    QTemporaryDir home_; // the settings file that remembers the export folder

private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        // Both variables are set before the first preview opens, so the remembered export folder
        // lands in the temporary home and not in the settings of whoever runs the tests.
        qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
        qputenv("HOME", home_.path().toUtf8());
    }

    // Empty expectations mean that the reader must leave the field empty. Names and abbreviation
    // are expected for the MS form alone, whose PDF417 code carries them.
    void exportedFormReadsBack_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("templateFile");
        QTest::addColumn<TIntakeKind>("kind");
        QTest::addColumn<QStringList>("names"); // first name, surname as the PDF417 code spells them
        QTest::addColumn<QString>("sampleName");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("fileStem");
        QTest::addColumn<QString>("abbreviation");
        QTest::addColumn<QString>("departmentPage");
        QTest::newRow("MS") << "request_ms.json" << "QuorvelMS_MS.fr3" << TIntakeKind::MS
                            << QStringList{"Xoey", "Zuemss"} << "1AB-17" << "C6H12O6" << "ABC_0820_1AB-17"
                            << "Xo. Zuemss, ABC, 1AB-17" << "https://ms.chem.example.org/";
        QTest::newRow("CHN") << "request_chn.json" << "QuorvelMS_CHN.fr3" << TIntakeKind::CHN << QStringList{"", ""}
                             << "1AB-C17" << "C6H12O6" << "ABC_0105_1AB-C17" << ""
                             << "https://chn.chem.example.org/submission";
        // The XPS form yields no formula, and its sample name shows that parentheses survive in
        // the file name.
        QTest::newRow("XPS") << "request_xps.json" << "QuorvelMS_XPS.fr3" << TIntakeKind::XPS << QStringList{"", ""}
                             << "1AB-Film(3)" << "" << "ABC_0305_1AB-Film(3)" << ""
                             << "https://xps.chem.example.org/";
    }

    void exportedFormReadsBack()
    {
        QFETCH(QString, request);
        QFETCH(QString, templateFile);
        const Issuing::TFormData data = RequestFixture(request);

        QTemporaryDir dir;
        QString exported;
        // Stands in for the save dialog. Only the folder of the proposal is replaced; its file
        // name is kept, so the last check can compare the name proposed by the preview with the
        // stem read from the codes.
        const auto previous = TReportPreview::SetSaveFileNameProvider([&](QWidget *, const QString &proposed) {
            exported = dir.filePath(QFileInfo(proposed).fileName());
            return exported;
        });
        PreviewSteps steps;
        Issuing::TFormIssuer issuer(steps);
        Issuing::TIssueSetup setup;
        setup.TemplatePath = SourceFile(QStringLiteral("data/templates/") + templateFile);
        setup.WorkFolder = dir.filePath(QStringLiteral("work"));
        const Issuing::TIssueResult issued = issuer.Issue(data, setup);
        // The provider refers to the locals dir and exported, so it must be taken back before this
        // function ends. It happens ahead of the first check because a failing check returns at
        // once.
        TReportPreview::SetSaveFileNameProvider(previous);
        QVERIFY(issued.Issued);
        // Shows that the preview really exported, and to the path the provider gave, before that
        // file is read.
        QCOMPARE(issuer.Report().ExportedPdfPath, exported);

        // The reader knows no department pages: the kind comes from the PDF.
        const Intake::TIntakeResult read = Intake::TFormIntake(Intake::TDepartmentPages()).ReadFile(exported);
        QCOMPARE(read.PagesWithoutRecord, QList<int>());
        // Guards the call of first() below, which needs a non-empty list.
        QCOMPARE(read.Records.size(), 1);
        const Intake::TIntakeRecord &record = read.Records.first();
        QCOMPARE(record.Problems, QStringList());
        // QTEST compares with the table column of that name, so these columns need no QFETCH.
        QTEST(record.Kind, "kind");
        QFETCH(QStringList, names);
        QCOMPARE(QStringList({record.FirstName, record.Surname}), names);
        QCOMPARE(record.Group, QStringLiteral("ABC"));
        QTEST(record.SampleName, "sampleName");
        QTEST(record.Formula, "formula");
        QTEST(record.FileStem, "fileStem");
        QTEST(record.Abbreviation, "abbreviation");
        QTEST(record.DepartmentPage, "departmentPage");
        // The file name on disk must equal the stem found inside the PDF.
        QCOMPARE(QFileInfo(exported).completeBaseName(), record.FileStem);
    }
};

QTEST_MAIN(TestPreviewIntake)
#include "tst_previewintake.moc"
