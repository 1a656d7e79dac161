#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace Quorvel {

// Files read and written as a whole.
//
// Write puts the bytes into a new file beside the target and puts it in the
// target's place only when every byte reached the disk, so the target is
// either the new content or stays as it was (a full disk leaves the old file,
// never an empty or cut one).
//
// Read takes at most a given number of bytes from any file, device or pipe:
// a larger input is refused after reading one byte more than the cap, so a
// link to /dev/zero or an endless pipe cannot fill the memory.
class WholeFile
{
public:
    static bool Write(const QString &path, const QByteArray &data, QString *error = nullptr);

    static bool Read(const QString &path, qint64 maxBytes, QByteArray *data, QString *error = nullptr);
    static bool Read(QIODevice &device, qint64 maxBytes, QByteArray *data, QString *error = nullptr);

    // "1 MiB", "64 KiB", "100 bytes": how the limits are named in messages.
    static QString SizeText(qint64 bytes);
};

} // namespace Quorvel
