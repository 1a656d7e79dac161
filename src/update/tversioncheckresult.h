#pragma once

#include "tversionhistoryentry.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace Quorvel::Update {

enum class TLocationType { Network, HTTP };

// What one version check found; the start window shows it and stores the
// settings values, and stops the program when a mandatory update is due.
struct TVersionCheckResult
{
    bool internalMode = false;
    QString statusText;        // "UNI interal use + host" / "external use "
    QString connectResultText; // "+ host" or "- " and the connection error
    QString versionLabel;      // the running version for lblVersion
    TLocationType locationType = TLocationType::HTTP;
    QString location;          // where the history was looked for

    bool historyLoaded = false;
    QString historyError;      // why there is no history (for the log)
    QString localHistoryFile;  // the local copy, when one was written
    std::optional<TVersionHistoryEntry> production; // current production version of the history

    bool remoteNewer = false;  // the production version is newer than the running one
    bool mandatoryUpdate = false;
    QString oldVersionText;    // lbl_oldVersion: running major.minor
    QString newVersionText;    // lbl_newVersion: the published production version
    QString newerOptionalVersion; // a newer version that does not force the update

    // Keys and values for the settings file's section "VersionCheck"; the
    // settings store writes them as they are.
    QList<QPair<QString, QString>> versionCheckSettings;
};

} // namespace Quorvel::Update
