// The window parts of the report engine, driven offscreen: the QR code
// control and the preview window.
#include "messagerecorder.h"
#include "requestfixture.h"
#include "tformdatajson.h"
#include "tformgenerator.h"
#include "tformreport.h"
#include "tqrbarcode.h"
#include "treportpreview.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::SourceFile;
using TestSupport::RequestFixture;
using namespace Quorvel::Report;

namespace {

// QVERIFY returns from the function it stands in. If the template does not load, the test is
// marked as failed, but the caller still carries on with its next line.
void fillCHN(TFormReport &report)
{
    const Quorvel::Issuing::TFormData data = RequestFixture(QStringLiteral("request_chn.json"));
    Quorvel::Issuing::TOrganisationSettings settings;
    QVERIFY(Quorvel::Issuing::TFormGenerator::Fill(report, SourceFile(QStringLiteral("data/templates/QuorvelMS_CHN.fr3")), data, settings)
                .Loaded);
}

// The rectangle of black pixels in an image.
QRect inkBounds(const QImage &image)
{
    // The rectangle starts out null and uniting it with the first black pixel gives just that
    // pixel. An image without ink therefore returns a null rectangle. Only pure black counts, so
    // grey edges do not widen the bounds.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

class TestReportUi : public QObject
{
    Q_OBJECT

    QTemporaryDir home_; // the user's settings file and documents folder

private slots:
    // Qt Test calls init before each test function, so no test sees an export folder that another
    // one stored.
    void init();
    void qrControlDrawsAtWholeScale();
    void qrControlWithoutSymbolIsWhite();
    void previewControlsAndZoom();
    void previewExportMarksIssued();
    void previewCancelledExportLeavesFlag();
    void previewPrintMarksIssued();
};

void TestReportUi::init()
{
    // A settings file of each test's own, without a remembered export folder.
    static int run = 0;
    // Each call gets a numbered folder of its own, 1, 2 and so on, under the one temporary folder
    // that lives as long as the test object.
    const QString home = home_.filePath(QString::number(++run));
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    // On Linux the documents folder is found through the home and configuration folders, so the
    // default export folder moves along with these variables.
    qputenv("HOME", home.toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
}

void TestReportUi::qrControlDrawsAtWholeScale()
{
    TQRBarCode control;
    // The smaller side decides: 57 / 23 gives 2 whole pixels per module, and the symbol covers 46
    // by 46 pixels of the control.
    control.resize(66, 57);
    control.SetQuietZone(1);
    control.SetText(QStringLiteral("Quorvel"));
    QCOMPARE(control.Bitmap().size(), QSize(23, 23));
    // RGB32 has no transparency, so the colour comparisons see plain opaque pixels.
    const QImage shot = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(66, 57));
    // symbol at scale 2 from the top left corner: 21 modules of ink after one module of quiet zone
    QCOMPARE(inkBounds(shot), QRect(2, 2, 42, 42));
    // Column 46 is the first one to the right of the symbol, whose 23 modules take columns 0 to
    // 45. The rest of the control has to be white as well.
    QCOMPARE(shot.pixel(46, 10) & 0xFFFFFF, 0xFFFFFFu);
}

void TestReportUi::qrControlWithoutSymbolIsWhite()
{
    TQRBarCode control;
    control.resize(66, 57);
    const QImage shot = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // No text has been set yet, so there must be no ink at all.
    QVERIFY(inkBounds(shot).isNull());
    QCOMPARE(shot.pixel(30, 30) & 0xFFFFFF, 0xFFFFFFu);
    control.SetText(QStringLiteral("Quorvel"));
    // The 21 modules alone, without any quiet zone, need more than 20 pixels. The control then
    // stays white and does not draw a cut-off code.
    control.resize(20, 20); // smaller than the symbol: scale 0
    QVERIFY(inkBounds(control.grab().toImage().convertToFormat(QImage::Format_RGB32)).isNull());
}

void TestReportUi::previewControlsAndZoom()
{
    TFormReport report;
    fillCHN(report);
    TReportPreview preview(report);
    preview.resize(800, 900);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    for (const char *name : {"btnPrint", "btnExport", "btnPageSetup", "btnWholePage", "btnZoomIn", "btnZoomOut", "btnClose"})
        QVERIFY2(preview.findChild<QPushButton *>(QLatin1String(name)), name);
    QVERIFY(preview.isModal());
    // Clicking the button first gives a known zoom to compare the later steps with, whatever the
    // window chose when it opened.
    preview.findChild<QPushButton *>(QStringLiteral("btnWholePage"))->click();
    const double whole = preview.Zoom();
    QVERIFY(whole > 0.1 && whole < 2);
    preview.findChild<QPushButton *>(QStringLiteral("btnZoomIn"))->click();
    QVERIFY(preview.Zoom() > whole);
    // One step out may only undo the step in. The second one has to go below the whole-page zoom.
    preview.findChild<QPushButton *>(QStringLiteral("btnZoomOut"))->click();
    preview.findChild<QPushButton *>(QStringLiteral("btnZoomOut"))->click();
    QVERIFY(preview.Zoom() < whole);
    // The label shows the factor as a rounded percentage, so 0.734 would read "73 %".
    QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("lblZoom"))->text(),
             QStringLiteral("%1 %").arg(qRound(preview.Zoom() * 100)));
    // Looking and zooming must not count as issuing the form.
    QVERIFY(!report.PrintedOrExported);
}

