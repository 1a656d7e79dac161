#pragma once

#include <QString>

namespace Quorvel::Update {

// The site configuration keys the version check reads, with their defaults.
// Secrets default to empty; nothing here is ever logged.
struct TUpdateSiteConfig
{
    QString shareLocation;    // [Share] Location: smb://host/QuorvelMS or a mounted folder
    QString shareUser;        // [Share] User ("UpdateUser")
    QString sharePassword;    // [Share] Password
    QString versionHistoryUrl; // [Web] VersionHistoryURL: HTTPS folder
    QString downloadPage;     // [Web] DownloadPage
    QString caFile;           // [Web] CAFile: extra trusted certificates
    int shareTimeoutSeconds = 2; // [Share] TimeoutSeconds
    int webTimeoutSeconds = 3;   // [Web] TimeoutSeconds

    static TUpdateSiteConfig FromSiteConfig();
};

} // namespace Quorvel::Update
