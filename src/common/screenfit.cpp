/*
 * Places windows on the screen they belong to, joining what Qt reports about screen and frame and
 * leaving the size and position arithmetic to FitWindowGeometry. Without a screen both fitting
 * functions leave the geometry as it is.
 */
#include "screenfit.h"

#include "windowfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace Quorvel::ScreenFit {

namespace {

const QScreen *screenOf(const QWidget &window)
{
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

} // namespace

QMargins FrameMargins(const QWidget &window)
{
    QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    // Before the window manager has framed the window its title bar is not known yet.
    if (frame.isNull())
        frame.setTop(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
    return frame;
}

QRect FittedToScreen(const QWidget &window, const QRect &wanted)
{
    const QScreen *screen = screenOf(window);
    if (!screen)
        return wanted;
    return FitWindowGeometry(wanted, screen->availableGeometry(), FrameMargins(window));
}

void FitCentred(QWidget &window, const QSize &wanted, const QWidget *anchor)
{
    // The anchor may be a child widget, whose own geometry is relative to its parent, so its
    // top-level window is used.
    const QWidget &on = anchor ? *anchor->window() : window;
    const QScreen *screen = screenOf(on);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect rect(QPoint(), wanted);
    // A hidden anchor still decides the screen, but the window is then centred on that screen.
    rect.moveCenter(on.isVisible() && &on != &window ? on.geometry().center() : available.center());
    window.setGeometry(FitWindowGeometry(rect, available, FrameMargins(window)));
}

} // namespace Quorvel::ScreenFit
