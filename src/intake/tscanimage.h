#pragma once

#include <QImage>

namespace Quorvel::Intake {

// The few image operations the code scanner needs on 8-bit grayscale pages,
// written for speed: a whole A4 page at 300 dpi has nearly nine million
// pixels, and Qt's general conversions and painter take tens of
// milliseconds each for it.
class TScanImage
{
public:
    // The page as Format_Grayscale8; RGB pages by the same weights as qGray.
    static QImage Gray(const QImage &page);
    enum class Cleaning { None, AlongColumns };
    // A grayscale page turned a quarter clockwise; with AlongColumns the same
    // as DespeckledAlongColumns of the turned page, in one pass that saves
    // the memory of a second page.
    static QImage TurnedQuarter(const QImage &gray, Cleaning cleaning = Cleaning::None);
    // A grayscale page turned by `degrees` clockwise about its centre, the
    // corners white. Pixels are taken as they are, not blended: smoothing
    // blurs the narrow bars of a 150 dpi scan more than jagged edges harm them.
    static QImage Turned(const QImage &gray, double degrees);
    // Every pixel replaced by the median of itself and its neighbours above
    // and below. Specks a pixel high vanish, dark ones on white and white
    // ones in a bar, while upright bars of any width keep their shape, also
    // the stepped edges of a straightened scan: a cleaning pass for codes
    // whose bars stand upright. A stripe a pixel high is lost too, so codes
    // lying on their side are read from the page turned first.
    static QImage DespeckledAlongColumns(const QImage &gray);
};

} // namespace Quorvel::Intake
