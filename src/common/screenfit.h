#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace Quorvel::ScreenFit {

// The window manager's decoration around the window; before the window is
// framed, a title bar of the style's height.
QMargins FrameMargins(const QWidget &window);
// The window keeps `wanted` (its client area) where its screen allows; on a
// smaller screen it fits the available area, its frame included.
QRect FittedToScreen(const QWidget &window, const QRect &wanted);
// As large as `wanted` allows on the screen of `anchor` (the window itself
// when none), centred on the anchor when it is shown.
void FitCentred(QWidget &window, const QSize &wanted, const QWidget *anchor);

} // namespace Quorvel::ScreenFit
