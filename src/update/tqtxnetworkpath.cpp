#include "tqtxnetworkpath.h"

#include "tsmbsession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <cstring>

namespace Quorvel::Update {

namespace {

bool isBlankOrControl(QChar c)
{
    // The range covers the ASCII controls and the space; the other tests add Unicode spaces such
    // as U+00A0 and the controls from U+007F to U+009F.
    return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Control;
}

QString trimBlanksAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// smb://host[:port] of a URL, without any user information it may carry.
QString serverPart(const QUrl &url, const QString &host)
{
    QString server = QStringLiteral("smb://") + host;
    // QUrl reports -1 when the URL names no port, and then no suffix is added.
    if (url.port() > 0)
        server += u':' + QString::number(url.port());
    return server;
}

bool isUnreachable(int errorCode)
{
    // A refused connection is not in this list, because there the host did answer and did so
    // without a long wait.
    return errorCode == ETIMEDOUT || errorCode == EHOSTUNREACH || errorCode == ENETUNREACH
        || errorCode == EHOSTDOWN || errorCode == ENETDOWN;
}

QString serverOf(const QString &location)
{
    const QUrl url(location.trimmed());
    return serverPart(url, url.host()).toLower();
}

QString systemMessage(int errorCode)
{
    return QString::fromLocal8Bit(std::strerror(errorCode));
}

QString readableError(int errorCode)
{
    return QStringLiteral("%1 (%2)").arg(systemMessage(errorCode)).arg(errorCode);
}

} // namespace

TQTXNetworkPath::TQTXNetworkPath(int timeoutMs) : timeoutMs_(timeoutMs)
{
}

TQTXNetworkPath::~TQTXNetworkPath()
{
    if (FConnected)
        Disconnect(true);
    FPassword.fill(u'\0');
}

bool TQTXNetworkPath::IsSmbLocation(const QString &aLocation)
{
    return aLocation.trimmed().startsWith(QStringLiteral("smb://"), Qt::CaseInsensitive);
}

QString TQTXNetworkPath::FolderOf(const QString &aLocation)
{
    const QString location = aLocation.trimmed();
    if (location.isEmpty() || IsSmbLocation(location))
        return QString();
    QString path = location;
    if (location.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        path = QUrl(location).toLocalFile();
    // A relative path gives an empty result, which JoinLocation passes on and the file methods
    // treat as a file that does not exist.
    if (!QDir::isAbsolutePath(path))
        return QString();
    return QDir::cleanPath(path);
}

QString TQTXNetworkPath::JoinLocation(const QString &aLocation, const QString &aFilename)
{
    QString file = aFilename;
    // QDir::filePath returns an absolute file name unchanged, so without this "/a.json" would
    // leave the folder. With it, "/mnt/upd" and "/a.json" give "/mnt/upd/a.json".
    while (file.startsWith(u'/'))
        file.remove(0, 1);
    if (IsSmbLocation(aLocation)) {
        const QUrl url(aLocation.trimmed());
        QString path = url.path();
        if (!path.endsWith(u'/'))
            path += u'/';
        return serverPart(url, url.host()) + path + file;
    }
    const QString folder = FolderOf(aLocation);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(file);
}

QString TQTXNetworkPath::ReasonLabel(int errorCode, bool logonRefused)
{
    // Tested before the switch, because a refused logon also arrives as EACCES or EPERM and would
    // otherwise read as denied access.
    if (logonRefused)
        return QStringLiteral("Invalid password:");
    switch (errorCode) {
    case EACCES:
    case EPERM:
        return QStringLiteral("Access_denied:");
    case ENOTDIR:
        return QStringLiteral("Bad device type:");
    case ENOENT:
        return QStringLiteral("Bad network Name:");
    case EEXIST:
        return QStringLiteral("Already assigned:");
    case EBUSY:
        return QStringLiteral("Busy:");
    case ENODEV:
    case ENXIO:
        return QStringLiteral("Bad device:");
    case ECONNREFUSED:
    case ECONNABORTED:
    case ECONNRESET:
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case EINVAL: // libsmbclient's answer for a host name that does not resolve
        return QStringLiteral("No_Net_or_bad_path:");
    case ENETDOWN:
    case ENETUNREACH:
        return QStringLiteral("No_Network:");
    case ECANCELED:
    case EINTR:
        return QStringLiteral("Canceled:");
    default:
        return QStringLiteral("Error:");
    }
}

void TQTXNetworkPath::ClearLastError()
{
    FLastError.clear();
    FFailed = false;
}

void TQTXNetworkPath::setError(const QString &text)
{
    FLastError = text;
    FFailed = !text.isEmpty();
}

// Builds the address, tries it, and stores the connection details only after success. An earlier
// connection is closed before the attempt, so it is gone even when the new one fails; a blank host
// returns earlier and leaves it open.
bool TQTXNetworkPath::Connect(const QString &aHostName, const QString &aNetworkPath, const QString &aUsername,
                              const QString &aPassword)
{
    ClearLastError();
    const QString host = trimBlanksAndControls(aHostName);
    const QString networkPath = trimBlanksAndControls(aNetworkPath);
    if (host.isEmpty()) {
        setError(QStringLiteral("Failed to connect, invalid hostname error"));
        return false;
    }
    if (FConnected && FOwned)
        Disconnect(true);

    const bool smb = networkPath.isEmpty() || IsSmbLocation(networkPath);
    QString folder;
    if (networkPath.isEmpty()) {
        FURI = QStringLiteral("smb://%1/").arg(host);
    } else if (smb) {
        // The host authenticates the account; SMB needs a share to connect
        // to, so it is the share of the location, on that host.
        const QUrl url(networkPath);
        const QString share = url.path().section(u'/', 1, 1);
        FURI = serverPart(url, host) + u'/' + share;
    } else {
        folder = FolderOf(networkPath);
        FURI = folder;
    }
    FUNCData = FURI.toUtf8();

    int errorCode = 0;
    bool logonRefused = false;
    if (smb) {
        auto session = std::make_unique<TSmbSession>(aUsername, aPassword, timeoutMs_);
        errorCode = session->OpenDirectory(FURI);
        if (errorCode == EACCES || errorCode == EPERM) {
            // A share that does not exist answers "bad network name" once the
            // logon went through, so a refusal here means the logon failed.
            const QUrl url(FURI);
            const int probe = session->OpenDirectory(serverPart(url, host)
                                                     + QStringLiteral("/quorvel-logon-probe-share"));
            // A second refusal marks the logon as failed. With another answer the first error
            // stands as a refusal of the share itself.
            logonRefused = probe == EACCES || probe == EPERM;
        }
        // Only a session that opened the share is kept; a failed one is destroyed at the end of
        // this block.
        if (errorCode == 0)
            session_ = std::move(session);
    } else if (folder.isEmpty()) {
        errorCode = ENOENT;
    } else {
        // Tested from general to specific, so a missing path, a plain file and an unreadable
        // folder each get their own error and label.
        const QFileInfo info(folder);
        if (!info.exists())
            errorCode = ENOENT;
        else if (!info.isDir())
            errorCode = ENOTDIR;
        else if (!QDir(folder).isReadable())
            errorCode = EACCES;
    }

    if (errorCode != 0) {
        // Must run before FURI is cleared below, since the key is taken from it. Folder failures
        // are not recorded, because only SMB lookups consult the list.
        if (smb && isUnreachable(errorCode))
            unreachable_.append(serverOf(FURI));
        FUNCData.clear();
        FURI.clear();
        const QString message = logonRefused ? QStringLiteral("The user name or password is incorrect.")
                                             : systemMessage(errorCode);
        // A missing share reads like "Failed to connect - Bad network Name: No such file or
        // directory", the last part being the system's text.
        setError(QStringLiteral("Failed to connect - %1 %2").arg(ReasonLabel(errorCode, logonRefused), message));
        return false;
    }
    FOwned = true;
    FConnected = true;
    FHostName = host;
    FUser = aUsername;
    FPassword = aPassword;
    FRemotePath = networkPath;
    return true;
}

// The force flag only matters for an SMB session, where it decides whether closing waits for open
// files. A folder connection just has its state reset. The guest session and the list of
// unreachable servers are kept.
void TQTXNetworkPath::Disconnect(bool aForce)
{
    if (!FConnected || !FOwned)
        return;
    if (session_) {
        session_->Close(aForce);
        session_.reset();
    }
    FConnected = false;
    FOwned = false;
    FHostName.clear();
    FRemotePath.clear();
    FUser.clear();
    FPassword.fill(u'\0');
    FPassword.clear();
    FUNCData.clear();
    FURI.clear();
}

QString TQTXNetworkPath::getRelativePath(const QString &aFilename) const
{
    if (!FConnected)
        return aFilename;
    if (aFilename.startsWith(u'/') || FURI.endsWith(u'/'))
        return FURI + aFilename;
    return FURI + u'/' + aFilename;
}

// Returns the guest session, or null for a server already found unreachable, so callers must test
// the result. One guest session serves all servers, and the pointer stays owned by this object.
TSmbSession *TQTXNetworkPath::sessionFor(const QString &aLocation)
{
    if (unreachable_.contains(serverOf(aLocation)))
        return nullptr;
    if (!guestSession_)
        guestSession_ = std::make_unique<TSmbSession>(QString(), QString(), timeoutMs_);
    return guestSession_.get();
}

bool TQTXNetworkPath::FileExists(const QString &aLocation, const QString &aFilename)
{
    const QString target = JoinLocation(aLocation, aFilename);
    if (target.isEmpty())
        return false;
    if (!IsSmbLocation(aLocation))
        return QFileInfo(target).isFile();
    bool regular = false;
    // A successful stat settles the matter, so a folder of that name gives false at once. A failed
    // one, even for a missing file, leads on to the guest session.
    if (session_ && session_->StatFile(target, &regular) == 0)
        return regular;
    TSmbSession *guest = sessionFor(aLocation);
    return guest && guest->StatFile(target, &regular) == 0 && regular;
}

int TQTXNetworkPath::ReadFile(const QString &aLocation, const QString &aFilename, QByteArray *aData,
                              qint64 aMaxBytes, QString *aError)
{
    const QString target = JoinLocation(aLocation, aFilename);
    int result = 0;
    if (target.isEmpty()) {
        result = ENOENT;
    } else if (!IsSmbLocation(aLocation)) {
        QFile file(target);
        // A file of exactly aMaxBytes is still accepted. On these failures aData is left as it
        // was.
        if (!file.open(QIODevice::ReadOnly))
            result = file.exists() ? EACCES : ENOENT;
        else if (file.size() > aMaxBytes)
            result = EFBIG;
        else
            *aData = file.readAll();
    } else {
        // Without a connection, EACCES merely stands in as a failure that leads to the guest
        // attempt. That attempt's result replaces the first, so the caller sees the guest's error,
        // or ETIMEDOUT for a server known to be unreachable.
        result = session_ ? session_->ReadFile(target, aData, aMaxBytes) : EACCES;
        if (result != 0) {
            TSmbSession *guest = sessionFor(aLocation);
            result = guest ? guest->ReadFile(target, aData, aMaxBytes) : ETIMEDOUT;
        }
    }
    if (result != 0 && aError)
        *aError = readableError(result);
    return result;
}

int TQTXNetworkPath::CopyFile(const QString &aLocation, const QString &aFilename,
                              const std::function<bool(const char *, qint64)> &aSink, QString *aError)
{
    const QString target = JoinLocation(aLocation, aFilename);
    int result = 0;
    if (target.isEmpty()) {
        result = ENOENT;
    } else if (!IsSmbLocation(aLocation)) {
        QFile file(target);
        if (!file.open(QIODevice::ReadOnly)) {
            result = file.exists() ? EACCES : ENOENT;
        } else {
            char buffer[64 * 1024];
            for (;;) {
                const qint64 n = file.read(buffer, sizeof buffer);
                if (n < 0) {
                    // EIO stands both for a failed read and for a sink that stopped the copy; the
                    // caller tells them apart by what its sink returned.
                    result = EIO;
                    break;
                }
                if (n == 0)
                    break;
                if (!aSink(buffer, n)) {
                    result = EIO;
                    break;
                }
            }
        }
    } else {
        // A failed attempt may have delivered part of the file; only fall back
        // to guest access when the connection could not open it at all.
        bool delivered = false;
        auto counting = [&](const char *data, qint64 n) {
            // Set before the sink runs, so even a refused first chunk rules out a second attempt.
            // A guest retry starts at byte 0 and would hand a sink that already has 64 KB the same
            // bytes again.
            delivered = true;
            return aSink(data, n);
        };
        result = session_ ? session_->ReadFileChunks(target, counting) : EACCES;
        if (result != 0 && !delivered) {
            TSmbSession *guest = sessionFor(aLocation);
            // The sink is passed without the counting wrapper, as no further fallback follows.
            result = guest ? guest->ReadFileChunks(target, aSink) : ETIMEDOUT;
        }
    }
    // The text is written only on failure; after success aError keeps its earlier content.
    if (result != 0 && aError)
        *aError = readableError(result);
    return result;
}

} // namespace Quorvel::Update
