/*
 * Paints template pages, measured in millimetres, at the resolution of the painter's device.
 * RenderPage works out the dots per millimetre and hands the visible objects to DrawObject in list
 * order, so later ones cover earlier ones. DrawObject finishes a line at once; other objects get
 * their fill, then their content, then their frame on top. Measuring and drawing share MakeFont,
 * so TextWidthPoints uses the same font settings as the painted text.
 */
#include "treportrenderer.h"
#include "tbarcodesymbol.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

namespace Quorvel::Report {

namespace {

constexpr double MetricsDpi = 1200.0;

// Widths under half a dot are raised to 0.5: 0.1 mm at 96 dpi is 0.38 dots. Flat caps end a line
// exactly at its end points.
QPen makePen(const QColor &colour, double widthPx, TLineStyle style)
{
    QPen pen(colour, qMax(widthPx, 0.5));
    pen.setCapStyle(Qt::FlatCap);
    switch (style) {
    case TLineStyle::Solid:
        break;
    case TLineStyle::Dash:
        pen.setStyle(Qt::DashLine);
        break;
    case TLineStyle::Dot:
        pen.setStyle(Qt::DotLine);
        break;
    }
    return pen;
}

// Runs `draw` with a painter turned so that a rotated object is drawn as if
// it were upright in the returned rectangle.
template <typename Draw>
void withRotation(QPainter &painter, const QRectF &rect, int rotation, Draw draw)
{
    if (rotation == 0) {
        draw(rect);
        return;
    }
    // Rotation 90 turns the painter counter-clockwise, so text reads upwards; other non-zero
    // values turn it clockwise. Width and height swap around the centre: a box 10 wide and 40 high
    // is drawn as QRectF(-20, -5, 40, 10).
    painter.save();
    painter.translate(rect.center());
    painter.rotate(rotation == 90 ? -90.0 : 90.0);
    draw(QRectF(-rect.height() / 2, -rect.width() / 2, rect.height(), rect.width()));
    painter.restore();
}

// Largest centred rectangle with the source's proportions: 200 x 100 in a 50 x 50 target becomes
// 50 x 25. An empty source has no proportions and takes the whole target.
QRectF fitAspect(const QRectF &target, const QSizeF &source)
{
    if (source.isEmpty())
        return target;
    const QSizeF size = source.scaled(target.size(), Qt::KeepAspectRatio);
    return QRectF(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2, size.width(),
                  size.height());
}

} // namespace

// Hinting and kerning are off so that letter advances grow in step with the resolution, and a
// measured width holds on another device.
QFont TReportRenderer::MakeFont(const TFontSpec &spec)
{
    QFont font(spec.Family);
    font.setPointSizeF(spec.Size);
    font.setBold(spec.Bold);
    font.setItalic(spec.Italic);
    font.setUnderline(spec.Underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

// Measures on a one-pixel image set to 1200 dpi, so the result does not depend on the display. An
// advance of 600 dots gives 600 * 72 / 1200 = 36 points; an empty text gives 0.
double TReportRenderer::TextWidthPoints(const TFontSpec &spec, const QString &text)
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(MetricsDpi / 0.0254));
        image.setDotsPerMeterY(qRound(MetricsDpi / 0.0254));
        return image;
    }();
    const QFontMetricsF metrics(MakeFont(spec), &device);
    double widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest * 72.0 / MetricsDpi;
}

void TReportRenderer::RenderPage(QPainter &painter, const TReportPage &page)
{
    RenderPage(painter, page, TOptions{});
}

void TReportRenderer::RenderPage(QPainter &painter, const TReportPage &page, const TOptions &options)
{
    const double dpmmX = painter.device()->logicalDpiX() / 25.4;
    const double dpmmY = painter.device()->logicalDpiY() / 25.4;
    const QRectF area = page.PrintableArea();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const TReportObject &object : page.Objects)
        if (object.Visible)
            DrawObject(painter, object, area, dpmmX, dpmmY, options);
    painter.restore();
}

