/*
 * Renders the SVG resource once for each listed size and gathers the results in one icon, so small
 * sizes are drawn from the vector instead of being scaled down.
 */
#include "programicon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace Quorvel::App {

QList<int> ProgramIcon::Sizes()
{
    return {16, 22, 24, 32, 48, 64, 128, 256};
}

QImage ProgramIcon::Image(int size)
{
    QSvgRenderer renderer(QStringLiteral(":/icons/quorvel.svg"));
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; filling it first also makes an unreadable SVG give a
    // transparent picture.
    image.fill(Qt::transparent);
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

QIcon ProgramIcon::Icon()
{
    QIcon icon;
    for (const int size : Sizes())
        icon.addPixmap(QPixmap::fromImage(Image(size)));
    return icon;
}

} // namespace Quorvel::App
