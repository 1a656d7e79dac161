#include "wholefile.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {

namespace {

bool failed(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString notAFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket, not a file");
    return QStringLiteral("not a regular file");
}

} // namespace

bool WholeFile::Write(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    // QSaveFile keeps a small file in its buffer until commit, and commit
    // would put the file in place even when that last write fails: write,
    // flush and sync first, and give up the new file on any error.
    const bool written = file.write(data) == data.size() && file.flush() && ::fsync(file.handle()) == 0;
    if (!written) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                    : QStringLiteral("the data did not reach the disk");
        file.cancelWriting();
        file.commit();
        return failed(error, QStringLiteral("%1: %2").arg(path, reason));
    }
    if (!file.commit())
        return failed(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return true;
}

bool WholeFile::Read(QIODevice &device, qint64 maxBytes, QByteArray *data, QString *error)
{
    QByteArray bytes;
    constexpr qint64 Chunk = 64 * 1024;
    while (bytes.size() <= maxBytes) {
        const qint64 wanted = std::min(Chunk, maxBytes + 1 - bytes.size());
        const qsizetype before = bytes.size();
        bytes.resize(before + wanted);
        const qint64 got = device.read(bytes.data() + before, wanted);
        bytes.resize(before + std::max<qint64>(got, 0));
        if (got < 0)
            return failed(error, device.errorString());
        // Nothing now: the end, unless a socket-like device will bring more.
        if (got == 0 && !(device.isSequential() && device.waitForReadyRead(-1)))
            break;
    }
    if (bytes.size() > maxBytes)
        return failed(error, QStringLiteral("larger than %1").arg(SizeText(maxBytes)));
    *data = std::move(bytes);
    return true;
}

bool WholeFile::Read(const QString &path, qint64 maxBytes, QByteArray *data, QString *error)
{
    // Opened without blocking, so that a pipe with no writer (or a device
    // that waits) does not hold the program; the type is then checked on
    // what was opened, not on the name, which could be swapped in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failed(error, QStringLiteral("%1: %2").arg(path, qt_error_string(errno)));
    struct stat status {};
    QString reason;
    if (::fstat(fd, &status) != 0)
        reason = qt_error_string(errno);
    else if (!S_ISREG(status.st_mode))
        reason = notAFile(status.st_mode);
    else if (status.st_size > maxBytes)
        reason = QStringLiteral("larger than %1").arg(SizeText(maxBytes));
    if (!reason.isEmpty()) {
        ::close(fd);
        return failed(error, QStringLiteral("%1: %2").arg(path, reason));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    if (!Read(file, maxBytes, data, &reason))
        return failed(error, QStringLiteral("%1: %2").arg(path, reason));
    return true;
}

QString WholeFile::SizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace Quorvel
