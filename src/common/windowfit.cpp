/*
 * Shrinks and moves a window rectangle to fit a screen, and stores window placements in a settings
 * section as text. Both axes are fitted separately with the same arithmetic. A position is written
 * twice, under a plain key and under one carrying the desktop size; reading prefers the second, so
 * a known desktop size gets its own position back while a new one starts from the last saved.
 */
#include "windowfit.h"

#include "tinifile.h"

#include <QStringList>
#include <algorithm>

namespace Quorvel {

namespace {

// One axis: the client's start and length inside [areaStart, areaStart + areaLength).
void fitAxis(int &start, int &length, int areaStart, int areaLength, int frameBefore, int frameAfter)
{
    // With an area of 0 to 1000 and 10 of frame on both sides, a length of 1200 becomes 980; a
    // length of 400 at 800 stays 400 and moves to 590.
    length = std::max(1, std::min(length, areaLength - frameBefore - frameAfter));
    const int lowest = areaStart + frameBefore;
    const int highest = areaStart + areaLength - frameAfter - length;
    // The lower bound is applied last, so it wins when the area is too small for window and frame.
    start = std::max(lowest, std::min(start, highest));
}

QString desktopSuffix(const QSize &desktop)
{
    return QStringLiteral("(%1x%2)").arg(desktop.width()).arg(desktop.height());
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

void WriteWindowPlacement(TIniFile &file, const QString &section, const TWindowPlacement &placement,
                          const QSize &desktop)
{
    const QRect &r = placement.Normal;
    // The far edges are left plus width and top plus height, since QRect::right() is one less: 100
    // and 800 wide gives 900, and reading takes 900 - 100.
    const QString pos = QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.left() + r.width()).arg(r.top() + r.height());
    const QString minMax = QStringLiteral("-1,-1,-1,-1");
    const QString suffix = desktopSuffix(desktop);
    file.WriteInteger(section, QStringLiteral("ShowCmd"), placement.ShowCmd);
    file.WriteInteger(section, QStringLiteral("Flags"), 0);
    file.WriteInteger(section, QStringLiteral("PixelsPerInch"), placement.PixelsPerInch);
    file.WriteString(section, QStringLiteral("MinMaxPos"), minMax);
    file.WriteString(section, QStringLiteral("MinMaxPos") + suffix, minMax);
    file.WriteString(section, QStringLiteral("NormPos"), pos);
    file.WriteString(section, QStringLiteral("NormPos") + suffix, pos);
}

std::optional<TWindowPlacement> ReadWindowPlacement(TIniFile &file, const QString &section, const QSize &desktop)
{
    const QString sized = QStringLiteral("NormPos") + desktopSuffix(desktop);
    const QString key = file.ValueExists(section, sized) ? sized : QStringLiteral("NormPos");
    const QStringList parts = file.ReadString(section, key).split(u',');
    // An absent key reads as an empty string, which splits into one part, not four.
    if (parts.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    TWindowPlacement placement;
    placement.Normal = QRect(QPoint(v[0], v[1]), QSize(v[2] - v[0], v[3] - v[1]));
    if (placement.Normal.width() <= 0 || placement.Normal.height() <= 0)
        return std::nullopt;
    placement.ShowCmd = file.ReadInteger(section, QStringLiteral("ShowCmd"), 1);
    placement.PixelsPerInch = file.ReadInteger(section, QStringLiteral("PixelsPerInch"), 96);
    return placement;
}

} // namespace Quorvel
