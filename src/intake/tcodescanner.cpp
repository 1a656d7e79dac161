#define ZX_USE_UTF8
#include "tcodescanner.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <ZXing/ReadBarcode.h>
#include <cmath>

namespace Quorvel::Intake {

namespace {

// An A4 page at 200 dpi is 1654 pixels wide.
constexpr int LinearWidth = 1654;
constexpr int LinearMaxWidth = 2200;

TReadCode toReadCode(const ZXing::Result &result)
{
    TReadCode code;
    code.Format = QString::fromLatin1(ZXing::ToString(result.format()));
    code.Text = QString::fromStdString(result.text());
    if (result.error()) {
        code.Readable = false;
        code.Error = QString::fromStdString(ZXing::ToString(result.error()));
        code.Text.clear();
    }
    return code;
}

ZXing::Results scan(const QImage &gray, ZXing::BarcodeFormat format)
{
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    // zxing-cpp 1.4 trips over its own merging of linear codes (an assertion
    // ends the process) when it turns or scales down a page with several of
    // them, or keeps the ones it could not decode. So linear codes are read at
    // the page's own resolution, the page is turned here, and a linear code
    // that cannot be decoded shows as a code the form lacks.
    const bool linear = format == ZXing::BarcodeFormat::Code128;
    hints.setTryRotate(!linear);
    hints.setTryDownscale(!linear);
    hints.setReturnErrors(!linear);
    return ZXing::ReadBarcodes(view, hints);
}

// The page turned by `degrees` (clockwise), the corners white. Pixels are
// taken as they are, not blended: smoothing blurs the narrow bars of a
// 150 dpi scan more than the jagged edges harm them.
QImage turned(const QImage &gray, double degrees)
{
    const QTransform turn = QTransform().rotate(degrees);
    const QRect bounds = turn.mapRect(gray.rect());
    QImage canvas(bounds.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.translate(-bounds.topLeft());
    painter.setTransform(turn, true);
    painter.drawImage(0, 0, gray);
    painter.end();
    return canvas.convertToFormat(QImage::Format_Grayscale8);
}

// How far a scan is skewed, from the QR code's orientation: a quarter or
// half turn is left alone, a few degrees off are taken out.
int skewOf(const ZXing::Results &results)
{
    for (const ZXing::Result &result : results) {
        if (!result.isValid())
            continue;
        int angle = result.orientation() % 90;
        if (angle > 45)
            angle -= 90;
        else if (angle < -45)
            angle += 90;
        return angle;
    }
    return 0;
}

} // namespace

TReadCodes TCodeScanner::Scan(const QImage &page)
{
    QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::Results qr = scan(gray, ZXing::BarcodeFormat::QRCode);
    // A PDF417 or Code 128 code read line by line needs the page straight.
    if (const int skew = skewOf(qr); skew != 0)
        gray = turned(gray, -skew);
    // Linear codes read as well at 200 dpi as at 300 and in half the time;
    // wider pages (an A4 scan at more than about 270 dpi) are scaled to that.
    const QImage linear =
        gray.width() > LinearMaxWidth ? gray.scaledToWidth(LinearWidth, Qt::SmoothTransformation) : gray;
    TReadCodes codes;
    for (const ZXing::Result &result : scan(linear, ZXing::BarcodeFormat::Code128))
        codes << toReadCode(result);
    for (const ZXing::Result &result : scan(turned(linear, 90), ZXing::BarcodeFormat::Code128))
        codes << toReadCode(result);
    ZXing::Results pdf417 = scan(gray, ZXing::BarcodeFormat::PDF417);
    if (pdf417.empty() && gray.size() != page.size())
        pdf417 = scan(page.convertToFormat(QImage::Format_Grayscale8), ZXing::BarcodeFormat::PDF417);
    for (const ZXing::Result &result : pdf417)
        codes << toReadCode(result);
    for (const ZXing::Result &result : qr)
        codes << toReadCode(result);
    return codes;
}

} // namespace Quorvel::Intake
