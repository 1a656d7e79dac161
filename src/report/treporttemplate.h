#pragma once

#include "treportobject.h"

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>

namespace Quorvel::Report {

struct TReportPage {
    QSizeF Size{210.0, 297.0};        // mm, portrait A4
    QMarginsF Margins{10.0, 10.0, 10.0, 10.0};
    QList<TReportObject> Objects;     // drawn in this order

    QRectF PrintableArea() const;     // mm from the paper's top left corner
    QPageLayout Layout() const;
};

// A loaded template: its pages and objects. Objects are found by their exact
// name; names are unique within a template.
class TReportTemplate
{
public:
    QString FileName;
    QString Title;
    QList<TReportPage> Pages;

    TReportObject *Find(const QString &name);
    const TReportObject *Find(const QString &name) const;
    QList<const TReportObject *> NamedObjects() const;
    bool IsEmpty() const { return Pages.isEmpty(); }
};

} // namespace Quorvel::Report
