#pragma once

#include "tintakerecord.h"

#include <QHash>
#include <QString>

namespace Quorvel {
class SiteConfig;
}

namespace Quorvel::Intake {

// Which department's web page a form's QR code names: the pages are the
// site configuration's [Intake] HomePage_MS, HomePage_CHN and HomePage_XPS,
// the same addresses the institute keeps as the departments' home pages.
class TDepartmentPages
{
public:
    TDepartmentPages() = default;
    static TDepartmentPages FromSiteConfig(const SiteConfig &config);

    void Set(TIntakeKind kind, const QString &page);
    // The kind whose page equals the text exactly; Unknown for any other text.
    TIntakeKind KindOf(const QString &qrText) const;

private:
    QHash<QString, TIntakeKind> kinds_;
};

} // namespace Quorvel::Intake
