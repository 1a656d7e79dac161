// libFuzzer target: a scanned page, as the intake reads it for codes. The
// input is a small image: its pixel format, width, height, a skew and the
// pixels, repeated to fill the page. The same bytes go to the readers of the
// code reader's pipes.
//
// zxing-cpp 1.4's PDF417 decoder reads out of bounds on some damaged pages,
// which is why the intake reads codes in a process of its own (see
// tcodereaderprocess.h and tests/intake/fixtures/pdf417_reader_fault.png).
// A campaign that stops inside ZXing::Pdf417 has found that fault again.
#include "fuzzinput.h"
#include "tcodereaderprocess.h"
#include "tcodescanner.h"
#include "tscanimage.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>

using namespace Quorvel::Intake;

namespace {

// Gives the raw input to the readers of the pipe messages, then builds an image from it and runs
// the gray conversion, turning, cleaning and code scan. No expected picture exists; each step is
// checked against a property that must hold for any page. Size and format of the gray page are
// checked first, because the later checks walk its rows one byte a pixel.
constexpr int MaxSide = 200;

// Reads the four header bytes without a check, so the caller must have at least that many. A side
// of 0 gives a null image, which is returned as it is, so the later steps meet empty pages too.
QImage pageOf(const QByteArray &bytes)
{
    static const QImage::Format formats[] = {QImage::Format_Grayscale8, QImage::Format_RGB32,
                                             QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888,
                                             QImage::Format_Grayscale16, QImage::Format_Mono};
    const auto format = formats[uchar(bytes[0]) % std::size(formats)];
    const int width = uchar(bytes[1]) % MaxSide;
    const int height = uchar(bytes[2]) % MaxSide;
    QImage page(width, height, format);
    const QByteArray pixels = bytes.mid(4);
    if (page.isNull() || pixels.isEmpty())
        return page;
    // The bits of a row rounded up to whole bytes, without the padding that QImage adds: at width
    // 10, Format_Mono takes (10 + 7) / 8 = 2 bytes and Format_RGB888 takes 30.
    const qsizetype rowBytes = (qsizetype(width) * page.depth() + 7) / 8;
    qsizetype at = 0;
    for (int y = 0; y < height; ++y) {
        uchar *row = page.scanLine(y);
        // The position runs on from row to row: three pixel bytes fill a row of four as 0 1 2 0,
        // and the next row begins with byte 1.
        for (qsizetype i = 0; i < rowBytes; ++i, ++at)
            row[i] = uchar(pixels[at % pixels.size()]);
    }
    return page;
}

bool sameImage(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    // Compares width() bytes a row, which fits 8-bit gray, and leaves out the padding, whose
    // content means nothing.
    for (int y = 0; y < a.height(); ++y)
        if (!std::equal(a.constScanLine(y), a.constScanLine(y) + a.width(), b.constScanLine(y)))
            return false;
    return true;
}

void checkTurns(const QImage &gray, double degrees)
{
    const QImage quarter = TScanImage::TurnedQuarter(gray);
    Fuzz::Check(quarter.width() == gray.height() && quarter.height() == gray.width(), "a quarter turn swaps the sides");
    // Pixel (x, y) moves to row x, column height - 1 - y: on a page three rows high the top left
    // pixel lands in row 0, column 2, the top right corner.
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x)
            Fuzz::Check(quarter.constScanLine(x)[gray.height() - 1 - y] == gray.constScanLine(y)[x],
                        "a quarter turn moves every pixel clockwise");
    Fuzz::Check(sameImage(TScanImage::TurnedQuarter(gray, TScanImage::Cleaning::AlongColumns),
                          TScanImage::DespeckledAlongColumns(quarter)),
                "turning and cleaning in one pass equals the two steps");
    if (gray.isNull())
        return;
    const QImage turned = TScanImage::Turned(gray, degrees);
    Fuzz::Check(turned.format() == QImage::Format_Grayscale8, "a turned page is gray");
}

void checkCleaning(const QImage &gray)
{
    const QImage clean = TScanImage::DespeckledAlongColumns(gray);
    Fuzz::Check(clean.size() == gray.size(), "cleaning keeps the size");
    for (int y = 0; y < gray.height(); ++y) {
        // At the upper and lower edge the row itself stands in for the missing neighbour.
        const uchar *above = gray.constScanLine(std::max(y - 1, 0));
        const uchar *here = gray.constScanLine(y);
        const uchar *below = gray.constScanLine(std::min(y + 1, gray.height() - 1));
        const uchar *out = clean.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            Fuzz::Check(out[x] >= std::min({above[x], here[x], below[x]})
                            && out[x] <= std::max({above[x], here[x], below[x]}),
                        "a cleaned pixel lies between its neighbours");
    }
}

void checkPipeReaders(QByteArray bytes)
{
    // Bytes that are accepted must be the very ones the writer makes from the same codes, so a
    // reader that ignored surplus bytes would fail here.
    if (const std::optional<TReadCodes> codes = TCodeReaderProcess::CodesOf(bytes))
        Fuzz::Check(TCodeReaderProcess::CodesMessage(*codes) == bytes, "a read answer writes itself");
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    if (const std::optional<QImage> page = TCodeReaderProcess::ReadPage(in))
        Fuzz::Check(page->format() == QImage::Format_Grayscale8, "a page from the pipe is gray");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::Bytes(data, size);
    // Comes before the length check, so empty and very short messages reach the pipe readers as
    // well.
    checkPipeReaders(bytes);
    if (size < 4)
        return 0;
    const QImage page = pageOf(bytes);
    const QImage gray = TScanImage::Gray(page);
    Fuzz::Check(gray.size() == page.size(), "the gray page has the page's size");
    // A null page has no valid format, so only its size is compared.
    Fuzz::Check(page.isNull() || gray.format() == QImage::Format_Grayscale8, "the gray page is 8-bit gray");
    // The byte is taken as signed and the remainder keeps the sign, so the angle lies between -45
    // and 45 degrees: 200 is read as -56 and gives -10.
    checkTurns(gray, int(qint8(bytes[3])) % 46);
    checkCleaning(gray);
    // The scanner gets the page in its original format, not the gray copy, so its own handling of
    // each format is exercised.
    for (const TReadCode &code : TCodeScanner::Scan(page)) {
        Fuzz::Check(!code.Format.isEmpty(), "a code found has a format");
        Fuzz::Check(code.Readable == code.Error.isEmpty(), "an unreadable code says why, a readable one does not");
    }
    return 0;
}
