#include "tscanimage.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>

namespace Quorvel::Intake {

namespace {

QImage grayFromRgb32(const QImage &page)
{
    QImage gray(page.size(), QImage::Format_Grayscale8);
    const int width = page.width();
    for (int y = 0; y < page.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        uchar *to = gray.scanLine(y);
        // qGray's weights, (11 red + 16 green + 5 blue) / 32, spelt out so that
        // the compiler can vectorise the loop.
        for (int x = 0; x < width; ++x) {
            const unsigned pixel = from[x];
            to[x] = uchar((((pixel >> 16) & 0xff) * 11 + ((pixel >> 8) & 0xff) * 16 + (pixel & 0xff) * 5) >> 5);
        }
    }
    return gray;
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

QImage TScanImage::TurnedQuarter(const QImage &gray)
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
                for (int y = y0; y < y1; ++y)
                    column[-y] = from[y * fromStride + x];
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
    for (int y = 1; y < height - 1; ++y) {
        const uchar *above = gray.constScanLine(y - 1);
        const uchar *here = gray.constScanLine(y);
        const uchar *below = gray.constScanLine(y + 1);
        uchar *to = clean.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar low = std::min(above[x], here[x]);
            const uchar high = std::max(above[x], here[x]);
            to[x] = std::max(low, std::min(high, below[x]));
        }
    }
    return clean;
}

} // namespace Quorvel::Intake
