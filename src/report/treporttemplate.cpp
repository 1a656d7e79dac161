/*
 * Derives a page's printable area and print layout from its size and margins, and finds objects by
 * walking the pages in order.
 */
#include "treporttemplate.h"

#include <QPageSize>

namespace Quorvel::Report {

// A 210 x 297 page with margins of 10 gives a 190 x 277 area starting at (10, 10).
QRectF TReportPage::PrintableArea() const
{
    return QRectF(QPointF(0, 0), Size).marginsRemoved(Margins);
}

QPageLayout TReportPage::Layout() const
{
    const QPageSize pageSize(Size, QPageSize::Millimeter);
    const QPageLayout::Orientation orientation =
        Size.width() > Size.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(pageSize, orientation, Margins, QPageLayout::Millimeter);
}

TReportObject *TReportTemplate::Find(const QString &name)
{
    // Unnamed objects carry an empty name, so an empty search must not match them.
    if (name.isEmpty())
        return nullptr;
    for (TReportPage &page : Pages)
        for (TReportObject &object : page.Objects)
            if (object.Name == name)
                return &object;
    return nullptr;
}

const TReportObject *TReportTemplate::Find(const QString &name) const
{
    return const_cast<TReportTemplate *>(this)->Find(name);
}

// The pointers lead into the page lists and become invalid when those change.
QList<const TReportObject *> TReportTemplate::NamedObjects() const
{
    QList<const TReportObject *> result;
    for (const TReportPage &page : Pages)
        for (const TReportObject &object : page.Objects)
            if (!object.Name.isEmpty())
                result << &object;
    return result;
}

} // namespace Quorvel::Report
