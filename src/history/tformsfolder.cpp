/*
 * Checks and removes kept PDFs by walking from the forms folder to the file through open
 * descriptors instead of trusting a joined path. A name is first split into folder and file, then
 * the folder is opened without following a link, and the file's status is read without following
 * one either. TOpened keeps the forms folder open for many checks and may list its folders
 * beforehand, which saves opening a folder for each name. Remove opens the way anew and takes the
 * file first, then its folder.
 */
#include "tformsfolder.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel::History {

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }

private:
    int fd_;
};

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The history names each PDF "DIR/NAME": two plain names, no way up or out.
bool splitName(const QString &pdfFile, QString &folder, QString &file)
{
    // A null character would end the name early for the system calls, which would then see another
    // name than the one checked here.
    if (pdfFile.contains(QChar(u'\0')))
        return false;
    // "A/b.pdf" gives two parts and passes; "b.pdf" gives one and "A/B/c.pdf" three, so both are
    // refused. "/b.pdf" fails on its empty first part.
    const QStringList parts = pdfFile.split(u'/');
    if (parts.size() != 2)
        return false;
    for (const QString &part : parts)
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    folder = parts.at(0);
    file = parts.at(1);
    return true;
}

int openFolder(int at, const QByteArray &name)
{
    // O_NOFOLLOW covers only the last part of a path, so a folder inside the forms folder is
    // opened by its single name relative to the parent's descriptor.
    return ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

QString openProblem(int error)
{
    if (error == ELOOP || error == ENOTDIR)
        return QStringLiteral("the way to it is a symbolic link or no folder");
    return systemError(error);
}

} // namespace

QString TFormsFolder::FilePath(const QString &pdfFile) const
{
    return QDir(path_).filePath(pdfFile);
}

QString TFormsFolder::CheckFolder() const
{
    Descriptor forms(openFolder(AT_FDCWD, QFile::encodeName(path_)));
    if (!forms.Valid())
        return QStringLiteral("the forms folder %1 cannot be used: %2")
            .arg(QDir::toNativeSeparators(path_), openProblem(errno));
    return QString();
}

QString TFormsFolder::CheckFile(const QString &pdfFile) const
{
    return Open().CheckFile(pdfFile);
}

TFormsFolder::TOpened::TOpened(const QString &path, bool listFolders)
    : fd_(openFolder(AT_FDCWD, QFile::encodeName(path)))
{
    if (fd_ < 0) {
        // Kept at once, since later calls may overwrite errno and CheckFile reports the reason
        // only when it is asked.
        error_ = errno;
        return;
    }
    if (!listFolders)
        return;
    // The listing gets a descriptor of its own because closedir closes the one given to fdopendir,
    // while fd_ must stay open for the checks.
    const int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    // A failed listing is no error: listed_ stays false and CheckFile goes step by step. The
    // descriptor is closed by hand because fdopendir did not take it over.
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    // Links have another type and stay out. So do folders on file systems that report no type;
    // those names take the step by step way.
    while (const dirent *entry = ::readdir(entries))
        if (entry->d_type == DT_DIR)
            folders_.insert(QByteArray(entry->d_name));
    ::closedir(entries);
    listed_ = true;
}

TFormsFolder::TOpened::~TOpened()
{
    if (fd_ >= 0)
        ::close(fd_);
}

TFormsFolder::TOpened::TOpened(TOpened &&other) noexcept
    : fd_(other.fd_), error_(other.error_), listed_(other.listed_), folders_(std::move(other.folders_))
{
    // Otherwise the destructor of the moved-from object would close the descriptor that now
    // belongs here.
    other.fd_ = -1;
}

QString TFormsFolder::TOpened::CheckFile(const QString &pdfFile) const
{
    QString folderName, fileName;
    if (!splitName(pdfFile, folderName, fileName))
        return QStringLiteral("it names no file inside the forms folder");
    if (fd_ < 0)
        return openProblem(error_);
    return listed_ ? checkInListedFolder(folderName, fileName) : checkInFolder(folderName, fileName);
}

namespace {

QString fileProblem(const struct stat &status)
{
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is a symbolic link or no regular file");
    // A count above one means that another hard link leads to the same file.
    if (status.st_nlink != 1)
        return QStringLiteral("the file has other names outside the history");
    return QString();
}

} // namespace

QString TFormsFolder::TOpened::checkInFolder(const QString &folderName, const QString &fileName) const
{
    Descriptor folder(openFolder(fd_, QFile::encodeName(folderName)));
    if (!folder.Valid())
        return openProblem(errno);
    struct stat status {};
    if (::fstatat(folder.Get(), QFile::encodeName(fileName).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? QString() : systemError(errno); // a missing PDF leads nowhere; reading it fails plainly
    return fileProblem(status);
}

// A folder the listing showed as a folder is no link: the file is looked up
// through it by name (a link put in its place since is as much a race as one
// put there after any check). Any other name is checked step by step.
QString TFormsFolder::TOpened::checkInListedFolder(const QString &folderName, const QString &fileName) const
{
    const QByteArray folder = QFile::encodeName(folderName);
    if (!folders_.contains(folder))
        return checkInFolder(folderName, fileName);
    struct stat status {};
    // Only the file name is kept from being followed here; the folder part relies on the listing.
    // ENOENT and ENOTDIR may mean that the folder has gone or been replaced since, so the step by
    // step check decides: a PDF missing from an existing folder gives an empty text, a missing
    // folder an error.
    if (::fstatat(fd_, (folder + '/' + QFile::encodeName(fileName)).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENOTDIR ? checkInFolder(folderName, fileName) : systemError(errno);
    return fileProblem(status);
}

QString TFormsFolder::Remove(const QString &pdfFile) const
{
    QString folderName, fileName;
    if (!splitName(pdfFile, folderName, fileName))
        return QStringLiteral("it names no file inside the forms folder");
    Descriptor forms(openFolder(AT_FDCWD, QFile::encodeName(path_)));
    if (!forms.Valid())
        return openProblem(errno);
    const QByteArray folderBytes = QFile::encodeName(folderName);
    Descriptor folder(openFolder(forms.Get(), folderBytes));
    // With no folder there can be no file, so the removal counts as done.
    if (!folder.Valid())
        return errno == ENOENT ? QString() : openProblem(errno);
    const QByteArray fileBytes = QFile::encodeName(fileName);
    struct stat status {};
    if (::fstatat(folder.Get(), fileBytes.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        // The number of hard links does not matter here, because unlinkat takes away this name
        // alone.
        if (!S_ISREG(status.st_mode))
            return QStringLiteral("it is a symbolic link or no regular file");
        if (::unlinkat(folder.Get(), fileBytes.constData(), 0) != 0)
            return systemError(errno);
    } else if (errno != ENOENT) {
        // ENOENT does not end here, so a folder left empty earlier is still removed when its PDF
        // is already gone.
        return systemError(errno);
    }
    // Only an empty folder goes; one that holds anything else stays.
    ::unlinkat(forms.Get(), folderBytes.constData(), AT_REMOVEDIR);
    return QString();
}

} // namespace Quorvel::History
