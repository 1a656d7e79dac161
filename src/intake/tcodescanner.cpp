#define ZX_USE_UTF8
#include "tcodescanner.h"

#include "tscanimage.h"

#include <QImage>
#include <ZXing/ReadBarcode.h>
#include <algorithm>
#include <vector>

namespace Quorvel::Intake {

namespace {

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

ZXing::Results scan(const QImage &gray, ZXing::BarcodeFormat format, int maxCodes = 0)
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
    // The form's codes have modules of at least 0.3 mm: at 150 dpi and more
    // only the QR code's finder search gains from a smaller copy.
    hints.setTryDownscale(format == ZXing::BarcodeFormat::QRCode);
    hints.setReturnErrors(!linear);
    if (maxCodes > 0)
        hints.setMaxNumberOfSymbols(uint8_t(maxCodes));
    return ZXing::ReadBarcodes(view, hints);
}

// Whether a row of the page holds bars between the columns `left` and
// `right`: a linear code is about half dark, a line of text far less.
bool holdsBars(const QImage &gray, int y, int left, int right)
{
    const uchar *row = gray.constScanLine(y);
    const int dark = int(std::count_if(row + left, row + right + 1, [](uchar pixel) { return pixel < 128; }));
    return 4 * dark >= right - left + 1;
}

// Paints a found linear code white: the columns it was read in, over every
// row above and below the rows it was read in that still holds bars.
void paintOut(QImage &gray, const ZXing::Position &position)
{
    int left = gray.width(), right = -1, top = gray.height(), bottom = -1;
    for (const ZXing::PointI &corner : position) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    left = std::max(left, 0);
    right = std::min(right, gray.width() - 1);
    top = std::max(top, 0);
    bottom = std::min(bottom, gray.height() - 1);
    if (left > right || top > bottom)
        return;
    while (top > 0 && holdsBars(gray, top - 1, left, right))
        --top;
    while (bottom < gray.height() - 1 && holdsBars(gray, bottom + 1, left, right))
        ++bottom;
    for (int y = top; y <= bottom; ++y)
        std::fill(gray.scanLine(y) + left, gray.scanLine(y) + right + 1, uchar(255));
}

// The linear codes one at a time (see TCodeScanner::TLinearReading); one
// text found twice counts once.
ZXing::Results linearCodesOneAtATime(const QImage &gray)
{
    constexpr int MaxCodes = 16;
    QImage page = gray;
    ZXing::Results codes;
    for (int i = 0; i < MaxCodes; ++i) {
        ZXing::Results found = scan(page, ZXing::BarcodeFormat::Code128, 1);
        if (found.empty())
            break;
        paintOut(page, found.front().position());
        const bool known = std::any_of(codes.begin(), codes.end(), [&](const ZXing::Result &code) {
            return code.text() == found.front().text();
        });
        if (!known)
            codes.push_back(std::move(found.front()));
    }
    return codes;
}

bool anyReadable(const ZXing::Results &results)
{
    return std::any_of(results.begin(), results.end(), [](const ZXing::Result &r) { return r.isValid(); });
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

// The PDF417 code from the first of the pages that gives a readable one;
// else what the first page gave (a code found but not decodable, or none).
ZXing::Results pdf417Of(const std::vector<const QImage *> &pages)
{
    ZXing::Results first;
    bool tried = false;
    for (const QImage *page : pages) {
        ZXing::Results results = scan(*page, ZXing::BarcodeFormat::PDF417);
        if (anyReadable(results))
            return results;
        if (!tried)
            first = std::move(results);
        tried = true;
    }
    return first;
}

} // namespace

TReadCodes TCodeScanner::Scan(const QImage &page, TLinearReading linearReading)
{
    const QImage gray = TScanImage::Gray(page);
    ZXing::Results qr = scan(gray, ZXing::BarcodeFormat::QRCode);
    // Specks can hide the QR code's finder patterns; it may lie at any angle,
    // so the cleaned page is tried only when the page as it came fails.
    if (!anyReadable(qr)) {
        ZXing::Results cleaned = scan(TScanImage::DespeckledAlongColumns(gray), ZXing::BarcodeFormat::QRCode);
        if (anyReadable(cleaned))
            qr = std::move(cleaned);
    }
    // A PDF417 or Code 128 code read line by line needs the page straight.
    const int skew = skewOf(qr);
    const QImage straight = skew != 0 ? TScanImage::Turned(gray, -skew) : gray;
    // Specks break the lines the linear and PDF417 readers follow; each
    // orientation is cleaned along its upright bars: the page for the codes
    // that lie across it, the page turned for those that run down its side.
    const QImage upright = TScanImage::DespeckledAlongColumns(straight);
    const QImage across = TScanImage::TurnedQuarter(straight, TScanImage::Cleaning::AlongColumns);
    TReadCodes codes;
    for (const QImage *linear : {&upright, &across})
        for (const ZXing::Result &result : linearReading == TLinearReading::OneAtATime
                                               ? linearCodesOneAtATime(*linear)
                                               : scan(*linear, ZXing::BarcodeFormat::Code128))
            codes << toReadCode(result);
    // A PDF417 code on its side loses its thin rows to the cleaning; one that
    // the turning cost is sought on the page as it came.
    std::vector<const QImage *> pdf417Pages{&upright, &across, &straight};
    if (skew != 0)
        pdf417Pages.push_back(&gray);
    for (const ZXing::Result &result : pdf417Of(pdf417Pages))
        codes << toReadCode(result);
    for (const ZXing::Result &result : qr)
        codes << toReadCode(result);
    return codes;
}

} // namespace Quorvel::Intake
