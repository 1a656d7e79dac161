/*
 * Fetches a URL over HTTPS into a device, or into a local file that is replaced only after a
 * complete download. Get sets up a fresh curl handle for each call and passes a Transfer record to
 * two callbacks: one writes the body and enforces the size limit, the other reports progress and
 * watches the cancel flag. The file variant wraps Get in a QSaveFile. Error text and HTTP status
 * are kept in the object and overwritten by the next Get, so read them before reusing it.
 */
#include "thttplocation.h"

#include "tcurllibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

namespace Quorvel::Update {

namespace {

struct Transfer
{
    QIODevice *target = nullptr;
    qint64 written = 0;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    const std::function<void(qint64, qint64)> *progress = nullptr;
    const std::atomic<bool> *cancelled = nullptr;
};

size_t writeBody(char *data, size_t size, size_t count, void *userData)
{
    auto *transfer = static_cast<Transfer *>(userData);
    const qint64 n = static_cast<qint64>(size * count);
    // The limit is tested before writing, so the target never receives more than maxBytes. With a
    // limit of 100 and 90 written, a block of 10 still fits but one of 16 is refused. Zero
    // switches the test off.
    if (transfer->maxBytes > 0 && transfer->written + n > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    // Returning a count other than the one offered makes curl end the transfer with a write error,
    // so a short write fails the download.
    if (transfer->target->write(data, n) != n)
        return 0;
    transfer->written += n;
    return static_cast<size_t>(n);
}

int progressOf(void *userData, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto *transfer = static_cast<Transfer *>(userData);
    // The pointer leads to a member that may hold no function, hence the second test. The hook
    // takes the received bytes first, the reverse of curl's order; the total is 0 while the size
    // is unknown.
    if (transfer->progress && *transfer->progress)
        (*transfer->progress)(static_cast<qint64>(received), static_cast<qint64>(total));
    // Non-zero makes curl abort the transfer.
    return transfer->cancelled && transfer->cancelled->load() ? 1 : 0;
}

} // namespace

THTTPLocation::THTTPLocation() : THTTPLocation(Options())
{
}

THTTPLocation::THTTPLocation(Options options) : options_(std::move(options))
{
}

const char *THTTPLocation::UserAgent()
{
    return "Mozilla/3.0 (compatible; Indy Library)";
}

const char *THTTPLocation::AcceptHeader()
{
    return "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
}

bool THTTPLocation::Get(const QString &url, QIODevice *target)
{
    lastError_.clear();
    lastStatus_ = 0;
    const TCurlLibrary *library = TCurlLibrary::Get();
    if (!library) {
        lastError_ = QStringLiteral("the HTTP client library (libcurl) cannot be opened");
        return false;
    }
    CURL *curl = library->easy_init();
    if (!curl) {
        lastError_ = QStringLiteral("the HTTP client could not be created");
        return false;
    }
    Transfer transfer;
    transfer.target = target;
    transfer.maxBytes = options_.maxBytes;
    transfer.progress = &progress_;
    transfer.cancelled = cancelled_;
    // Starts zeroed so that an empty first character shows that curl left no detailed message. It
    // must outlive the handle.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toUtf8();
    const QByteArray caFile = QFile::encodeName(options_.caFile);
    // curl does not copy this list, so it may be freed only after the transfer has run.
    curl_slist *headers = library->slist_append(nullptr, AcceptHeader());

    library->easy_setopt(curl, CURLOPT_URL, address.constData());
    library->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    library->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    library->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    library->easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    library->easy_setopt(curl, CURLOPT_USERAGENT, UserAgent());
    library->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    library->easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_NONE);
    library->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    library->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    library->easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!options_.caFile.isEmpty()) {
        // This replaces curl's default certificate file, which is why the directory is set as well
        // where it exists.
        library->easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        // Keep the system's authorities trusted beside the extra file.
        if (QFileInfo(QStringLiteral("/etc/ssl/certs")).isDir())
            library->easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    // curl reads numeric options as long from a variadic call, so the int members have to be cast.
    library->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options_.connectTimeoutSeconds));
    if (options_.totalTimeoutSeconds > 0)
        library->easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(options_.totalTimeoutSeconds));
    // Together these two abort a transfer that stays below one byte per second for stallSeconds,
    // which still catches a stalled download when the total timeout is off.
    library->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    library->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.stallSeconds));
    // Keeps curl from using signals for timeouts, which matters when transfers run in a
    // multi-threaded program.
    library->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Statuses of 400 and above become errors, so a server's error page is not delivered as the
    // file.
    library->easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    library->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    library->easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    library->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // curl calls the progress function only with this switched off; without it neither the hook
    // nor the cancel flag would work.
    library->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    library->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressOf);
    library->easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = library->easy_perform(curl);
    // The status must be read before the handle is cleaned up. It stays 0 when no response
    // arrived.
    library->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &lastStatus_);
    library->slist_free_all(headers);
    library->easy_cleanup(curl);

    if (code == CURLE_OK)
        return true;
    // Exceeding the limit reaches curl as a plain write error, so the flag is what allows the
    // clearer message.
    if (transfer.tooLarge)
        lastError_ = QStringLiteral("%1: the file is larger than %2 bytes").arg(url).arg(options_.maxBytes);
    else
        lastError_ = QStringLiteral("%1: %2").arg(url, QString::fromUtf8(errorBuffer[0] ? errorBuffer
                                                                                   : library->easy_strerror(code)));
    return false;
}

QString THTTPLocation::HTTPLocationLoadFileFromRemote(const QString &aRemotePath, const QString &aRemoteFileName,
                                                      const QString &aLocalPath, const QString &aLocalFileName)
{
    QString url = aRemotePath;
    // Joining "files" and "list.xml" gives "files/list.xml"; no slash is added if either side
    // already supplies one or the path is empty.
    if (!url.isEmpty() && !url.endsWith(u'/') && !aRemoteFileName.startsWith(u'/'))
        url += u'/';
    url += aRemoteFileName;
    const QString localFile = QDir(aLocalPath).filePath(aLocalFileName);
    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly)) {
        lastError_ = QStringLiteral("%1: %2").arg(localFile, file.errorString());
        return QString();
    }
    // Get has already set the error text. Cancelling drops the temporary file, so an older local
    // file stays as it was.
    if (!Get(url, &file)) {
        file.cancelWriting();
        return QString();
    }
    // commit() puts the file in place even when writing out its buffer fails.
    if (!file.flush()) {
        // The error is copied first because cancelWriting() sets an error of its own. After
        // cancelling, commit() discards the temporary file instead of installing it.
        lastError_ = QStringLiteral("%1: %2").arg(localFile, file.errorString());
        file.cancelWriting();
        file.commit();
        return QString();
    }
    if (!file.commit()) {
        lastError_ = QStringLiteral("%1: %2").arg(localFile, file.errorString());
        return QString();
    }
    return localFile;
}

} // namespace Quorvel::Update
