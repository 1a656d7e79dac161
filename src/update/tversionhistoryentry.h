#pragma once

#include <QDate>
#include <QString>

namespace Quorvel::Update {

enum class TReleaseType { Production, Beta, Alpha };

// One published program version of the version history.
struct TVersionHistoryEntry
{
    QString versionText;      // "4.0.0.1"
    TReleaseType releaseType = TReleaseType::Production;
    QDate date;
    // The installer: a file name relative to the location the history came
    // from (share folder or web folder), or an absolute https:// address.
    QString download;
    QString sha256;           // hexadecimal digest of the installer, may be empty
    QString notes;

    static QString ReleaseTypeText(TReleaseType type);  // "production", "beta", "alpha"
    // Case-insensitive; anything else reads as alpha, so a misspelt type is
    // never taken for a production release.
    static TReleaseType ReleaseTypeFromText(const QString &text);

    bool operator==(const TVersionHistoryEntry &) const = default;
};

} // namespace Quorvel::Update
