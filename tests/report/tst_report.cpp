// The report core without windows: template loading, barcode symbols, font
// fitting, object operations and the work folder.
#include "sourcetree.h"
#include "tbarcodesymbol.h"
#include "tformreport.h"
#include "tqrcode.h"
#include "treportrenderer.h"
#include "ttemplateloader.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::SourceFile;
using namespace Quorvel;
using namespace Quorvel::Report;

namespace {

QString templatePath(const char *fileName)
{
    return SourceFile(QStringLiteral("data/templates/") + QLatin1String(fileName));
}

// The frame supplies the root and the page that the "wrong root" and "no page" rows leave out. A
// row built with it is therefore turned down for its object markup and not for the frame.
QByteArray minimalTemplate(const QByteArray &objects)
{
    return "<?xml version=\"1.0\"?><report><page>" + objects + "</page></report>";
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the _data function first and then runs the test of the same name once for each
    // row it added.
    void loaderRejectsMalformed_data();
    void loaderRejectsMalformed();

    void loaderSurvivesDamagedFiles();

    void qrBitmapHasOnePixelPerModule();
    void qrPaintScale_data();
    void qrPaintScale();

    void fontFittingShrinksOverlongName();
    void fontFittingStopsAtFourPoints();
    void fontFittingLeavesOtherObjects();

    void operationsSkipMissingAndOtherKinds();


    void clearWorkFolder();
};



// Each row pairs a document with a fragment of the expected message. The fragment names the
// offending part, so a document rejected for some other reason fails its row.
void TestReport::loaderRejectsMalformed_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    // Both elements are left open. The fragment pins no wording of the parser, since "line" also
    // occurs in the prefix that the test function checks for each row.
    QTest::newRow("not xml") << QByteArray("<report><page>") << QString("line");
    QTest::newRow("wrong root") << QByteArray("<form/>") << QString("root element");
    QTest::newRow("no page") << QByteArray("<report/>") << QString("no <page>");
    QTest::newRow("unknown kind") << minimalTemplate("<script x='0' y='0' w='1' h='1'/>") << QString("unknown object kind");
    QTest::newRow("unknown attribute") << minimalTemplate("<text x='0' y='0' w='1' h='1' onload='x'/>")
                                       << QString("unknown attribute 'onload'");
    QTest::newRow("bad number") << minimalTemplate("<text x='a' y='0' w='1' h='1'/>") << QString("'x' is not a number");
    // Only h is left out, so the message has to name that one attribute in quotes.
    QTest::newRow("missing geometry") << minimalTemplate("<text x='0' y='0' w='1'/>") << QString("'h'");
    QTest::newRow("rotation") << minimalTemplate("<text x='0' y='0' w='1' h='1' rotate='45'/>") << QString("rotate");
    // The second object lies at y 2, and the two share nothing but the name. Names have to be
    // unique because the report looks its objects up by name.
    QTest::newRow("duplicate name")
        << minimalTemplate("<text name='A' x='0' y='0' w='1' h='1'/><text name='A' x='0' y='2' w='1' h='1'/>")
        << QString("used twice");
    // Apart from the DOCTYPE and the reference to its entity, this is a complete template. It must
    // be turned down and not loaded with the content of an outside file in the text.
    QTest::newRow("entity") << QByteArray("<!DOCTYPE r [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><report><page>"
                                          "<text x='0' y='0' w='1' h='1'>&e;</text></page></report>")
                            << QString("not allowed");
    // The drawing inside a picture is checked as well as the template's own elements: the message
    // has to name the element within the svg.
    QTest::newRow("script in drawing")
        << minimalTemplate("<picture x='0' y='0' w='1' h='1'><svg><script>alert(1)</script></svg></picture>")
        << QString("<script> is not allowed");
    QTest::newRow("external image in drawing")
        << minimalTemplate("<picture x='0' y='0' w='1' h='1'><svg><image href='/etc/x.png'/></svg></picture>")
        << QString("not allowed");
    QTest::newRow("barcode type") << minimalTemplate("<barcode x='0' y='0' w='1' h='1' type='ean13'/>")
                                  << QString("not supported");
}

