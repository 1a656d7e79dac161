/*
 * Reads the mail settings from the site configuration into a plain value that can be handed to
 * another thread. Numbers out of range fall back to the defaults, while texts are passed on
 * unchecked for their users to judge.
 */
#include "tmailsettings.h"

#include "siteconfig.h"

namespace Quorvel::Mail {

TMailSettings TMailSettings::FromSiteConfig()
{
    const SiteConfig &config = SiteConfig::Instance();
    const QString section = QStringLiteral("Mail");
    TMailSettings settings;
    settings.Host = config.Value(section, QStringLiteral("Host"));
    settings.Port = config.IntValue(section, QStringLiteral("Port"), DefaultPort);
    settings.SenderAddress = config.Value(section, QStringLiteral("SenderAddress"));
    settings.ServiceMailbox = config.Value(section, QStringLiteral("ServiceMailbox"));
    settings.Organisation = config.Value(section, QStringLiteral("Organisation"));
    settings.CAFile = config.Value(section, QStringLiteral("CAFile"));
    settings.TimeoutSeconds = config.IntValue(section, QStringLiteral("TimeoutSeconds"), DefaultTimeoutSeconds);
    // A port of 70000 becomes 587. A timeout of 0 must not get through, because libcurl takes 0
    // for the whole transfer as no limit.
    if (settings.Port <= 0 || settings.Port > 65535)
        settings.Port = DefaultPort;
    if (settings.TimeoutSeconds <= 0)
        settings.TimeoutSeconds = DefaultTimeoutSeconds;
    settings.CipherKey = config.Value(section, QStringLiteral("CipherKey"));
    return settings;
}

} // namespace Quorvel::Mail
