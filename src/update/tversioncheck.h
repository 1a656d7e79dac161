#pragma once

#include "thttplocation.h"
#include "tinstallerdownload.h"
#include "tprogramversion.h"
#include "tqtxnetworkpath.h"
#include "tupdatesiteconfig.h"
#include "tversioncheckresult.h"
#include "tversionhistory.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace Quorvel::Update {

// The version check of the start window: connects to the update share with
// the update account, decides internal or external use by the history file
// on the share, fetches the version history from the share or the web
// folder, keeps its local copy and decides whether the running version must
// be replaced. The share connection stays open while this object lives.
class TVersionCheck
{
public:
    static inline const QString RemoteVersionFileName = QStringLiteral("quorvelversions.xml");
    static inline const QString LocalVersionFileName = QStringLiteral("QuorvelVersions.xml");
    static inline const QString EditedHistoryName = QStringLiteral("QuorvelVersions");
    static inline const QString SettingsSection = QStringLiteral("VersionCheck");
    static constexpr qint64 MaxHistoryBytes = TVersionHistory::MaxFileBytes;

    explicit TVersionCheck(TUpdateSiteConfig site = TUpdateSiteConfig::FromSiteConfig());
    ~TVersionCheck();

    // Runs the whole check. `hostName` is the stored "DBServerName" (for the
    // embedded database the share's own host is used),
    // `localVersionFolder` the desktop folder + "/QuorvelVersions".
    TVersionCheckResult CheckProgramVersion(const QString &hostName, const QString &localVersionFolder,
                                            const TProgramVersion &running = TProgramVersion::Running());

    // Called on every download progress notification; by default pending
    // events are processed (on the user-interface thread) so the splash and
    // tray menu stay responsive.
    void SetProgressHook(std::function<void(qint64, qint64)> hook) { progress_ = std::move(hook); }

    // Asks a running check to give up: a download stops at its next progress
    // notification and no further location is tried; a share operation in
    // progress still ends by its own time-out. Safe from any thread; for good.
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }

    // The host the update share is connected on: the stored database server,
    // or for the embedded database (no server) the share's own host, which
    // is "localhost" for a folder.
    static QString ShareHost(const QString &databaseServer, const QString &shareLocation);

    const TVersionCheckResult &LastResult() const { return last_; }
    // The history the last check loaded (empty when none).
    const TVersionHistory &RemoteHistory() const { return history_; }
    bool HasRemoteHistory() const { return last_.historyLoaded; }
    // The edited history replaces the loaded one and is written as
    // "QuorvelVersions.xml" in the local version folder; returns its path,
    // or empty text with *error set.
    QString SaveEditedHistory(const TVersionHistory &history, QString *error = nullptr);
    QString EditedHistoryFile() const;

    // Downloads the installer of the current production version from where
    // the last check found the history, into the local version folder.
    TInstallerDownload::Result DownloadInstaller();

    TQTXNetworkPath &NetworkPath() { return *networkPath_; }
    const TUpdateSiteConfig &Site() const { return site_; }
    THTTPLocation::Options HistoryHttpOptions() const;
    THTTPLocation::Options InstallerHttpOptions() const;

private:
    bool fetchFromShare(const QString &localFolder, QByteArray *data, QString *error);
    bool fetchFromWeb(const QString &localFolder, QByteArray *data, QString *error);

    TUpdateSiteConfig site_;
    std::unique_ptr<TQTXNetworkPath> networkPath_;
    std::function<void(qint64, qint64)> progress_;
    std::atomic<bool> cancelled_ = false;
    TVersionCheckResult last_;
    TVersionHistory history_;
    QString localFolder_;
};

} // namespace Quorvel::Update