void TestReport::loaderRejectsMalformed()
{
    // The column names and types must match those in the _data function, or QFETCH aborts the run.
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!TTemplateLoader::LoadData(xml, &error, QStringLiteral("t.fr3")));
    QVERIFY2(error.contains(message), qPrintable(error));
    // The name given as the third argument comes first in the message. Without it the message
    // starts at "line ", as the damaged files below show.
    QVERIFY2(error.startsWith(QStringLiteral("t.fr3, line ")), qPrintable(error));
}

void TestReport::loaderSurvivesDamagedFiles()
{
    // Truncated and bit-flipped copies of a shipped template either load or
    // give an error naming a line; none may crash the loader.
    QFile file(templatePath("QuorvelMS_CHN.fr3"));
    // The shipped template is only read. The damage is done to copies in memory.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    int rejected = 0;
    // The same offset serves both kinds of damage. The first pass, with cut at 0, hands the loader
    // an empty document, and since cut stays below the size, no truncated copy is ever the whole
    // file.
    for (qsizetype cut = 0; cut < good.size(); cut += 53) {
        QByteArray damaged = good.left(cut);
        QString error;
        if (!TTemplateLoader::LoadData(damaged, &error)) {
            ++rejected;
            QVERIFY2(error.startsWith(QStringLiteral("line ")), qPrintable(error));
        }
        // Starting again from the good bytes keeps the two kinds of damage apart: this copy has
        // its full length and differs in exactly one byte.
        damaged = good;
        // Flipping 0x20 turns a letter into its other case, so "a" becomes "A", which inside a
        // text may still load. It turns "<" (0x3C) into 0x1C, a character that XML does not allow.
        damaged[cut] = char(damaged[cut] ^ 0x20);
        if (!TTemplateLoader::LoadData(damaged, &error))
            QVERIFY2(error.startsWith(QStringLiteral("line ")), qPrintable(error));
    }
    // The checks in the loop run only after a rejection, so a loader that accepted everything
    // would pass them all. This line rules that out.
    QVERIFY(rejected > 0);
}










