/*
 * Copies the [Share] and [Web] keys of the shared SiteConfig instance into one plain value. The
 * version check keeps its own copy of that value, so a later reload of the site configuration does
 * not reach a check that is already built.
 */
#include "tupdatesiteconfig.h"

#include "siteconfig.h"

#include <algorithm>

namespace Quorvel::Update {

TUpdateSiteConfig TUpdateSiteConfig::FromSiteConfig()
{
    const SiteConfig &site = SiteConfig::Instance();
    TUpdateSiteConfig config;
    config.shareLocation = site.Value(QStringLiteral("Share"), QStringLiteral("Location"));
    config.shareUser = site.Value(QStringLiteral("Share"), QStringLiteral("User"), QStringLiteral("UpdateUser"));
    config.sharePassword = site.Value(QStringLiteral("Share"), QStringLiteral("Password"));
    config.versionHistoryUrl = site.Value(QStringLiteral("Web"), QStringLiteral("VersionHistoryURL"));
    config.downloadPage = site.Value(QStringLiteral("Web"), QStringLiteral("DownloadPage"));
    config.caFile = site.Value(QStringLiteral("Web"), QStringLiteral("CAFile"));
    // A start must never wait long for an absent server; keep the bounds sane
    // whatever the file says.
    config.shareTimeoutSeconds = std::clamp(site.IntValue(QStringLiteral("Share"), QStringLiteral("TimeoutSeconds"), 2), 1, 30);
    // An entry of 0 becomes 1 and one of 600 becomes 60. TVersionCheck multiplies this value for
    // its other limits, so it must stay above zero.
    config.webTimeoutSeconds = std::clamp(site.IntValue(QStringLiteral("Web"), QStringLiteral("TimeoutSeconds"), 3), 1, 60);
    return config;
}

} // namespace Quorvel::Update
