#pragma once

#include <QRect>
#include <QString>
#include <functional>

class QScrollArea;
class QWidget;
namespace Quorvel {
class TIniFile;
}

namespace Quorvel::Forms {

// A top-level window's placement on its screen and in the settings file.
namespace WidgetPlacement {

// The window keeps `wanted` where its screen allows; on a smaller screen it
// fits the available area, its frame included.
QRect FittedToScreen(const QWidget &window, const QRect &wanted);
// Grows the window so that the content of `area` needs no scrolling, as far
// as its screen allows; it never gets smaller. When the content would still
// scroll and the screen is wide enough, `setWide(true)` first spreads it out
// sideways.
void GrowToContent(QWidget &window, const QScrollArea &area, const std::function<void(bool)> &setWide = {});
// Show state, resolution and normal area under `section`, also for this desktop size.
void Save(const QWidget &window, Quorvel::TIniFile &file, const QString &section);
// The saved placement, fitted to the screen; nothing when none is saved.
void Restore(QWidget &window, Quorvel::TIniFile &file, const QString &section);

} // namespace WidgetPlacement

} // namespace Quorvel::Forms