void TestReport::qrBitmapHasOnePixelPerModule()
{
    TQRCode qr;
    // Without a text there is no symbol, and the bitmap is null rather than an empty white square.
    QVERIFY(qr.Bitmap().isNull());
    QCOMPARE(qr.QuietZone(), 4);
    QCOMPARE(qr.Encoding(), TQRCodeEncoding::qrAuto);
    qr.SetText(QStringLiteral("Quorvel"));
    QCOMPARE(qr.Bitmap().size(), QSize(21 + 8, 21 + 8)); // version 1 and four modules of quiet zone
    // The new quiet zone takes effect without setting the text again: 21 modules and one on either
    // side make 23.
    qr.SetQuietZone(1);
    QCOMPARE(qr.Bitmap().size(), QSize(23, 23));
    // finder pattern in the top left corner, quiet zone white
    QCOMPARE(qr.Bitmap().pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    // With one module of quiet zone the finder pattern covers pixels 1 to 7. (1, 1) and (7, 1) are
    // corners of its dark ring, (2, 2) lies in the light ring and (4, 4) is the middle of the dark
    // core.
    QCOMPARE(qr.Bitmap().pixel(1, 1) & 0xFFFFFF, 0u);
    QCOMPARE(qr.Bitmap().pixel(7, 1) & 0xFFFFFF, 0u);
    QCOMPARE(qr.Bitmap().pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
    QCOMPARE(qr.Bitmap().pixel(4, 4) & 0xFFFFFF, 0u);
    // the symbol the forms draw is the one the bitmap shows
    QVERIFY(qr.Symbol());
    // The bitmap is shifted by the quiet zone of 1, so module (0, 0) is pixel (1, 1). pixel()
    // takes the column first and Module() the row first; mixing them up would compare with a
    // mirrored symbol.
    for (int row = 0; row < qr.Symbol()->Rows(); ++row)
        for (int column = 0; column < qr.Symbol()->Width(); ++column)
            QCOMPARE((qr.Bitmap().pixel(column + 1, row + 1) & 0xFFFFFF) == 0, qr.Symbol()->Module(row, column));
    // Clearing the text has to drop both the bitmap and the symbol, or the old code would still be
    // drawn.
    qr.SetText(QString());
    QVERIFY(qr.Bitmap().isNull());
    QVERIFY(!qr.Symbol());
    // the byte encodings hand over the bytes as they are
    QCOMPARE(TQRCode::EncodedBytes(QStringLiteral("ä"), TQRCodeEncoding::qrISO88591), QByteArray("\xE4"));
    // In UTF-8 the letter is C3 A4, and this encoding puts the byte order mark EF BB BF in front
    // of it.
    QCOMPARE(TQRCode::EncodedBytes(QStringLiteral("ä"), TQRCodeEncoding::qrUTF8BOM), QByteArray("\xEF\xBB\xBF\xC3\xA4"));
}

void TestReport::qrPaintScale_data()
{
    QTest::addColumn<QSize>("control");
    QTest::addColumn<QSize>("bitmap");
    QTest::addColumn<int>("scale");
    // The scale is the whole number of pixels per module that fits both ways: 66 / 23 gives 2.9
    // and 57 / 23 gives 2.5, so 2.
    QTest::newRow("66 by 57, 23 modules") << QSize(66, 57) << QSize(23, 23) << 2;
    // 50 / 23 gives 2, while the height alone would allow 8.
    QTest::newRow("narrow control uses its width") << QSize(50, 200) << QSize(23, 23) << 2;
    QTest::newRow("square") << QSize(100, 100) << QSize(25, 25) << 4;
    // A symbol that does not fit even at one pixel per module gets 0 and is not squeezed in.
    QTest::newRow("too small") << QSize(20, 20) << QSize(23, 23) << 0;
    // A default QSize is -1 by -1, and that too must come out as 0.
    QTest::newRow("no symbol") << QSize(66, 57) << QSize() << 0;
}

void TestReport::qrPaintScale()
{
    QFETCH(QSize, control);
    QFETCH(QSize, bitmap);
    QFETCH(int, scale);
    QCOMPARE(TQRCode::PaintScale(control, bitmap), scale);
}


void TestReport::fontFittingShrinksOverlongName()
{
    // A name that needs 150 points at 10 points in a 120-point-wide object.
    TFontSpec font;
    font.Size = 10;
    QString name = QStringLiteral("Zümß, Xöy");
    // The name grows one letter at a time, so it passes 150 points by less than the width of one
    // x. The check after the loop holds it below 156.
    while (TReportRenderer::TextWidthPoints(font, name) < 150)
        name += u'x';
    QVERIFY(TReportRenderer::TextWidthPoints(font, name) < 156);

    TReportObject object;
    object.Name = QStringLiteral("ClientName");
    // The object's rectangle is in millimetres and text widths are in points: 120 points * 25.4 /
    // 72 is about 42.3 mm.
    object.Rect = QRectF(0, 0, 120 * 25.4 / 72, 6);
    object.Text = name;
    object.Font.Size = 18; // the template's own size is replaced by the start size
    TFormReport::FitFont(object);
    QVERIFY2(object.Font.Size < 10 && object.Font.Size >= 4, qPrintable(QString::number(object.Font.Size)));
    // Sizes are whole points. Scaling 10 points by 120 / 150 gives about 8, so the result lies
    // near that.
    QCOMPARE(object.Font.Size, std::floor(object.Font.Size));
    QVERIFY(TReportRenderer::TextWidthPoints(object.Font, name) <= 120);
    // One point more must no longer fit. This shows that the fitting stops at the largest size
    // that fits and not merely at some smaller one.
    TFontSpec larger = object.Font;
    larger.Size += 1;
    QVERIFY(TReportRenderer::TextWidthPoints(larger, name) > 120);
}

void TestReport::fontFittingStopsAtFourPoints()
{
    TReportObject object;
    object.Name = QStringLiteral("SampleName");
    // 10 mm are about 28 points, far too narrow for 80 wide letters even at 4 points. The size
    // stops at 4 all the same and the text stays too long.
    object.Rect = QRectF(0, 0, 10, 6);
    object.Text = QString(80, u'W');
    TFormReport::FitFont(object);
    QCOMPARE(object.Font.Size, 4.0);

    // One letter fits at once, so the result is the start size for this name, 8. The object still
    // carries the 4 from the call before, so the fitting must not begin at the current size.
    object.Name = QStringLiteral("Email_XPS");
    object.Text = QStringLiteral("a");
    TFormReport::FitFont(object);
    QCOMPARE(object.Font.Size, 8.0);
}

void TestReport::fontFittingLeavesOtherObjects()
{
    TReportObject object;
    // Rectangle and text are the same as in the four-point test, which leaves the name to decide
    // that this object keeps its size.
    object.Name = QStringLiteral("Comment");
    object.Rect = QRectF(0, 0, 10, 6);
    object.Text = QString(80, u'W');
    object.Font.Size = 9;
    TFormReport::FitFont(object);
    QCOMPARE(object.Font.Size, 9.0);
}




void TestReport::operationsSkipMissingAndOtherKinds()
{
    TFormReport report;
    QVERIFY(report.LoadTemplate(SourceFile(QStringLiteral("tests/report/fixtures/lacking.fr3"))));
    // No check follows this call; it only has to return.
    report.SetReportText(QStringLiteral("Nowhere"), QStringLiteral("x"));
    report.SetReportBarcode(QStringLiteral("GroupBAR"), QStringLiteral("ABC")); // a text object here
    QCOMPARE(report.Template().Find(QStringLiteral("GroupBAR"))->Text, QString());
    report.SetReportText(QStringLiteral("SampleBarCode"), QStringLiteral("x")); // a barcode object
    QCOMPARE(report.Template().Find(QStringLiteral("SampleBarCode"))->Text, QString());
    report.ShowReportPicture(QStringLiteral("ClientName"), false);
    QVERIFY(report.Template().Find(QStringLiteral("ClientName"))->Visible);
    // This object refused a plain text above and now takes a value, so the setter has to match the
    // kind of the object.
    report.SetReportBarcode(QStringLiteral("SampleBarCode"), QStringLiteral("1AB-17"));
    const TReportObject *barcode = report.Template().Find(QStringLiteral("SampleBarCode"));
    QCOMPARE(barcode->Text, QStringLiteral("1AB-17"));
    // the renderer gets the encoded symbol, not the text
    QVERIFY(barcode->Symbol);
    QCOMPARE(barcode->Symbol->Type(), TBarcodeSymbol::TType::Code128B);
    QCOMPARE(barcode->Symbol->Data(), QByteArray("1AB-17"));
    // An empty value has to remove the symbol set just before, or the form would go on showing the
    // bars of the old number.
    report.SetReportBarcode(QStringLiteral("SampleBarCode"), QString()); // nothing to encode, no bars
    QVERIFY(!report.Template().Find(QStringLiteral("SampleBarCode"))->Symbol);
}









void TestReport::clearWorkFolder()
{
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("QuorvelMS"));
    QVERIFY(QDir().mkpath(work));
    // QDir leaves hidden files out of a listing unless asked for them. If .hidden were overlooked,
    // the folder would not be empty and could not be removed.
    for (const char *name : {"a.pdf", "b.pdf", ".hidden"}) {
        QFile file(QDir(work).filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A link planted in the folder goes, the files it points to stay.
    const QString kept = dir.filePath(QStringLiteral("kept.txt"));
    {
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(kept, QDir(work).filePath(QStringLiteral("c.pdf"))));
    // This link leads back to the parent folder. Following it while deleting would take kept.txt
    // and the work folder's surroundings along.
    QVERIFY(QFile::link(dir.path(), QDir(work).filePath(QStringLiteral("up"))));
    TFormReport::ClearWorkFolder(work);
    // The folder itself goes too, not just its content.
    QVERIFY(!QDir(work).exists());
    QVERIFY(QFile::exists(kept));
    TFormReport::ClearWorkFolder(work); // gone already: nothing to report
}


// QTEST_MAIN sets up a GUI application object, which Qt needs for measuring fonts. The guiless
// variant would not do here.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
