#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Quorvel {

QString ProgramFolder::Path()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString ProgramFolder::DataFile(const QString &name)
{
    const QString beside = QDir(Path()).filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = QDir(QStringLiteral(QUORVEL_INSTALL_DATADIR)).filePath(name);
    if (QFileInfo::exists(installed))
        return installed;
    return beside;
}

} // namespace Quorvel
