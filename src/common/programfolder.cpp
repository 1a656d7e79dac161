/*
 * Builds the paths under which the program looks for its data files, trying its own folder before
 * the two installation folders.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Quorvel {

QString ProgramFolder::Path()
{
    // applicationDirPath() needs an application object, so before one exists the working directory
    // is used.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString ProgramFolder::DataFile(const QString &name)
{
    const QDir program(Path());
    const QString beside = program.filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    for (const QString &folder : {program.filePath(QStringLiteral(QUORVEL_RELATIVE_DATADIR)),
                                  QStringLiteral(QUORVEL_INSTALL_DATADIR)}) {
        const QString installed = QDir::cleanPath(QDir(folder).filePath(name));
        if (QFileInfo::exists(installed))
            return installed;
    }
    return beside;
}

} // namespace Quorvel
