#pragma once

#include <QMargins>
#include <QRect>

namespace Quorvel {

// Where a window goes on a screen: `wanted` is its client area (size and
// position), `available` the screen's area without panels, `frame` the
// window manager's decoration around the client area. The size is kept where
// it fits and shrunk where it does not, and the window, frame included, is
// moved as little as needed to lie inside the area.
QRect FitWindowGeometry(const QRect &wanted, const QRect &available, const QMargins &frame);

} // namespace Quorvel
