// The codes of a page are read in a process of their own: a page on which
// the barcode library reads out of bounds must cost that page only, and what
// crosses the pipes must come back as it was sent or be refused.
#include "sourcetree.h"
#include "tcodereaderprocess.h"
#include "tformdocument.h"
#include "tformintake.h"

#include <QBuffer>
#include <QtTest>

using namespace Quorvel::Intake;
using TestSupport::SourceFile;

namespace {

// A page found by fuzzing on which zxing-cpp 1.4's PDF417 decoder reads far
// out of bounds (a crash in ModulusPoly::evaluateAt).
QImage faultyPage()
{
    QImage page(SourceFile(QStringLiteral("tests/intake/fixtures/pdf417_reader_fault.png")));
    if (page.isNull())
        qFatal("the faulty page fixture cannot be read");
    return page;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(QUORVEL_TEST_ASAN)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif

QByteArray pageMessage(const QImage &gray)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TCodeReaderProcess::WritePage(buffer, gray);
    return buffer.data();
}

} // namespace

class TestCodeReaderProcess : public QObject
{
    Q_OBJECT

private slots:
    void faultyPageStopsTheReaderOnly()
    {
        // Where the stray read lands on memory that is mapped (the normal
        // build, depending on the address layout), the reader goes on; under
        // AddressSanitizer it always stops. Either way the intake goes on.
        const TFormIntake intake{TDepartmentPages()};
        bool stopped = false;
        try {
            intake.ReadPage(faultyPage());
        } catch (const TIntakeError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("code reader stopped")), e.what());
            stopped = true;
        }
        if (AddressSanitizer)
            QVERIFY2(stopped, "the sanitizer build's reader read past the end without stopping");
        // The reader that stopped is replaced for the next page.
        QImage blank(200, 100, QImage::Format_Grayscale8);
        blank.fill(255);
        QVERIFY(!intake.ReadPage(blank));
        TCodeReaderProcess reader;
        QVERIFY(reader.Scan(blank).isEmpty());
    }

    void codesCrossThePipesUnchanged()
    {
        const TReadCodes codes{{QStringLiteral("Code128"), QStringLiteral("MS-MKE-0012"), true, QString()},
                               {QStringLiteral("PDF417"), QString(), false, QStringLiteral("Checksum error")},
                               {QStringLiteral("QRCode"), QStringLiteral("https://ms.example.org/?ä\n"), true, QString()}};
        const std::optional<TReadCodes> back = TCodeReaderProcess::CodesOf(TCodeReaderProcess::CodesMessage(codes));
        QVERIFY(back);
        QCOMPARE(back->size(), codes.size());
        for (qsizetype i = 0; i < codes.size(); ++i) {
            QCOMPARE(back->at(i).Format, codes.at(i).Format);
            QCOMPARE(back->at(i).Text, codes.at(i).Text);
            QCOMPARE(back->at(i).Readable, codes.at(i).Readable);
            QCOMPARE(back->at(i).Error, codes.at(i).Error);
        }
    }

    void brokenMessagesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("message");
        const QByteArray whole = TCodeReaderProcess::CodesMessage({{QStringLiteral("QRCode"), QStringLiteral("x"), true, {}}});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << whole.left(whole.size() - 3);
        QTest::newRow("trailing bytes") << whole + QByteArray("!");
        QTest::newRow("other magic") << QByteArray("XXXX") + whole.mid(4);
    }

    void brokenMessagesAreRefused()
    {
        QFETCH(QByteArray, message);
        QVERIFY(!TCodeReaderProcess::CodesOf(message));
    }

    void pagesRoundTripAndOversizedOnesAreRefused()
    {
        QImage gray(7, 3, QImage::Format_Grayscale8);
        for (int y = 0; y < gray.height(); ++y)
            for (int x = 0; x < gray.width(); ++x)
                gray.scanLine(y)[x] = uchar(x * 30 + y);
        QByteArray message = pageMessage(gray);
        QBuffer in(&message);
        in.open(QIODevice::ReadOnly);
        const std::optional<QImage> back = TCodeReaderProcess::ReadPage(in);
        QVERIFY(back);
        QCOMPARE(*back, gray);

        QByteArray huge = pageMessage(QImage());
        huge.replace(4, 8, QByteArray::fromHex("7fffffff7fffffff"));
        QBuffer hugeIn(&huge);
        hugeIn.open(QIODevice::ReadOnly);
        QVERIFY(!TCodeReaderProcess::ReadPage(hugeIn));
    }
};

QTEST_MAIN(TestCodeReaderProcess)
#include "tst_codereaderprocess.moc"
