#pragma once

#include <QImage>
#include <optional>

class QMimeData;

namespace Quorvel::Forms {

// A reaction scheme pasted from the clipboard as the bitmap the MS form
// prints: 2010 pixels wide, as high as the picture's proportions give.
// Vector pictures (SVG) are drawn at that size; raster pictures are scaled
// to it.
class TReactionScheme
{
public:
    static constexpr int Width = 2010;
    // Taller pictures are refused: a sliver of a picture would need a bitmap
    // of many megapixels.
    static constexpr int MaximumHeight = 8 * Width;

    // Nothing when the clipboard holds no usable picture.
    static std::optional<QImage> FromMimeData(const QMimeData *mime);
    static std::optional<QImage> FromSvg(const QByteArray &svg);
    static std::optional<QImage> FromImage(const QImage &image);

    // round(Width * height / width); 0 when the size is unusable.
    static int HeightFor(double width, double height);
};

} // namespace Quorvel::Forms
