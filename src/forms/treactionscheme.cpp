/*
 * Turns a pasted SVG or bitmap into an image of fixed width on white, with the height following
 * from the proportions. FromMimeData picks the format, and HeightFor decides whether the size is
 * usable.
 */
#include "treactionscheme.h"

#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace Quorvel::Forms {

namespace {

const QString SvgFormat = QStringLiteral("image/svg+xml");

QImage blankScheme(int height)
{
    QImage scheme(TReactionScheme::Width, height, QImage::Format_RGB32);
    scheme.fill(Qt::white);
    return scheme;
}

} // namespace

int TReactionScheme::HeightFor(double width, double height)
{
    // Written as !(x > 0) so that NaN is refused too.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return 0;
    const double scaled = std::round(Width * height / width);
    // A source twice as wide as high gives half of Width. The range is checked before the cast, as
    // int cannot hold every double; 0 means unusable.
    return scaled >= 1 && scaled <= MaximumHeight ? int(scaled) : 0;
}

std::optional<QImage> TReactionScheme::FromSvg(const QByteArray &svg)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return std::nullopt;
    const QRectF box = renderer.viewBoxF();
    // Without a view box the renderer's default size supplies the proportions.
    const QSizeF size = box.isEmpty() ? QSizeF(renderer.defaultSize()) : box.size();
    const int height = HeightFor(size.width(), size.height());
    if (height == 0)
        return std::nullopt;
    QImage scheme = blankScheme(height);
    QPainter painter(&scheme);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, scheme.width(), scheme.height()));
    return scheme;
}

std::optional<QImage> TReactionScheme::FromImage(const QImage &image)
{
    const int height = HeightFor(image.width(), image.height());
    if (image.isNull() || height == 0)
        return std::nullopt;
    QImage scheme = blankScheme(height);
    QPainter painter(&scheme);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, scheme.width(), scheme.height()), image);
    return scheme;
}

std::optional<QImage> TReactionScheme::FromMimeData(const QMimeData *mime)
{
    if (!mime)
        return std::nullopt;
    // SVG is tried first because it scales without loss. If it cannot be used, the bitmap on the
    // same clipboard still gets its chance.
    if (mime->hasFormat(SvgFormat))
        if (auto scheme = FromSvg(mime->data(SvgFormat)))
            return scheme;
    if (mime->hasImage())
        return FromImage(qvariant_cast<QImage>(mime->imageData()));
    return std::nullopt;
}

} // namespace Quorvel::Forms
