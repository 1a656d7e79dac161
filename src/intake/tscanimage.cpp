#include "tscanimage.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>

namespace Quorvel::Intake {

namespace {

// qGray's weights, (11 red + 16 green + 5 blue) / 32, in blocks of fixed
// length that the compiler turns into vector instructions.
void grayOfRow(const QRgb *__restrict from, uchar *__restrict to, int width)
{
    constexpr int Block = 16;
    const auto gray = [](QRgb pixel) {
        return uchar((((pixel >> 16) & 0xff) * 11 + ((pixel >> 8) & 0xff) * 16 + (pixel & 0xff) * 5) >> 5);
    };
    int x = 0;
    for (; x + Block <= width; x += Block) {
        const QRgb *f = from + x;
        uchar *t = to + x;
        for (int i = 0; i < Block; ++i)
            t[i] = gray(f[i]);
    }
    for (; x < width; ++x)
        to[x] = gray(from[x]);
}

QImage grayFromRgb32(const QImage &page)
{
    QImage gray(page.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < page.height(); ++y)
        grayOfRow(reinterpret_cast<const QRgb *>(page.constScanLine(y)), gray.scanLine(y), page.width());
    return gray;
}

uchar medianOf(uchar a, uchar b, uchar c)
{
    const uchar low = a < b ? a : b;
    const uchar high = a < b ? b : a;
    const uchar middle = high < c ? high : c;
    return low < middle ? middle : low;
}

// Each pixel of `to`: the median of the pixels above, here and below. In
// blocks of fixed length, which the compiler turns into vector instructions.
void medianOfRows(const uchar *__restrict above, const uchar *__restrict here, const uchar *__restrict below,
                  uchar *__restrict to, int width)
{
    constexpr int Block = 32;
    int x = 0;
    for (; x + Block <= width; x += Block) {
        const uchar *a = above + x;
        const uchar *b = here + x;
        const uchar *c = below + x;
        uchar *m = to + x;
        for (int i = 0; i < Block; ++i)
            m[i] = medianOf(a[i], b[i], c[i]);
    }
    for (; x < width; ++x)
        to[x] = medianOf(above[x], here[x], below[x]);
}

} // namespace

QImage TScanImage::Gray(const QImage &page)
{
    switch (page.format()) {
    case QImage::Format_Grayscale8:
        return page;
    // Rendered PDF pages and scans are opaque: alpha plays no part.
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return grayFromRgb32(page);
    default:
        return page.convertToFormat(QImage::Format_Grayscale8);
    }
}

QImage TScanImage::TurnedQuarter(const QImage &gray, Cleaning cleaning)
{
    const int width = gray.width();
    const int height = gray.height();
    QImage turned(height, width, QImage::Format_Grayscale8);
    const uchar *from = gray.constBits();
    const qsizetype fromStride = gray.bytesPerLine();
    uchar *to = turned.bits();
    const qsizetype toStride = turned.bytesPerLine();
    // In tiles, so that the rows read and the rows written stay in the cache.
    constexpr int Tile = 64;
    for (int y0 = 0; y0 < height; y0 += Tile) {
        const int y1 = std::min(y0 + Tile, height);
        for (int x0 = 0; x0 < width; x0 += Tile) {
            const int x1 = std::min(x0 + Tile, width);
            for (int x = x0; x < x1; ++x) {
                uchar *column = to + x * toStride + (height - 1);
                // The turned page's columns are the page's rows: the median
                // along them takes the neighbours left and right.
                if (cleaning == Cleaning::AlongColumns && x > 0 && x < width - 1) {
                    for (int y = y0; y < y1; ++y) {
                        const uchar *pixel = from + y * fromStride + x;
                        column[-y] = medianOf(pixel[-1], pixel[0], pixel[1]);
                    }
                } else {
                    for (int y = y0; y < y1; ++y)
                        column[-y] = from[y * fromStride + x];
                }
            }
        }
    }
    return turned;
}

QImage TScanImage::Turned(const QImage &gray, double degrees)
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
    return Gray(canvas);
}

QImage TScanImage::DespeckledAlongColumns(const QImage &gray)
{
    const int width = gray.width();
    const int height = gray.height();
    if (height < 3)
        return gray;
    QImage clean(gray.size(), QImage::Format_Grayscale8);
    std::copy_n(gray.constScanLine(0), width, clean.scanLine(0));
    std::copy_n(gray.constScanLine(height - 1), width, clean.scanLine(height - 1));
    for (int y = 1; y < height - 1; ++y)
        medianOfRows(gray.constScanLine(y - 1), gray.constScanLine(y), gray.constScanLine(y + 1), clean.scanLine(y),
                     width);
    return clean;
}

} // namespace Quorvel::Intake
