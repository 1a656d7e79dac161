#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

namespace Quorvel::App {

// The program's icon, drawn from the one SVG that is also installed into the
// icon theme: the windows, the tray and the theme's PNG files all show the
// same picture.
class ProgramIcon
{
public:
    // The pixel sizes the icon is rendered at (those of the icon theme).
    static QList<int> Sizes();
    // The icon rendered square at the given size, transparent around it.
    static QImage Image(int size);
    // Every size of Sizes() in one icon; needs a QGuiApplication.
    static QIcon Icon();
};

} // namespace Quorvel::App
