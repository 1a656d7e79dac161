#pragma once

// What the fuzz targets share: the input as bytes, a private folder for the
// files a reader insists on, and a check that stops the run when a reader
// breaks its own promise.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

inline QString Folder()
{
    static QTemporaryDir dir;
    return dir.path();
}

// Writes the bytes to the named file in Folder() and gives its path.
inline QString WriteFile(const QString &name, const QByteArray &bytes)
{
    const QString path = Folder() + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

inline void Check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

} // namespace Fuzz
