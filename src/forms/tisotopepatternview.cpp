/*
 * Draws a list of peaks as vertical sticks above a line of mass labels. SetPeaks and Clear replace
 * the list, renew the tool tip and schedule a repaint; paintEvent then works out the picture from
 * the stored list and the current size. The axis ends come from the first and last entry, so the
 * peaks have to be in ascending mass, with intensities in percent.
 */
#include "tisotopepatternview.h"

#include "formuladisplay.h"

#include <QLocale>
#include <QPainter>

namespace Quorvel::Forms {

TIsotopePatternView::TIsotopePatternView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pbIsotopePattern"));
    setMinimumSize(120, 50);
}

void TIsotopePatternView::SetPeaks(const QList<MS::TIsotopePeak> &peaks, bool massToCharge)
{
    peaks_ = peaks;
    QStringList lines{massToCharge ? QStringLiteral("isotope pattern (m/z, %)") : QStringLiteral("isotope pattern (mass, %)")};
    const QLocale locale = QLocale::system();
    for (const MS::TIsotopePeak &peak : peaks_)
        lines << MS::FormulaDisplay::MassText(peak.Mass, locale) + QStringLiteral("   ")
                     + locale.toString(peak.Intensity, 'f', 1);
    setToolTip(lines.join(u'\n'));
    update();
}

void TIsotopePatternView::Clear()
{
    peaks_.clear();
    setToolTip(QString());
    update();
}

void TIsotopePatternView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The half-pixel inset keeps the outline inside the widget; on the full rectangle its right
    // and bottom edges would be cut off.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillRect(frame, palette().base());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
    if (peaks_.isEmpty())
        return;
    const QFontMetricsF metrics(font());
    const QRectF plot = frame.adjusted(8, 4, -8, -metrics.height() - 2);
    const double low = peaks_.first().Mass;
    const double high = peaks_.last().Mass;
    // At least a few mass units wide, so one peak stands in the middle.
    const double span = std::max(high - low, 4.0);
    // Centres the axis on the pattern. A single peak at 100 gives span 4 and start 98, so x places
    // it at half the plot's width; the minimum span also prevents a division by zero.
    const double start = (low + high) / 2 - span / 2;
    const auto x = [&](double mass) { return plot.left() + (mass - start) / span * plot.width(); };
    painter.setPen(QPen(palette().color(QPalette::Text), 2));
    for (const MS::TIsotopePeak &peak : peaks_) {
        // Intensity 100 reaches the top of the plot and 25 a quarter of its height; y grows
        // downwards, hence the subtraction.
        const double top = plot.bottom() - peak.Intensity / 100.0 * plot.height();
        painter.drawLine(QPointF(x(peak.Mass), plot.bottom()), QPointF(x(peak.Mass), top));
    }
    painter.setPen(palette().color(QPalette::Text));
    const QLocale locale = QLocale::system();
    painter.drawText(QRectF(frame.left() + 4, plot.bottom() + 1, frame.width() - 8, metrics.height()),
                     Qt::AlignLeft, locale.toString(low, 'f', 2));
    if (peaks_.size() > 1)
        painter.drawText(QRectF(frame.left() + 4, plot.bottom() + 1, frame.width() - 8, metrics.height()),
                         Qt::AlignRight, locale.toString(high, 'f', 2));
}

} // namespace Quorvel::Forms
