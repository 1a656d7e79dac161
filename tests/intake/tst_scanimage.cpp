// The cleaning pass of the code scanner on small drawn pages: it must take
// away specks a pixel in size and leave upright bars, however thin, as they
// are; the page turned and cleaned in one pass must equal the two steps.
#include "tscanimage.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

using Quorvel::Intake::TScanImage;

namespace {

// Bars one to four pixels wide on white, standing upright, 40 pixels high.
QImage bars()
{
    QImage page(60, 40, QImage::Format_Grayscale8);
    page.fill(255);
    QPainter painter(&page);
    int x = 4;
    for (const int width : {1, 2, 3, 4, 1, 1, 2}) {
        painter.fillRect(x, 0, width, 40, Qt::black);
        x += width + width % 3 + 1;
    }
    return page;
}

QImage withSpecks(QImage page, const QList<QPoint> &specks)
{
    for (const QPoint &at : specks) {
        uchar &pixel = page.scanLine(at.y())[at.x()];
        pixel = 255 - pixel;
    }
    return page;
}

} // namespace

class TestScanImage : public QObject
{
    Q_OBJECT

private slots:
    void cleaningKeepsUprightBars()
    {
        QCOMPARE(TScanImage::DespeckledAlongColumns(bars()), bars());
    }

    void cleaningTakesAwaySpecks()
    {
        // Dark specks on white, white specks in bars, on bar edges and in
        // the first and last columns.
        const QList<QPoint> specks{{0, 10}, {4, 20}, {5, 5}, {30, 12}, {59, 30}, {8, 3}, {9, 33}, {40, 20}};
        QCOMPARE(TScanImage::DespeckledAlongColumns(withSpecks(bars(), specks)), bars());
    }

    void turningAndCleaningInOnePassEqualsTwoSteps()
    {
        QImage page(37, 29, QImage::Format_Grayscale8);
        QRandomGenerator random(7);
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                page.scanLine(y)[x] = uchar(random.bounded(256));
        const QImage turned = TScanImage::TurnedQuarter(page);
        QCOMPARE(turned.size(), QSize(29, 37));
        QCOMPARE(turned.pixelColor(28, 0), page.pixelColor(0, 0)); // the top left corner goes to the top right
        QCOMPARE(TScanImage::TurnedQuarter(page, TScanImage::Cleaning::AlongColumns),
                 TScanImage::DespeckledAlongColumns(turned));
    }

    void rgbPageTurnsGrayByQtsWeights()
    {
        QImage page(3, 1, QImage::Format_RGB32);
        page.setPixel(0, 0, qRgb(255, 0, 0));
        page.setPixel(1, 0, qRgb(0, 255, 0));
        page.setPixel(2, 0, qRgb(12, 200, 90));
        const QImage gray = TScanImage::Gray(page);
        QCOMPARE(gray.format(), QImage::Format_Grayscale8);
        for (int x = 0; x < 3; ++x)
            QCOMPARE(int(gray.constScanLine(0)[x]), qGray(page.pixel(x, 0)));
    }
};

QTEST_MAIN(TestScanImage)
#include "tst_scanimage.moc"
