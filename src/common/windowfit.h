#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace Quorvel {

class TIniFile;

// Where a window goes on a screen: `wanted` is its client area (size and
// position), `available` the screen's area without panels, `frame` the
// window manager's decoration around the client area. The size is kept where
// it fits and shrunk where it does not, and the window, frame included, is
// moved as little as needed to lie inside the area.
QRect FitWindowGeometry(const QRect &wanted, const QRect &available, const QMargins &frame);

// A window's placement as the settings file keeps it in a section of its
// own: the show state (1 normal, 2 minimised, 3 maximised), the screen
// resolution and the normal (restored) client area.
struct TWindowPlacement
{
    int ShowCmd = 1;
    int PixelsPerInch = 96;
    QRect Normal;
};

// Writes the placement under the plain keys and under the keys followed by
// the desktop size ("NormPos(1920x1080)").
void WriteWindowPlacement(TIniFile &file, const QString &section, const TWindowPlacement &placement,
                          const QSize &desktop);
// The placement saved for this desktop size, else the last one of any size;
// none when there is none or it cannot be read.
std::optional<TWindowPlacement> ReadWindowPlacement(TIniFile &file, const QString &section, const QSize &desktop);

} // namespace Quorvel
