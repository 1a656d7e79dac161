/*
 * Finds the department kind for a QR text by looking it up in a hash keyed by page address, which
 * FromSiteConfig fills through Set.
 */
#include "tdepartmentpages.h"

#include "siteconfig.h"

namespace Quorvel::Intake {

// The intake list stores these words and turns them back with kindFromName; changing one makes
// rows already stored read as Unknown.
QString IntakeKindName(TIntakeKind kind)
{
    switch (kind) {
    case TIntakeKind::MS:
        return QStringLiteral("ms");
    case TIntakeKind::CHN:
        return QStringLiteral("chn");
    case TIntakeKind::XPS:
        return QStringLiteral("xps");
    case TIntakeKind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

TDepartmentPages TDepartmentPages::FromSiteConfig(const SiteConfig &config)
{
    TDepartmentPages pages;
    const QString section = QStringLiteral("Intake");
    pages.Set(TIntakeKind::MS, config.Value(section, QStringLiteral("HomePage_MS")));
    pages.Set(TIntakeKind::CHN, config.Value(section, QStringLiteral("HomePage_CHN")));
    pages.Set(TIntakeKind::XPS, config.Value(section, QStringLiteral("HomePage_XPS")));
    return pages;
}

void TDepartmentPages::Set(TIntakeKind kind, const QString &page)
{
    // A page that is not configured is left out, or an empty QR text would match its kind.
    if (!page.isEmpty())
        kinds_.insert(page, kind);
}

TIntakeKind TDepartmentPages::KindOf(const QString &qrText) const
{
    return kinds_.value(qrText, TIntakeKind::Unknown);
}

} // namespace Quorvel::Intake