void TReportRenderer::DrawObject(QPainter &painter, const TReportObject &object, const QRectF &area, double dpmmX,
                                 double dpmmY, const TOptions &options)
{
    // Object coordinates start at the printable area: x = 5 with a 10 mm left margin lies 15 mm
    // from the paper's edge.
    const QRectF rect((area.left() + object.Rect.left()) * dpmmX, (area.top() + object.Rect.top()) * dpmmY,
                      object.Rect.width() * dpmmX, object.Rect.height() * dpmmY);

    // A line's rectangle holds its two end points and may have a negative width or height, so it
    // must not reach the fill and frame code.
    if (object.Kind == TObjectKind::Line) {
        painter.setPen(makePen(object.Color, object.LineWidth * dpmmX, object.LineStyle));
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        return;
    }

    if (object.Fill.isValid())
        painter.fillRect(rect, object.Fill);

    switch (object.Kind) {
    case TObjectKind::Text: {
        // Only the text is left out; fill and frame are still painted.
        if (object.Editable && options.SkipEditableTexts)
            break;
        const double pad = object.Padding;
        painter.save();
        painter.setClipRect(rect);
        painter.setFont(MakeFont(object.Font));
        painter.setPen(object.Color);
        int flags = int(object.Alignment);
        if (object.WordWrap)
            flags |= Qt::TextWordWrap;
        withRotation(painter, rect, object.Rotation, [&](const QRectF &r) {
            const QRectF inner = r.adjusted(pad * dpmmX, pad * dpmmY, -pad * dpmmX, -pad * dpmmY);
            painter.drawText(inner, flags, object.Text);
        });
        painter.restore();
        break;
    }
    case TObjectKind::Barcode: {
        const TBarcodeSymbol *symbol = object.Symbol.get();
        painter.save();
        withRotation(painter, rect, object.Rotation, [&](const QRectF &r) {
            double barsHeight = r.height();
            const QFont font = MakeFont(object.Font);
            if (object.ShowText && !object.Text.isEmpty()) {
                painter.setFont(font);
                const double textHeight = QFontMetricsF(font, painter.device()).height();
                // The caption takes its height from the bars, but at most half: of 40 dots, a
                // 12-dot font leaves 28 for the bars, a 30-dot font 20.
                barsHeight = qMax(r.height() - textHeight, r.height() / 2);
                painter.setPen(object.Color);
                painter.drawText(QRectF(r.left(), r.top() + barsHeight, r.width(), r.height() - barsHeight),
                                 Qt::AlignHCenter | Qt::AlignTop, object.Text);
            }
            if (symbol) {
                // Bars never wider than 0.5 mm a module, with a quiet zone of
                // ten modules on both sides.
                const double modules = symbol->Width() + 20.0;
                // A symbol 90 modules wide counts as 110 and may take 55 mm; a 40 mm box narrows
                // it to 40 mm.
                const double widthMm = qMin(r.width() / dpmmX, modules * 0.5);
                const QRectF bars(r.center().x() - widthMm * dpmmX / 2, r.top(), widthMm * dpmmX, barsHeight);
                symbol->Draw(painter, bars, 1.0, 10);
            }
        });
        painter.restore();
        break;
    }
    case TObjectKind::Picture: {
        painter.save();
        painter.setClipRect(rect);
        // One source is drawn at most: a symbol goes before an image, an image before a drawing.
        if (object.Symbol) {
            const double rowHeight = object.Symbol->Type() == TBarcodeSymbol::TType::PDF417 ? 2.0 : 1.0;
            object.Symbol->Draw(painter, rect, rowHeight, 2);
        } else if (!object.Image.isNull()) {
            const QRectF target = object.KeepAspect ? fitAspect(rect, object.Image.size()) : rect;
            painter.drawImage(target, object.Image);
        } else if (!object.Svg.isEmpty()) {
            QSvgRenderer svg(object.Svg);
            if (svg.isValid()) {
                const QSizeF size = svg.viewBoxF().isEmpty() ? QSizeF(svg.defaultSize()) : svg.viewBoxF().size();
                svg.render(&painter, object.KeepAspect ? fitAspect(rect, size) : rect);
            }
        }
        painter.restore();
        break;
    }
    case TObjectKind::Shape:
    case TObjectKind::Line:
        break;
    }

    if (object.FrameSides != FrameNone) {
        painter.save();
        painter.setPen(makePen(object.FrameColor, object.FrameWidth * dpmmX, object.FrameStyle));
        // One rectangle joins its corners; single sides are separate lines with flat ends.
        if (object.FrameSides == FrameAll) {
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect);
        } else {
            if (object.FrameSides & FrameLeft)
                painter.drawLine(rect.topLeft(), rect.bottomLeft());
            if (object.FrameSides & FrameTop)
                painter.drawLine(rect.topLeft(), rect.topRight());
            if (object.FrameSides & FrameRight)
                painter.drawLine(rect.topRight(), rect.bottomRight());
            if (object.FrameSides & FrameBottom)
                painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
        painter.restore();
    }
}

} // namespace Quorvel::Report
