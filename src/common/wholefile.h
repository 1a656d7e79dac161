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
// Read by path takes a regular file of at most a given size. Anything else
// named as the file (a pipe, a device such as /dev/zero, a folder, a socket)
// is refused at once, without waiting for a writer, and a larger file is
// refused before a byte of it is read. A file that grows while it is read is
// refused after one byte more than the cap.
//
// Read from a device (standard input, say) takes at most the cap and refuses
// a larger input after reading one byte more, so an endless pipe cannot fill
// the memory.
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
