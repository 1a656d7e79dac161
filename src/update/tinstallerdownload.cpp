/*
 * Fetches a version's installer into a local folder and computes its SHA-256 while the bytes are
 * being written. The file name and address are checked before the disk is touched, then the data
 * comes over HTTPS or from a network share. Both sources write to the same hashing file, so the
 * later steps do not depend on the source. The file takes its final name only after the checksum
 * comparison and a successful flush; failures before that leave an existing installer in place.
 */
#include "tinstallerdownload.h"

#include "tqtxnetworkpath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSaveFile>
#include <QUrl>

namespace Quorvel::Update {

namespace {

// Feeds every byte written to the installer file into the digest as well.
class HashingFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;
    QCryptographicHash hash{QCryptographicHash::Sha256};

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        const qint64 written = QSaveFile::writeData(data, length);
        // Only the bytes accepted by the base class are hashed; a failed write returns -1 and must
        // not be used as a length.
        if (written > 0)
            hash.addData(QByteArrayView(data, written));
        return written;
    }
};

bool isHttps(const QString &text)
{
    return text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

bool hasScheme(const QString &text)
{
    const QUrl url(text);
    // A one-letter scheme is a Windows drive, not a protocol: "C:/setup.exe" parses with the
    // scheme "c" and is treated as having none.
    return url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1;
}

} // namespace

QString TInstallerDownload::LocalFileName(const QString &download)
{
    QString path = download.trimmed();
    // Taking the path of a URL removes the query and fragment, which would otherwise end up in the
    // file name.
    if (hasScheme(path))
        path = QUrl(path).path();
    const QString name = path.section(u'/', -1);
    // The name must stay a single component inside the target folder. "new/setup.exe" yields
    // "setup.exe", while a trailing slash, a dot name or a backslash yields empty text, which
    // Download reports as an error.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'\\'))
        return QString();
    return name;
}

TInstallerDownload::Result TInstallerDownload::Download(const TVersionHistoryEntry &entry, const QString &location,
                                                        TQTXNetworkPath *share,
                                                        const THTTPLocation::Options &httpOptions,
                                                        const QString &localFolder,
                                                        const std::function<void(qint64, qint64)> &progress)
{
    Result result;
    const QString download = entry.download.trimmed();
    const QString fileName = LocalFileName(download);
    if (download.isEmpty() || fileName.isEmpty()) {
        result.error = QStringLiteral("The version history names no installer for version %1.").arg(entry.versionText);
        return result;
    }
    // An entry without a scheme is allowed, as it is relative to the location; one with a scheme
    // other than https is refused.
    if (hasScheme(download) && !isHttps(download)) {
        result.error = QStringLiteral("The installer address %1 is not an https:// address.").arg(download);
        return result;
    }
    if (!QDir().mkpath(localFolder)) {
        result.error = QStringLiteral("The folder %1 cannot be created.").arg(localFolder);
        return result;
    }

    HashingFile file(QDir(localFolder).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
        return result;
    }

    bool fetched = false;
    QString fetchError;
    // A full https address in the entry wins over the location, even when a share is given.
    // Otherwise the entry is appended to an https location, and only then is the share considered.
    if (isHttps(download) || isHttps(location)) {
        THTTPLocation http(httpOptions);
        http.SetProgressHook(progress);
        QString url = download;
        if (!isHttps(download)) {
            url = location;
            if (!url.endsWith(u'/'))
                url += u'/';
            url += download;
        }
        fetched = http.Get(url, &file);
        fetchError = http.LastError();
    } else if (share) {
        qint64 received = 0;
        // CopyFile signals success with 0, unlike Get. The total is passed to the progress
        // function as -1 because it is not known here, and a short write is reported back as
        // false.
        fetched = share->CopyFile(location, download,
                                  [&](const char *data, qint64 n) {
                                      received += n;
                                      if (progress)
                                          progress(received, -1);
                                      return file.write(data, n) == n;
                                  },
                                  &fetchError)
                  == 0;
        if (!fetched)
            fetchError = QStringLiteral("%1: %2").arg(TQTXNetworkPath::JoinLocation(location, download), fetchError);
    } else {
        fetchError = QStringLiteral("no location to download from");
    }
    if (!fetched) {
        file.cancelWriting();
        result.error = QStringLiteral("The installer could not be downloaded: %1").arg(fetchError);
        return result;
    }

    // Both digests are compared as lower-case hex, so letter case in the history does not matter.
    // The comparison comes before commit(), so a mismatch never replaces an older installer.
    const QString expected = entry.sha256.trimmed().toLower();
    const QString actual = QString::fromLatin1(file.hash.result().toHex());
    if (!expected.isEmpty() && expected != actual) {
        file.cancelWriting();
        result.error = QStringLiteral("The downloaded installer does not match the checksum of version %1 and was "
                                      "discarded.")
                           .arg(entry.versionText);
        return result;
    }
    // commit() puts the file in place even when writing out its buffer fails.
    if (!file.flush()) {
        // The message is taken before cancelWriting() overwrites it; the following commit() then
        // removes the temporary file.
        result.error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
        file.cancelWriting();
        file.commit();
        return result;
    }
    if (!file.commit()) {
        result.error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
        return result;
    }
    result.ok = true;
    result.path = file.fileName();
    // A history entry without a checksum still succeeds, so ok alone does not mean the content was
    // compared; callers must look at verified for that.
    result.verified = !expected.isEmpty();
    return result;
}

} // namespace Quorvel::Update
