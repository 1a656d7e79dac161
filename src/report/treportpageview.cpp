/*
 * Displays one report page from a cached image. SetPage and SetZoom drop the cache and resize the
 * widget, and the next paint renders the page once; later paints only copy the image.
 */
#include "treportpageview.h"
#include "treportrenderer.h"

#include <QPainter>

namespace Quorvel::Report {

TReportPageView::TReportPageView(QWidget *parent) : QWidget(parent) {}

void TReportPageView::SetPage(const TReportPage *page)
{
    // Only the pointer is kept, so the page must outlive its display here; null leaves a widget of
    // one pixel.
    page_ = page;
    cache_ = QImage();
    resize(PagePixels(zoom_));
    update();
}

void TReportPageView::SetZoom(double zoom)
{
    zoom_ = qBound(0.1, zoom, 8.0);
    cache_ = QImage();
    resize(PagePixels(zoom_));
    update();
}

QSize TReportPageView::PagePixels(double zoom) const
{
    if (!page_)
        return QSize(1, 1);
    // At 96 dpi and zoom 1, a page 210 mm wide gets 210 * 96 / 25.4, rounded to 794 pixels.
    const double dpmm = logicalDpiX() / 25.4 * zoom;
    return QSize(qMax(1, qRound(page_->Size.width() * dpmm)), qMax(1, qRound(page_->Size.height() * dpmm)));
}

void TReportPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!page_) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    if (cache_.isNull()) {
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = PagePixels(zoom_);
        // The image is made in device pixels, so at a ratio of 2 it has twice the width and height
        // and stays sharp.
        cache_ = QImage(pixels * ratio, QImage::Format_RGB32);
        const double dpi = logicalDpiX() * zoom_ * ratio;
        cache_.setDotsPerMeterX(qRound(dpi / 0.0254));
        cache_.setDotsPerMeterY(qRound(dpi / 0.0254));
        cache_.fill(Qt::white);
        QPainter pagePainter(&cache_);
        TReportRenderer::RenderPage(pagePainter, *page_);
        // Set only after rendering, because the resolution given above already includes the ratio
        // and would otherwise be scaled twice.
        cache_.setDevicePixelRatio(ratio);
    }
    painter.drawImage(0, 0, cache_);
}

} // namespace Quorvel::Report