void TestReportUi::previewExportMarksIssued()
{
    TFormReport report;
    fillCHN(report);
    QTemporaryDir dir;
    QString proposed;
    const QString target = dir.filePath(QStringLiteral("exported.pdf"));
    // The provider replaces the file dialog for every preview, as it is static. The old one is
    // kept to be put back, because the new one refers to local variables of this test.
    const auto previous = TReportPreview::SetSaveFileNameProvider([&](QWidget *, const QString &name) {
        proposed = name;
        return target;
    });
    TReportPreview preview(report);
    preview.findChild<QPushButton *>(QStringLiteral("btnExport"))->click();
    // The file is named by the form file stem; the dialog starts in the
    // documents folder the first time and in the folder of the last export
    // after it, also in a later run.
    QCOMPARE(proposed, QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                           .filePath(QStringLiteral("ABC_0105_1AB-C17.pdf")));
    // A second window has to find the last folder anew, so the folder cannot be held in the first
    // window alone.
    TReportPreview again(report);
    again.findChild<QPushButton *>(QStringLiteral("btnExport"))->click();
    TReportPreview::SetSaveFileNameProvider(previous);
    // Only the folder follows the last export. The proposed name is again the form's own and not
    // the "exported.pdf" chosen before.
    QCOMPARE(proposed, dir.filePath(QStringLiteral("ABC_0105_1AB-C17.pdf")));
    QVERIFY(report.PrintedOrExported);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF-1.7"));
    QVERIFY(!pdf.contains("/AcroForm")); // the CHN generator switches the fields off for the preview's export
}

void TestReportUi::previewCancelledExportLeavesFlag()
{
    TFormReport report;
    fillCHN(report);
    QTemporaryDir elsewhere;
    // An empty name is what a cancelled dialog returns.
    const auto previous = TReportPreview::SetSaveFileNameProvider([](QWidget *, const QString &) { return QString(); });
    TReportPreview preview(report);
    QVERIFY(!preview.ExportToPdf());
    QVERIFY(!report.PrintedOrExported);
    // A failed export does not move the starting folder either.
    TReportPreview::SetSaveFileNameProvider([&](QWidget *, const QString &) {
        // The parent folders do not exist, so the file cannot be created and the export fails
        // after a name was chosen.
        return elsewhere.filePath(QStringLiteral("missing/folder/form.pdf"));
    });
    TestSupport::MessageRecorder messages;
    QVERIFY(!preview.ExportToPdf());
    // The failure is reported to the user once.
    QCOMPARE(messages.requests.size(), 1);
    QString proposed;
    // This provider notes the proposal and then cancels, so the starting folder can be read
    // without writing a file.
    TReportPreview::SetSaveFileNameProvider([&](QWidget *, const QString &name) {
        proposed = name;
        return QString();
    });
    QVERIFY(!preview.ExportToPdf());
    TReportPreview::SetSaveFileNameProvider(previous);
    // Neither the cancelled nor the failed export was remembered, so the proposal still lies in
    // the documents folder. This relies on the fresh settings from init.
    QCOMPARE(QFileInfo(proposed).absolutePath(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void TestReportUi::previewPrintMarksIssued()
{
    TFormReport report;
    fillCHN(report);
    TReportPreview preview(report);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // PrintTo is given the printer directly, and writing to a PDF file lets the test run without a
    // print dialog or a device.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    QVERIFY(preview.PrintTo(printer));
    QVERIFY(report.PrintedOrExported);
    // The size limit catches a file that was created but holds little or nothing of the form.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("printed.pdf"))).size() > 10000);
}

QTEST_MAIN(TestReportUi)
#include "tst_reportui.moc"
