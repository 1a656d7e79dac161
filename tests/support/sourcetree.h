#pragma once

#include <QDir>
#include <QString>

// Files of the source tree the tests read: templates, data and fixtures.
namespace TestSupport {

inline QString SourceFile(const QString &relative)
{
    return QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(relative);
}

} // namespace TestSupport
