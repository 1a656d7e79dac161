/*
 * Reads the shell's page addresses, share and institute name from the site configuration at each
 * call, and builds the rich text of link labels.
 */
#include "tappsiteconfig.h"

#include "siteconfig.h"

#include <QUrl>

namespace Quorvel::App {

namespace {

QString value(const char *section, const char *key, const QString &defaultValue = QString())
{
    return Quorvel::SiteConfig::Instance().Value(QString::fromLatin1(section), QString::fromLatin1(key), defaultValue);
}

} // namespace

QString TAppSiteConfig::DepartmentPage() { return value("Web", "DepartmentPage"); }
QString TAppSiteConfig::ServicePage() { return value("Web", "ServicePage"); }
// The one key here with a default text; the others pass an empty one.
QString TAppSiteConfig::ServicePageCaption() { return value("Web", "ServicePageCaption", QStringLiteral("Mass Spectrometry Service")); }
QString TAppSiteConfig::DownloadPage() { return value("Web", "DownloadPage"); }
QString TAppSiteConfig::SamplePreparationPage() { return value("Web", "SamplePreparationPage"); }
QString TAppSiteConfig::ShareLocation() { return value("Share", "Location"); }
QString TAppSiteConfig::InstituteName() { return value("Institute", "Name"); }

// An https or http address gives a link; an empty, malformed or other one, such as ftp, gives the
// same escaped caption and colour without a link.
QString TAppSiteConfig::LinkText(const QString &caption, const QString &url, const QString &colour)
{
    const QString style = colour.isEmpty() ? QString() : QStringLiteral(" style=\"color:%1\"").arg(colour);
    const QUrl parsed(url, QUrl::StrictMode);
    // Only web addresses become links; anything else stays plain text.
    if (url.isEmpty() || !parsed.isValid() || (parsed.scheme() != u"https" && parsed.scheme() != u"http"))
        return QStringLiteral("<span%1>%2</span>").arg(style, caption.toHtmlEscaped());
    // The three texts go into one arg call, which fills the places in a single pass: a "%20" in
    // the address is not taken for a placeholder.
    return QStringLiteral("<a href=\"%1\"%2>%3</a>").arg(parsed.toString(QUrl::FullyEncoded).toHtmlEscaped(), style, caption.toHtmlEscaped());
}

} // namespace Quorvel::App
