#pragma once

#include <QString>

namespace Quorvel::App {

// The site configuration keys of the application shell, with their defaults.
class TAppSiteConfig
{
public:
    static QString DepartmentPage();        // [Web] DepartmentPage
    static QString ServicePage();           // [Web] ServicePage
    static QString ServicePageCaption();    // [Web] ServicePageCaption
    static QString DownloadPage();          // [Web] DownloadPage
    static QString SamplePreparationPage(); // [Web] SamplePreparationPage
    static QString ShareLocation();         // [Share] Location
    static QString InstituteName();         // [Institute] Name
    // A link label's rich text: the caption, as a link when an address is set.
    static QString LinkText(const QString &caption, const QString &url, const QString &colour = QString());
};

} // namespace Quorvel::App
