/*
 * Looks for the version history on the update share and otherwise in the web folder, then compares
 * its newest production entry with the running program. CheckProgramVersion comes first: it stores
 * the local folder, the history and the result that the editing methods and DownloadInstaller work
 * from. A failed step does not end the check; the result then carries the error text and reports
 * no update. The cancel flag is tested before the share is searched and before the fetch, and the
 * history download from the web watches it too.
 */
#include "tversioncheck.h"

#include "embeddedserver.h"
#include "wholefile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QThread>
#include <QUrl>

Q_LOGGING_CATEGORY(lcUpdate, "quorvel.update")

namespace Quorvel::Update {

// The time-out is read from site_ because the parameter has been moved from by then, which relies
// on site_ being declared before networkPath_. The configured seconds are passed on as
// milliseconds, so 2 becomes 2000.
TVersionCheck::TVersionCheck(TUpdateSiteConfig site)
    : site_(std::move(site)), networkPath_(std::make_unique<TQTXNetworkPath>(site_.shareTimeoutSeconds * 1000))
{
    // Off the application's thread, or without an application object, this default hook does
    // nothing. On that thread, event handlers run in the middle of a download, and one of them may
    // call Cancel().
    progress_ = [](qint64, qint64) {
        const QCoreApplication *app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            QCoreApplication::processEvents();
    };
}

TVersionCheck::~TVersionCheck() = default;

THTTPLocation::Options TVersionCheck::HistoryHttpOptions() const
{
    THTTPLocation::Options options;
    options.caFile = site_.caFile;
    options.connectTimeoutSeconds = site_.webTimeoutSeconds;
    // Bounds the whole transfer as well as its parts: with 3 seconds configured, connecting and
    // stalling may take 3 seconds each, but the download ends after 6.
    options.totalTimeoutSeconds = 2 * site_.webTimeoutSeconds;
    options.stallSeconds = site_.webTimeoutSeconds;
    options.maxBytes = MaxHistoryBytes;
    return options;
}

THTTPLocation::Options TVersionCheck::InstallerHttpOptions() const
{
    // An installer may take minutes on a slow line; only a stalled transfer
    // is given up.
    THTTPLocation::Options options;
    options.caFile = site_.caFile;
    options.connectTimeoutSeconds = site_.webTimeoutSeconds;
    // Zero lifts the overall limit, so the stall limit has to end a dead transfer; with 3 seconds
    // configured that is 18 seconds without progress.
    options.totalTimeoutSeconds = 0;
    options.stallSeconds = 6 * site_.webTimeoutSeconds;
    return options;
}

// The share file is read straight into memory, so the local folder is not needed here. ReadFile
// reports success as 0, which becomes true.
bool TVersionCheck::fetchFromShare(const QString &, QByteArray *data, QString *error)
{
    return networkPath_->ReadFile(site_.shareLocation, RemoteVersionFileName, data, MaxHistoryBytes, error) == 0;
}

// The download goes to a file in localFolder and is then read back into *data. Both data and error
// must be valid pointers, since they are written without a test.
bool TVersionCheck::fetchFromWeb(const QString &localFolder, QByteArray *data, QString *error)
{
    if (site_.versionHistoryUrl.trimmed().isEmpty()) {
        *error = QStringLiteral("no web location is configured");
        return false;
    }
    THTTPLocation http(HistoryHttpOptions());
    http.SetProgressHook(progress_);
    http.SetCancelFlag(&cancelled_);
    const QString downloaded = http.HTTPLocationLoadFileFromRemote(site_.versionHistoryUrl.trimmed(),
                                                                   RemoteVersionFileName, localFolder,
                                                                   RemoteVersionFileName);
    if (downloaded.isEmpty()) {
        *error = http.LastError();
        return false;
    }
    // Must come before the removal below, because the downloaded file is the only source of the
    // data. The file is removed even when reading it fails.
    const bool read = WholeFile::Read(downloaded, MaxHistoryBytes, data, error);
    // The history lives on as the local copy; on a case-sensitive file
    // system the downloaded name would otherwise stay beside it.
    if (downloaded != QDir(localFolder).filePath(LocalVersionFileName))
        QFile::remove(downloaded);
    return read;
}

QString TVersionCheck::ShareHost(const QString &databaseServer, const QString &shareLocation)
{
    if (!EmbeddedServer::Is(databaseServer))
        return databaseServer;
    if (TQTXNetworkPath::IsSmbLocation(shareLocation))
        return QUrl(shareLocation.trimmed()).host();
    return QStringLiteral("localhost");
}

TVersionCheckResult TVersionCheck::CheckProgramVersion(const QString &hostName, const QString &localVersionFolder,
                                                      const TProgramVersion &running)
{
    TVersionCheckResult result;
    // Dropping the earlier history first means a failed fetch leaves an empty one, in which no
    // production version is found. The folder is stored before anything can fail, so an edited
    // history can be saved even when none was loaded.
    history_ = TVersionHistory();
    localFolder_ = localVersionFolder;
    QDir().mkpath(localVersionFolder);

    if (site_.shareLocation.trimmed().isEmpty()) {
        // A site without an update share: every start is external use, and
        // no connection to the database server's host is tried for nothing.
        result.connectResultText = QStringLiteral("- no update share is configured");
    } else {
        const bool connected = networkPath_->Connect(ShareHost(hostName, site_.shareLocation), site_.shareLocation,
                                                     site_.shareUser, site_.sharePassword);
        result.connectResultText = connected ? QStringLiteral("+ ") + networkPath_->HostName()
                                             : QStringLiteral("- ") + networkPath_->LastError();
    }
    qCInfo(lcUpdate) << "update share connection:" << result.connectResultText;

    // The file test decides the mode whether or not the connection was made.
    if (!cancelled_ && networkPath_->FileExists(site_.shareLocation, RemoteVersionFileName)) {
        result.internalMode = true;
        result.statusText = QStringLiteral("UNI interal use ") + result.connectResultText;
        result.locationType = TLocationType::Network;
        result.location = site_.shareLocation;
    } else {
        result.internalMode = false;
        result.statusText = QStringLiteral("external use ");
        result.locationType = TLocationType::HTTP;
        result.location = site_.versionHistoryUrl;
    }

    result.versionLabel = running.ToText();

    QByteArray data;
    // This text survives only when the cancel flag keeps both fetches from being called.
    QString error = QStringLiteral("the check was cancelled");
    const bool fetched = !cancelled_
                         && (result.internalMode ? fetchFromShare(localVersionFolder, &data, &error)
                                                 : fetchFromWeb(localVersionFolder, &data, &error));
    if (fetched) {
        // Data that arrives but cannot be parsed counts as no history, with the parser's error
        // reported. A local copy that cannot be written is only logged: the history in memory
        // stays usable and localHistoryFile stays empty.
        if (std::optional<TVersionHistory> history = TVersionHistory::FromXml(data, &error)) {
            history_ = std::move(*history);
            result.historyLoaded = true;
            const QString localCopy = QDir(localVersionFolder).filePath(LocalVersionFileName);
            QString saveError;
            if (history_.SaveFile(localCopy, &saveError))
                result.localHistoryFile = localCopy;
            else
                qCWarning(lcUpdate) << "local copy of the version history not written:" << saveError;
        }
    }
    if (!result.historyLoaded) {
        result.historyError = error;
        qCInfo(lcUpdate) << "no version history:" << error;
    }

    // Filled in after a failed or cancelled check as well, so LastCheck tells when a check ran,
    // not that it succeeded.
    result.versionCheckSettings = {
        {QStringLiteral("LastCheck"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("LocationType"),
         result.locationType == TLocationType::Network ? QStringLiteral("network") : QStringLiteral("HTTP")},
    };

    result.production = history_.CurrentProduction();
    if (result.production) {
        const QString published = result.production->versionText;
        // An equal or older published version leaves all update fields at their defaults.
        result.remoteNewer = TProgramVersion::FromText(published).IsNewerThan(running);
        if (result.remoteNewer) {
            // A newer version fills either the mandatory fields or newerOptionalVersion, not both,
            // so a reader of the result can tell the two cases apart by either one.
            if (TProgramVersion::IsMandatoryUpdate(published, running)) {
                result.mandatoryUpdate = true;
                result.oldVersionText = running.MajorMinorText();
                result.newVersionText = published;
            } else {
                result.newerOptionalVersion = published;
            }
        }
    }
    last_ = result;
    return result;
}

QString TVersionCheck::EditedHistoryFile() const
{
    return QDir(localFolder_).filePath(EditedHistoryName + QStringLiteral(".xml"));
}

QString TVersionCheck::SaveEditedHistory(const TVersionHistory &history, QString *error)
{
    // The edited history takes effect in memory before anything is written and stays in effect
    // when writing fails. The production entry in last_ remains the one the check found, so
    // DownloadInstaller still fetches that version.
    history_ = history;
    last_.historyLoaded = true;
    // The folder is empty until a check has run. It is tested separately so that no path relative
    // to the working directory is built from it.
    if (localFolder_.isEmpty() || !QDir().mkpath(localFolder_)) {
        if (error)
            *error = QStringLiteral("the local version folder %1 cannot be created").arg(localFolder_);
        return QString();
    }
    const QString path = EditedHistoryFile();
    return history.SaveFile(path, error) ? path : QString();
}

TInstallerDownload::Result TVersionCheck::DownloadInstaller()
{
    if (!last_.production) {
        TInstallerDownload::Result result;
        result.error = QStringLiteral("No published version to download.");
        return result;
    }
    // The network path is only lent to the download and stays owned by this object, together with
    // the connection the check opened.
    return TInstallerDownload::Download(*last_.production, last_.location, networkPath_.get(), InstallerHttpOptions(),
                                        localFolder_, progress_);
}

} // namespace Quorvel::Update
