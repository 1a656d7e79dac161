/*
 * Creates, finds and removes folders that only the current user can enter. Ensure and Clear open
 * the folder once without following a link and check its owner through that descriptor, so the
 * check applies to the very folder that was opened. UserTempFolder tries the session's runtime
 * folder, then the cache, then a new folder in the temporary directory.
 */
#include "privatefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {

namespace {

const char *const FolderName = "quorvel";

// A trailing slash would make the system follow a link in the last place, defeating O_NOFOLLOW and
// lstat. The root "/" is kept.
QString withoutSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString withSlash(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Opens the folder itself, refusing a link in its place.
int openFolder(const QByteArray &path)
{
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A base folder the user alone may enter, as the runtime folder must be.
bool isPrivateBase(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat info {};
    if (::lstat(QFile::encodeName(withoutSlash(path)).constData(), &info) != 0)
        return false;
    // Mode 0750 fails, as 0750 & 077 leaves 050; a link fails too, since lstat describes the link
    // itself.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString freshTempFolder()
{
    // mkdtemp replaces the six X in place and creates the folder with mode 0700.
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/quorvel-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return QString();
    return withSlash(QFile::decodeName(pattern));
}

} // namespace

bool PrivateFolder::Ensure(const QString &path, QString *error)
{
    const QString folder = withoutSlash(path);
    if (folder.isEmpty()) {
        setError(error, QStringLiteral("no folder given"));
        return false;
    }
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent)) {
        setError(error, QStringLiteral("%1 cannot be created").arg(parent));
        return false;
    }
    const QByteArray native = QFile::encodeName(folder);
    // An existing entry is no error yet; the checks below decide whether it can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        setError(error, QStringLiteral("%1 cannot be created: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    const int fd = openFolder(native);
    if (fd < 0) {
        setError(error, QStringLiteral("%1 is no folder of its own (a link or a file)").arg(folder));
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && info.st_uid != ::geteuid()) {
        setError(error, QStringLiteral("%1 belongs to another user").arg(folder));
        ok = false;
    }
    // An own folder that is open to others is tightened rather than refused: 0755 & 077 gives 055,
    // so it is set to 0700.
    if (ok && (info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        setError(error, QStringLiteral("%1 cannot be closed to other users").arg(folder));
        ok = false;
    }
    ::close(fd);
    return ok;
}

// The result ends with a slash, or is empty when even the last attempt fails. A candidate that
// Ensure refuses is passed over without a message.
QString PrivateFolder::UserTempFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateBase(runtime)) {
        const QString folder = QDir(runtime).filePath(QLatin1String(FolderName));
        if (Ensure(folder))
            return withSlash(folder);
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty()) {
        const QString folder = QDir(cache).filePath(QLatin1String(FolderName));
        if (Ensure(folder))
            return withSlash(folder);
    }
    return freshTempFolder();
}

// Deletes the folder's direct entries and then the folder. Subfolders are left alone, so with one
// inside the final rmdir fails and the result is false.
bool PrivateFolder::Clear(const QString &path)
{
    const QByteArray native = QFile::encodeName(withoutSlash(path));
    if (native.isEmpty())
        return false;
    const int fd = openFolder(native);
    // A folder that does not exist counts as cleared.
    if (fd < 0)
        return errno == ENOENT;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
        ::close(fd);
        return false;
    }
    // fdopendir takes over the descriptor it gets and closedir closes it, so the listing uses a
    // duplicate and fd stays usable for the removals.
    const int listing = ::dup(fd);
    DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        ::close(fd);
        return false;
    }
    // Entries are removed relative to the opened folder, so a folder swapped
    // for a link meanwhile changes nothing; unlinking a link removes the link.
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat item {};
        // Without following links, a link to a folder is not taken for a folder and is removed
        // like a file.
        if (::fstatat(fd, entry->d_name, &item, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(item.st_mode))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
    ::close(fd);
    // rmdir never follows a link in the last place of the path.
    return ::rmdir(native.constData()) == 0;
}

} // namespace Quorvel
