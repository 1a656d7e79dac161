/*
 * Shows a TQRCode as a widget: the setters pass their value to the code object and request a
 * repaint, and painting scales the finished bitmap up.
 */
#include "tqrbarcode.h"

#include <QPainter>

namespace Quorvel::Report {

TQRBarCode::TQRBarCode(QWidget *parent) : QWidget(parent)
{
    // Qt then does not erase the background, so paintEvent has to fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TQRBarCode::SetText(const QString &text)
{
    code_.SetText(text);
    update();
}

void TQRBarCode::SetQuietZone(int modules)
{
    code_.SetQuietZone(modules);
    update();
}

void TQRBarCode::SetEncoding(TQRCodeEncoding encoding)
{
    code_.SetEncoding(encoding);
    update();
}

void TQRBarCode::UpdateQR()
{
    code_.UpdateQR();
}

void TQRBarCode::paintEvent(QPaintEvent *)
{
    UpdateQR();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QImage &bitmap = code_.Bitmap();
    // The bitmap is null for an empty text and for one that could not be encoded; the control then
    // stays white.
    if (bitmap.isNull())
        return;
    const int scale = TQRCode::PaintScale(size(), bitmap.size());
    if (scale > 0)
        painter.drawImage(QRect(0, 0, bitmap.width() * scale, bitmap.height() * scale), bitmap);
}

void TQRBarCode::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

} // namespace Quorvel::Report
