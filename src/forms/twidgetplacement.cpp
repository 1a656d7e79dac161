/*
 * Sizes and places top-level windows by the screen they are on, or by the primary screen when they
 * have none. GrowToContent and Restore both pass their rectangle through FittedToScreen before
 * they set it. Save and Restore use the same section and desktop size as their key.
 */
#include "twidgetplacement.h"

#include "screenfit.h"
#include "windowfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace Quorvel::Forms {

namespace WidgetPlacement {

namespace {

const QScreen *screenOf(const QWidget &window)
{
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

QSize desktopSize(const QWidget &window)
{
    const QScreen *screen = screenOf(window);
    return screen ? screen->size() : QSize();
}

// The window's size for the content of `area` without scrolling.
QSize neededSize(const QWidget &window, const QScrollArea &area)
{
    const QSize content = area.widget()->minimumSizeHint();
    // Menu bar and frames around the area; a scroll bar in case the screen is too small.
    const QSize around = window.size() - area.viewport()->size();
    // With a window of 800x600, a viewport of 780x540, content of 900x700 and a scroll bar 15
    // wide, this gives 935x760.
    return content + around + QSize(area.verticalScrollBar()->sizeHint().width(), 0);
}

bool fitsOnScreen(const QWidget &window, int length, Qt::Orientation along)
{
    const QScreen *screen = screenOf(window);
    // Without a screen there is nothing to measure against, so the length counts as fitting.
    if (!screen)
        return true;
    const QRect room = screen->availableGeometry() - Quorvel::ScreenFit::FrameMargins(window);
    return length <= (along == Qt::Horizontal ? room.width() : room.height());
}

} // namespace

QRect FittedToScreen(const QWidget &window, const QRect &wanted)
{
    return Quorvel::ScreenFit::FittedToScreen(window, wanted);
}

void GrowToContent(QWidget &window, const QScrollArea &area, const std::function<void(bool)> &setWide)
{
    if (setWide && !fitsOnScreen(window, neededSize(window, area).height(), Qt::Vertical)) {
        setWide(true);
        // The size is worked out anew because setWide may have changed the content; if the wide
        // layout does not fit across, it is taken back.
        if (!fitsOnScreen(window, neededSize(window, area).width(), Qt::Horizontal))
            setWide(false);
    }
    const QRect wanted(window.geometry().topLeft(), window.size().expandedTo(neededSize(window, area)));
    if (wanted.size() != window.size())
        window.setGeometry(FittedToScreen(window, wanted));
}

void Save(const QWidget &window, Quorvel::TIniFile &file, const QString &section)
{
    Quorvel::TWindowPlacement placement;
    placement.Normal = window.isVisible() ? window.normalGeometry() : window.geometry();
    // A minimized window is stored as 2 even if it was maximized before, and so returns at its
    // normal area.
    placement.ShowCmd = window.isMinimized() ? 2 : window.isMaximized() ? 3 : 1;
    placement.PixelsPerInch = window.logicalDpiY();
    Quorvel::WriteWindowPlacement(file, section, placement, desktopSize(window));
}

void Restore(QWidget &window, Quorvel::TIniFile &file, const QString &section)
{
    const auto placement = Quorvel::ReadWindowPlacement(file, section, desktopSize(window));
    if (!placement)
        return;
    // A placement from a larger or another screen must not leave the window out of reach.
    window.setGeometry(FittedToScreen(window, placement->Normal));
    // A hidden window is not maximized, because showMaximized would also show it.
    if (placement->ShowCmd == 3 && window.isVisible())
        window.showMaximized();
}

} // namespace WidgetPlacement

} // namespace Quorvel::Forms
