#include "windowfit.h"

#include <algorithm>

namespace Quorvel {

namespace {

// One axis: the client's start and length inside [areaStart, areaStart + areaLength).
void fitAxis(int &start, int &length, int areaStart, int areaLength, int frameBefore, int frameAfter)
{
    length = std::max(1, std::min(length, areaLength - frameBefore - frameAfter));
    const int lowest = areaStart + frameBefore;
    const int highest = areaStart + areaLength - frameAfter - length;
    start = std::max(lowest, std::min(start, highest));
}

} // namespace

QRect FitWindowGeometry(const QRect &wanted, const QRect &available, const QMargins &frame)
{
    if (!available.isValid())
        return wanted;
    int x = wanted.x(), y = wanted.y(), width = wanted.width(), height = wanted.height();
    fitAxis(x, width, available.x(), available.width(), frame.left(), frame.right());
    fitAxis(y, height, available.y(), available.height(), frame.top(), frame.bottom());
    return QRect(x, y, width, height);
}

} // namespace Quorvel
